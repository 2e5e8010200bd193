/*
 * Posts and observes a notification without a payload, so an observer learns only that an edit is
 * about to start and which sender it asked for, not which device is meant.
 */
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"

#include "platform/NotificationCenter.h"

const QString &CanvasDeviceEditWillBegin::notificationName()
{
    static const QString name = QStringLiteral("CanvasDeviceEditWillBegin");
    return name;
}

void CanvasDeviceEditWillBegin::post(const VXCanvasViewModel &sender)
{
    NotificationCenter::defaultCenter().post(notificationName(), &sender);
}

Cancellable CanvasDeviceEditWillBegin::observe(const VXCanvasViewModel *sender, std::function<void()> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), sender, [handler = std::move(handler)](const Notification &) { handler(); });
}
