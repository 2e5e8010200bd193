/*
 * Gives widget tests a hand-driven clock, fixed answers about the application and pointer, and
 * synthetic enter and leave events that are handled before the call returns.
 */
#pragma once

#include "platform/ManualScheduler.h"
#include "tests/support/ScopedServices.h"
#include "ui/UiServices.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>
#include <memory>

// Shared widgets on a manual clock, in an active application, without animation, with
// the pointer where the test puts it.
struct ManualUi {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    bool active = true;
    QPoint pointer { 0, 0 };
    // The lambdas hold this, so later changes to active and pointer take effect at once, and the
    // object must stay where it was built.
    ScopedServices<UiServices> services { UiServices {
        .scheduler = scheduler,
        .applicationIsActive = [this] { return active; },
        .reduceMotion = [] { return true; },
        .pointerPosition = [this] { return pointer; },
    } };

    void advance(double seconds) { scheduler->advance(Clock::fromSeconds(seconds)); }
};

inline void sendEnter(QWidget *widget)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(widget->mapToGlobal(QPoint(1, 1))));
    QCoreApplication::sendEvent(widget, &event);
}

inline void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}
