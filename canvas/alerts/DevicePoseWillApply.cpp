/*
 * Carries two identifiers through the notification center. Posting packs them into a map and
 * observing unpacks that map before it calls the handler, so handlers work with the struct and not
 * with keys.
 */
#include "canvas/alerts/DevicePoseWillApply.h"

#include "platform/NotificationCenter.h"

namespace {
// Packing and unpacking use the same two constants, so a round trip gives back an equal value.
const QString artboardKey = QStringLiteral("artboardID");
const QString modelKey = QStringLiteral("modelID");
} // namespace

const QString &DevicePoseWillApply::notificationName()
{
    static const QString name = QStringLiteral("DevicePoseWillApply");
    return name;
}

QVariantMap DevicePoseWillApply::userInfo() const
{
    return { { artboardKey, artboardID }, { modelKey, modelID } };
}

DevicePoseWillApply DevicePoseWillApply::fromUserInfo(const QVariantMap &userInfo)
{
    // A missing key, or a value that is no UUID, gives a null QUuid and not a failure.
    return { userInfo.value(artboardKey).toUuid(), userInfo.value(modelKey).toUuid() };
}

void DevicePoseWillApply::post(const VXCanvasViewModel &sender) const
{
    NotificationCenter::defaultCenter().post(notificationName(), &sender, userInfo());
}

Cancellable DevicePoseWillApply::observe(
    const VXCanvasViewModel *sender, std::function<void(const DevicePoseWillApply &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(notificationName(), sender,
        [handler = std::move(handler)](const Notification &note) { handler(fromUserInfo(note.userInfo)); });
}
