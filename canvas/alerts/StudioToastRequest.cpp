/*
 * Moves a toast request through the notification center as a plain map. post() packs the request,
 * observe() unpacks it for the handler, and the two conversions must stay in step: a new field
 * needs a key, a line in userInfo() and a line in fromUserInfo(), or it is lost on the way.
 */
#include "canvas/alerts/StudioToastRequest.h"

#include "platform/NotificationCenter.h"

namespace {
const QString idKey = QStringLiteral("id");
const QString titleKey = QStringLiteral("title");
const QString messageKey = QStringLiteral("message");
const QString symbolKey = QStringLiteral("symbol");
const QString showsUndoHintKey = QStringLiteral("showsUndoHint");
const QString completionSymbolKey = QStringLiteral("completionSymbol");

// Tells an absent key from an empty text: no key gives nullopt, while a key that holds an empty
// string gives a present, empty text. This mirrors userInfo(), which leaves out only absent texts.
std::optional<QString> optionalText(const QVariantMap &info, const QString &key)
{
    const auto found = info.constFind(key);
    return found == info.cend() ? std::nullopt : std::optional(found->toString());
}
} // namespace

const QString &StudioToastRequest::notificationName()
{
    static const QString name = QStringLiteral("GMStudioToastRequested");
    return name;
}

QVariantMap StudioToastRequest::userInfo() const
{
    QVariantMap info { { idKey, id }, { titleKey, title }, { showsUndoHintKey, showsUndoHint } };
    if (message)
        info.insert(messageKey, *message);
    if (symbol)
        info.insert(symbolKey, *symbol);
    if (completionSymbol)
        info.insert(completionSymbolKey, *completionSymbol);
    return info;
}

StudioToastRequest StudioToastRequest::fromUserInfo(const QVariantMap &userInfo)
{
    StudioToastRequest request;
    // Replaces the random id that the new request drew for itself, so the receiver sees the
    // poster's id; without the key the id becomes null.
    request.id = userInfo.value(idKey).toUuid();
    request.title = userInfo.value(titleKey).toString();
    request.message = optionalText(userInfo, messageKey);
    request.symbol = optionalText(userInfo, symbolKey);
    // A missing key reads as false, the same as the field's default.
    request.showsUndoHint = userInfo.value(showsUndoHintKey).toBool();
    request.completionSymbol = optionalText(userInfo, completionSymbolKey);
    return request;
}

void StudioToastRequest::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, userInfo());
}

Cancellable StudioToastRequest::observe(std::function<void(const StudioToastRequest &)> handler)
{
    // The null sender matches the null that post() passes, as requests are not tied to a view
    // model.
    return NotificationCenter::defaultCenter().addObserver(notificationName(), nullptr,
        [handler = std::move(handler)](const Notification &note) { handler(fromUserInfo(note.userInfo)); });
}
