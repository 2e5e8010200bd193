/*
 * Carries a saved screenshot's path through the default notification center, using one key for
 * both writing and reading it.
 */
#include "capture/DidTakeScreenshot.h"

#include "platform/NotificationCenter.h"

namespace {

const QString screenshotPathKey = QStringLiteral("object");

} // namespace

const QString &DidTakeScreenshot::notificationName()
{
    static const QString name = QStringLiteral("didTakeScreenshot");
    return name;
}

void DidTakeScreenshot::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, { { screenshotPathKey, path } });
}

Cancellable DidTakeScreenshot::observe(std::function<void(const DidTakeScreenshot &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &note) {
            // A note without the key gives an empty path and the handler still runs, so handlers
            // should expect one.
            handler({ note.userInfo.value(screenshotPathKey).toString() });
        });
}
