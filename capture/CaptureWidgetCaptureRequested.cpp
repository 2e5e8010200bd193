/*
 * Sends and receives a notification without payload; both sides take the name from one function,
 * so they cannot drift apart.
 */
#include "capture/CaptureWidgetCaptureRequested.h"

#include "platform/NotificationCenter.h"

const QString &CaptureWidgetCaptureRequested::notificationName()
{
    static const QString name = QStringLiteral("captureWidgetCaptureRequested");
    return name;
}

void CaptureWidgetCaptureRequested::post()
{
    NotificationCenter::defaultCenter().post(notificationName());
}

Cancellable CaptureWidgetCaptureRequested::observe(std::function<void()> handler)
{
    // The handler is moved into the wrapper, which drops the note because it carries nothing to
    // read.
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &) { handler(); });
}
