/*
 * Lays the content out normally and keeps a cover widget outside the layout, sized by hand to the
 * whole area. Locking disables the content and shows the cover.
 */
#include "inspector/rows/ui/LinkedToSourceLock.h"

#include "ui/GMTooltip.h"

#include <QVBoxLayout>

LinkedToSourceLock::LinkedToSourceLock(QWidget *content, const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_cover(new QWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    m_cover->setObjectName(QStringLiteral("variant.linkedToSourceLock"));
    // Transparent, yet it takes every click and hover over the controls beneath.
    m_cover->setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, moves arrive only while a button is held.
    m_cover->setMouseTracking(true);
    GMTooltip::Config tip;
    tip.title = tr("Linked to Source");
    tip.message = message;
    tip.icon = QStringLiteral("link");
    tip.preferredEdge = Qt::RightEdge;
    tip.hoverDelay = 0.1;
    tip.maxWidth = 360;
    GMTooltip::attach(m_cover, tip);
    m_cover->hide();
}

void LinkedToSourceLock::setLocked(bool locked)
{
    m_locked = locked;
    m_content->setEnabled(!locked);
    m_cover->setVisible(locked);
    // The content became a child after the cover and so stacks above it until the cover is raised.
    if (locked) {
        m_cover->setGeometry(rect());
        m_cover->raise();
    }
}

// No layout manages the cover, so it must follow each resize here.
void LinkedToSourceLock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}
