#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QUuid>
#include <functional>

// "captureWidgetNavigationPerformed": the capture panel's arrow keys selected and focused
// another capture target. Posted on the default center with no sender; the user info's
// "object" is the artboard's id.
struct CaptureWidgetNavigationPerformed {
    QUuid artboardID;

    [[nodiscard]] static const QString &notificationName();
    void post() const;
    [[nodiscard]] static Cancellable observe(std::function<void(const CaptureWidgetNavigationPerformed &)> handler);
};
