/*
 * Carries a board's identifier through the default notification center: post() packs it into a map
 * and observe() unpacks it before calling the handler, with one name and one key shared by both
 * ends.
 */
#include "render/core/ArtboardDidRender.h"

#include "platform/NotificationCenter.h"

namespace {
const QString artboardIDKey = QStringLiteral("artboardID");
} // namespace

const QString &ArtboardDidRender::notificationName()
{
    static const QString name = QStringLiteral("ArtboardDidRender");
    return name;
}

QVariantMap ArtboardDidRender::userInfo() const
{
    return { { artboardIDKey, QVariant::fromValue(artboardID) } };
}

ArtboardDidRender ArtboardDidRender::fromUserInfo(const QVariantMap &userInfo)
{
    // A missing or unconvertible entry yields a null QUuid, which handlers still receive.
    return { userInfo.value(artboardIDKey).toUuid() };
}

void ArtboardDidRender::post(const RenderEngineCore &sender) const
{
    NotificationCenter::defaultCenter().post(notificationName(), &sender, userInfo());
}

Cancellable ArtboardDidRender::observe(
    const RenderEngineCore *sender, std::function<void(const ArtboardDidRender &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(notificationName(), sender,
        [handler = std::move(handler)](const Notification &note) { handler(fromUserInfo(note.userInfo)); });
}
