#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>
#include <utility>

// Translation successes gathered for one summary toast: the languages, the base
// artboards and the source blocks (keyed by base artboard and block, so one block
// translated into several languages counts once).
struct TranslationToastSummaryAccumulator {
    QSet<QString> languageCodes;
    QSet<QUuid> baseArtboardIDs;
    QSet<QString> sourceBlockKeys;
    qint64 eventCount = 0;

    struct Texts {
        QString title;
        std::optional<QString> message;
        friend bool operator==(const Texts &, const Texts &) = default;
    };

    // The user info of a "GMTranslationArtboardJobSucceeded" notification. False, with
    // nothing changed, without a "baseArtboardID" UUID or a "languageCode" text.
    bool record(const QVariantMap &userInfo);
    // Nothing until an event was recorded.
    [[nodiscard]] std::optional<Texts> summaryTexts() const;

    friend bool operator==(const TranslationToastSummaryAccumulator &, const TranslationToastSummaryAccumulator &)
        = default;
};
