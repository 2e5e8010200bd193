/*
 * Posts and observes one named notification on the default notification center. Both sides take
 * the name from the same function, and observers get a bare call without the notification object.
 */
#include "render/engine/RenderQualityChanged.h"

#include "platform/NotificationCenter.h"

const QString &RenderQualityChanged::notificationName()
{
    static const QString name = QStringLiteral("RenderQualityChanged");
    return name;
}

void RenderQualityChanged::post()
{
    NotificationCenter::defaultCenter().post(notificationName());
}

Cancellable RenderQualityChanged::observe(std::function<void()> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &) { handler(); });
}
