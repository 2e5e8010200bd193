#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <functional>

class VXCanvasViewModel;

// The notification "CanvasDeviceEditWillBegin": a device command or pose is about to
// change a device, so the canvas showing that view model ends its device gestures first.
// Posted on the default center with the view model as sender and no user info.
struct CanvasDeviceEditWillBegin {
    [[nodiscard]] static const QString &notificationName();
    static void post(const VXCanvasViewModel &sender);
    // Delivers the sender's posts (null: any view model's) until the answer is cancelled.
    [[nodiscard]] static Cancellable observe(const VXCanvasViewModel *sender, std::function<void()> handler);
};
