#pragma once

#include <QString>

// The capture panel's link to one simulator window.
struct CaptureWidgetAttachment {
    QString simulatorUDID;
    QString simulatorName;

    friend bool operator==(const CaptureWidgetAttachment &, const CaptureWidgetAttachment &) = default;
};
