#include "inspector/frame/ui/InspectorTabContent.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QVBoxLayout>

namespace {

// The name of the tab's list that has the keyboard, if one has.
QString focusedListName(const QWidget *content)
{
    QWidget *focused = QApplication::focusWidget();
    while (focused && !qobject_cast<QAbstractItemView *>(focused))
        focused = focused->parentWidget();
    return content && focused && content->isAncestorOf(focused) ? focused->objectName() : QString();
}

} // namespace

void InspectorTabContent::refresh(const QString &signature, const std::function<void()> &build)
{
    QString keyboardList;
    if (signature != m_signature || !m_content) {
        m_signature = signature;
        // A row chosen with the arrow keys rebuilds the tab: its list, made anew, keeps the
        // keyboard, so that the next key goes on from the row chosen.
        keyboardList = focusedListName(m_content);
        build();
    }
    m_updating = true;
    for (const auto &update : m_updaters)
        update();
    m_updating = false;
    if (!keyboardList.isEmpty() && m_content) {
        if (auto *list = m_content->findChild<QAbstractItemView *>(keyboardList); list && list->isVisibleTo(m_content))
            list->setFocus(Qt::OtherFocusReason);
    }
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
