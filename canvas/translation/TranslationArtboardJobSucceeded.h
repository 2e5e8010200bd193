#pragma once

#include "platform/Cancellable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <functional>

// "GMTranslationArtboardJobSucceeded": an artboard's texts arrived in a language. Posted
// by the translation runner, gathered by the studio window into one toast.
struct TranslationArtboardJobSucceeded {
    QUuid baseArtboardID;
    QString languageCode;
    QSet<QUuid> translatedBlockIDs;

    [[nodiscard]] static const QString &notificationName();

    // "baseArtboardID", "languageCode", "translatedBlockIDs" (a list of the identifiers, in
    // no particular order) and "translatedBlockCount" (that list's length).
    [[nodiscard]] QVariantMap userInfo() const;
    // On the default notification center, with no sender.
    void post() const;
    [[nodiscard]] static Cancellable observe(std::function<void(const QVariantMap &userInfo)> handler);
};
