#include "ui/ScrollPanelWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool takesWheel(const QWidget *widget)
{
    return qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

ScrollPanelWheelGuard::ScrollPanelWheelGuard(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
{
    // One filter at the application sees the rows an inspector builds later too.
    qApp->installEventFilter(this);
}

void ScrollPanelWheelGuard::install(QAbstractScrollArea *area)
{
    if (area && !area->findChild<ScrollPanelWheelGuard *>(QString(), Qt::FindDirectChildrenOnly))
        new ScrollPanelWheelGuard(area);
}

bool ScrollPanelWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only the controls in the panel's content: its own scroll bars take the wheel.
    if (!widget || !takesWheel(widget) || !m_area->viewport()->isAncestorOf(widget))
        return false;
    if (type == QEvent::Polish) {
        // The application gives wheel-focus controls the focus before any filter sees the wheel.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (widget->hasFocus())
        return false;
    // Ignored, the wheel goes on to the parents and scrolls the panel.
    event->ignore();
    return true;
}
