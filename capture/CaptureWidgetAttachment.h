#pragma once

#include <QString>

// The capture panel's link to one simulator window.
struct CaptureWidgetAttachment {
    QString simulatorUDID;
    QString simulatorName;
    // The simulator's window was found and the panel follows it.
    bool isAttached = false;
    // "Initializing...", "Attached to " + name, "Connection lost - will retry", ...
    QString statusMessage = QStringLiteral("Initializing...");

    friend bool operator==(const CaptureWidgetAttachment &, const CaptureWidgetAttachment &) = default;
};
