/*
 * Computes how strongly a row's hover fill shows while the pointer moves through a list. One
 * animation from 0 to 1 serves two rows: the current one fades in with it and the previous one
 * fades out against it. The owner's callback runs at each step to repaint, and amount gives the
 * strength per row.
 */
#include "canvas/ui/navigator/SidebarHoverFade.h"

#include "ui/UiServices.h"

#include <QEasingCurve>
#include <QVariantAnimation>

SidebarHoverFade::SidebarHoverFade(std::function<void()> update, QObject *parent)
    : QObject(parent)
    , m_update(std::move(update))
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(durationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        if (m_update)
            m_update();
    });
}

void SidebarHoverFade::setHovered(const QModelIndex &index)
{
    if (QModelIndex(m_current) == index)
        return;
    // The row left keeps what it had shown and fades from there.
    m_previousStart = m_current.isValid() ? m_progress : amount(m_previous);
    // The line above must run before these assignments, since amount() compares with both indexes.
    m_previous = m_current;
    m_current = index;
    m_animation->stop();
    if (UiServices::isMotionReduced()) {
        m_progress = 1;
        m_previous = QPersistentModelIndex();
    } else {
        m_progress = 0;
        m_animation->start();
    }
    if (m_update)
        m_update();
}

void SidebarHoverFade::forget()
{
    m_animation->stop();
    // A loading document renews the list's identity after every batch: rows that show no
    // fill repaint for nothing.
    const bool filled = m_current.isValid() || m_previous.isValid();
    m_current = QPersistentModelIndex();
    m_previous = QPersistentModelIndex();
    if (filled && m_update)
        m_update();
}

double SidebarHoverFade::amount(const QModelIndex &index) const
{
    // Without this check an invalid index would equal a cleared m_current and get its progress.
    if (!index.isValid())
        return 0;
    if (index == QModelIndex(m_current))
        return m_progress;
    // A row left at 0.6 shows 0.3 when the new row has reached 0.5.
    if (index == QModelIndex(m_previous))
        return m_previousStart * (1 - m_progress);
    return 0;
}

QVariantAnimation *SidebarHoverFade::animation() const
{
    return m_animation->state() == QAbstractAnimation::Running ? m_animation : nullptr;
}
