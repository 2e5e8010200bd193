/*
 * Carries a failed translation through the default notification center as two strings. observe()
 * rebuilds the struct from the map that userInfo() made, so the key strings in the two methods
 * have to stay the same.
 */
#include "canvas/translation/TranslationJobFailed.h"

#include "platform/NotificationCenter.h"

const QString &TranslationJobFailed::notificationName()
{
    static const QString name = QStringLiteral("GMTranslationJobFailed");
    return name;
}

QVariantMap TranslationJobFailed::userInfo() const
{
    return { { QStringLiteral("languageCode"), languageCode }, { QStringLiteral("message"), message } };
}

void TranslationJobFailed::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, userInfo());
}

Cancellable TranslationJobFailed::observe(std::function<void(const TranslationJobFailed &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(
        notificationName(), nullptr, [handler = std::move(handler)](const Notification &note) {
            // A missing key gives an empty string and the handler still runs. The braces fill the
            // members in declaration order, language first.
            handler({ note.userInfo.value(QStringLiteral("languageCode")).toString(),
                note.userInfo.value(QStringLiteral("message")).toString() });
        });
}
