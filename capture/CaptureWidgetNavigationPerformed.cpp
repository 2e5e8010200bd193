/*
 * Carries an artboard id through the default notification center: the sender wraps it in a variant
 * under one shared key, and the observer unwraps it into a new value of the same type.
 */
#include "capture/CaptureWidgetNavigationPerformed.h"

#include "platform/NotificationCenter.h"

namespace {

const QString navigationTargetKey = QStringLiteral("object");

} // namespace

const QString &CaptureWidgetNavigationPerformed::notificationName()
{
    static const QString name = QStringLiteral("captureWidgetNavigationPerformed");
    return name;
}

void CaptureWidgetNavigationPerformed::post() const
{
    NotificationCenter::defaultCenter().post(
        notificationName(), nullptr, { { navigationTargetKey, QVariant::fromValue(artboardID) } });
}

Cancellable CaptureWidgetNavigationPerformed::observe(
    std::function<void(const CaptureWidgetNavigationPerformed &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &note) {
            // A note without the key, or with a value that is not an id, yields a null id; the
            // handler still runs.
            handler({ note.userInfo.value(navigationTargetKey).toUuid() });
        });
}
