#pragma once

#include "capture/SimulatorInfo.h"
#include "platform/Cancellable.h"

#include <QString>
#include <functional>
#include <optional>

struct Notification;

// The notification "openCaptureWidgetWindow": the scanner found a booted simulator
// without a capture attachment. Its object, under "object" in the user info, is the
// SimulatorInfo; the studio windows turn it into an attachment.
struct OpenCaptureWidgetWindow {
    [[nodiscard]] static const QString &notificationName();

    // On the default notification center, without a sender.
    static void post(const SimulatorInfo &simulator);
    // The announced simulator; none when the object is missing or of another type.
    [[nodiscard]] static std::optional<SimulatorInfo> simulator(const Notification &notification);
};
