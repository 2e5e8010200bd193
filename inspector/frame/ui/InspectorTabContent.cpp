#include "inspector/frame/ui/InspectorTabContent.h"

#include <QVBoxLayout>

void InspectorTabContent::refresh(const QString &signature, const std::function<void()> &build)
{
    if (signature != m_signature || !m_content) {
        m_signature = signature;
        build();
    }
    m_updating = true;
    for (const auto &update : m_updaters)
        update();
    m_updating = false;
}

QVBoxLayout *InspectorTabContent::replace(QVBoxLayout *host, int spacing)
{
    m_updaters.clear();
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    host->addWidget(m_content);
    return column;
}
