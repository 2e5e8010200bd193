#pragma once

#include "platform/Scheduler.h"

#include <QPoint>
#include <functional>
#include <memory>

// What the shared widgets ask of the running application: the scheduler of their delays,
// whether the application is active, whether the user asked for reduced motion and where
// the pointer is. A default value answers from the real application; tests install
// manual ones through ScopedServices.
struct UiServices {
    // None: the main thread's scheduler.
    std::shared_ptr<Scheduler> scheduler {};
    // None: the application state is active.
    std::function<bool()> applicationIsActive {};
    // None: animations are reduced when the desktop's settings turn its animations off.
    std::function<bool()> reduceMotion {};
    // None: QCursor::pos().
    std::function<QPoint()> pointerPosition {};

    [[nodiscard]] static const UiServices &current();
    // Makes `services` current; returns the ones it replaces.
    static UiServices install(UiServices services);
    static void reset();

    // The answers of the current services, with the defaults filled in.
    [[nodiscard]] static std::shared_ptr<Scheduler> currentScheduler();
    [[nodiscard]] static bool isApplicationActive();
    [[nodiscard]] static bool isMotionReduced();
    [[nodiscard]] static QPoint currentPointerPosition();
};
