/*
 * Announces through the default notification center that an artboard's texts have arrived in a
 * language. post() flattens the struct into a map and observe() hands that map on as it is, so
 * handlers read the values by key and do not get the struct back.
 */
#include "canvas/translation/TranslationArtboardJobSucceeded.h"

#include "platform/NotificationCenter.h"

const QString &TranslationArtboardJobSucceeded::notificationName()
{
    static const QString name = QStringLiteral("GMTranslationArtboardJobSucceeded");
    return name;
}

QVariantMap TranslationArtboardJobSucceeded::userInfo() const
{
    // The count below is taken from this list, so the two entries of the map agree.
    const QList<QUuid> blocks(translatedBlockIDs.begin(), translatedBlockIDs.end());
    return { { QStringLiteral("baseArtboardID"), baseArtboardID }, { QStringLiteral("languageCode"), languageCode },
        { QStringLiteral("translatedBlockIDs"), QVariant::fromValue(blocks) },
        { QStringLiteral("translatedBlockCount"), int(blocks.size()) } };
}

void TranslationArtboardJobSucceeded::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, userInfo());
}

Cancellable TranslationArtboardJobSucceeded::observe(std::function<void(const QVariantMap &)> handler)
{
    return NotificationCenter::defaultCenter().addObserver(notificationName(), nullptr,
        [handler = std::move(handler)](const Notification &note) { handler(note.userInfo); });
}
