/*
 * Carries the code of an added language through the default notification center: post packs it
 * into the user info, and observe rebuilds the struct from the same key before calling the
 * handler.
 */
#include "canvas/writes/LanguageLayerAdded.h"

#include "platform/NotificationCenter.h"

namespace {

const QString addedCodeKey = QStringLiteral("code");

} // namespace

const QString &LanguageLayerAdded::notificationName()
{
    static const QString name = QStringLiteral("LanguageLayerAddedNotification");
    return name;
}

void LanguageLayerAdded::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, { { addedCodeKey, code } });
}

Cancellable LanguageLayerAdded::observe(std::function<void(const LanguageLayerAdded &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &note) {
            // A note without the key gives the handler an empty code.
            handler({ note.userInfo.value(addedCodeKey).toString() });
        });
}
