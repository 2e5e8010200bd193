/*
 * Announces through the shared notification center that an engine cannot draw, and supplies the
 * text to show for it. Posting and observing meet on the same name, with the engine core's address
 * as the sender to match.
 */
#include "render/core/RenderingUnavailable.h"

#include "platform/NotificationCenter.h"

const QString &RenderingUnavailable::notificationName()
{
    static const QString name = QStringLiteral("GMRenderingUnavailable");
    return name;
}

QString RenderingUnavailable::title()
{
    return QStringLiteral("Artboards Cannot Be Drawn");
}

QString RenderingUnavailable::message()
{
    return QStringLiteral("No OpenGL 3.3 context could be made on this computer, so devices and exports cannot be "
                          "rendered. Documents still open and save. Check the graphics driver or the display, then "
                          "restart Glimmet.");
}

void RenderingUnavailable::post(const RenderEngineCore &sender)
{
    NotificationCenter::defaultCenter().post(notificationName(), &sender, {});
}

Cancellable RenderingUnavailable::observe(const RenderEngineCore *sender, std::function<void()> handler)
{
    // The handler is moved into the observer and called without the notification, so it learns
    // nothing about which engine posted.
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), sender, [handler = std::move(handler)](const Notification &) { handler(); });
}
