/*
 * Stacks a bold title over an optional detail line, centred between two stretches; the labels
 * themselves hold the texts that the getters return.
 */
#include "app/studio/StudioPlaceholder.h"

#include <QLabel>
#include <QVBoxLayout>

StudioPlaceholder::StudioPlaceholder(const QString &objectName, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_detail(new QLabel(this))
{
    setObjectName(objectName);
    // The labels' names derive from the slot's: "studio.languageList" gives
    // "studio.languageList.title".
    m_title->setObjectName(objectName + QStringLiteral(".title"));
    m_detail->setObjectName(objectName + QStringLiteral(".detail"));
    // Keeps markup characters in a detail, such as an artboard's name, from being read as rich
    // text.
    m_detail->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_detail->setVisible(false);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addStretch();
}

QString StudioPlaceholder::title() const
{
    return m_title->text();
}

void StudioPlaceholder::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    // An empty detail is hidden, so it takes no room under the title.
    m_detail->setVisible(!detail.isEmpty());
}

QString StudioPlaceholder::detail() const
{
    return m_detail->text();
}
