#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

// The notification "RenderQualityChanged": the user picked another preview render
// quality. Posted on the main thread with no sender and no user info; the new value is
// RenderQuality::current().
struct RenderQualityChanged {
    [[nodiscard]] static const QString &notificationName();

    // On the default notification center.
    static void post();
    // Delivers every post until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(std::function<void()> handler);
};
