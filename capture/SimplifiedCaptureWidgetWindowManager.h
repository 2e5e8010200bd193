#pragma once

#include "capture/CaptureWidgetAttachment.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

// The thin front of the capture panel's windows that the shell and the automatic start-up
// call. Its own maps are filled by nothing in the application today: what it does comes
// down to the shared window manager. Main thread only.
class SimplifiedCaptureWidgetWindowManager
{
public:
    [[nodiscard]] static SimplifiedCaptureWidgetWindowManager &shared();

    QHash<QString, CaptureWidgetAttachment> activeAttachments;
    QHash<QString, QPointer<QObject>> registeredWindows;

    // Drops its attachments that lost their simulator window, here and in the shared manager.
    void removeDetachedAttachments();
    // Forgets its own entries, then closes every panel of the shared manager.
    void closeAllWidgets();
};
