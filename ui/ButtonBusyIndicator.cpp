/*
 * Overlays a button with a small progress bar while it is busy. attach() returns the indicator
 * already parented to the button or makes one, so repeated calls share it. show() then switches
 * between title and bar, and the event filter recentres the bar whenever the button is resized.
 */
#include "ui/ButtonBusyIndicator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QProgressBar>

ButtonBusyIndicator *ButtonBusyIndicator::attach(QAbstractButton *button)
{
    if (auto *existing = button->findChild<ButtonBusyIndicator *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ButtonBusyIndicator(button);
}

ButtonBusyIndicator::ButtonBusyIndicator(QAbstractButton *button)
    : QObject(button)
    , m_button(button)
    , m_indicator(new QProgressBar(button))
{
    m_indicator->setObjectName(QStringLiteral("busyIndicator"));
    // A minimum and maximum of 0 put QProgressBar in its indeterminate state.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setFixedSize(28, 6);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->hide();
    button->installEventFilter(this);
}

void ButtonBusyIndicator::show(bool busy, const QString &title)
{
    if (!m_button)
        return;
    m_busy = busy;
    if (busy) {
        // The idle title's width stays reserved, so the button does not shrink.
        m_button->setMinimumWidth(std::max(m_button->minimumWidth(), m_button->sizeHint().width()));
    }
    m_button->setText(busy ? QString() : title);
    m_button->setAccessibleName(title);
    m_indicator->setVisible(busy);
    place();
}

bool ButtonBusyIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void ButtonBusyIndicator::place()
{
    if (!m_button)
        return;
    const QRect area = m_button->rect();
    // A 100 by 30 button has its centre at (49, 14), which puts the 28 by 6 bar at (35, 11).
    m_indicator->move(area.center() - QPoint(m_indicator->width() / 2, m_indicator->height() / 2));
}
