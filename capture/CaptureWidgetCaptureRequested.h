#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

// "captureWidgetCaptureRequested": the capture button or the space bar asked for a
// screenshot. Posted on the default center with no sender and no user info; the capture
// panel's content takes it when it can capture.
struct CaptureWidgetCaptureRequested {
    [[nodiscard]] static const QString &notificationName();
    static void post();
    [[nodiscard]] static Cancellable observe(std::function<void()> handler);
};
