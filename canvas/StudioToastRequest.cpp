/*
 * Packs a toast request into a map and posts it under a fixed notification name, so the sender
 * needs no reference to whatever displays it.
 */
#include "canvas/StudioToastRequest.h"

#include "platform/NotificationCenter.h"

const QString &StudioToastRequest::notificationName()
{
    static const QString name = QStringLiteral("GMStudioToastRequested");
    return name;
}

QVariantMap StudioToastRequest::userInfo() const
{
    QVariantMap info{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("showsUndoHint"), showsUndoHint}};
    // Optional entries are left out when absent, so a receiver must test for the key.
    if (message)
        info.insert(QStringLiteral("message"), *message);
    if (symbol)
        info.insert(QStringLiteral("symbol"), *symbol);
    if (completionSymbol)
        info.insert(QStringLiteral("completionSymbol"), *completionSymbol);
    return info;
}

void StudioToastRequest::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, userInfo());
}
