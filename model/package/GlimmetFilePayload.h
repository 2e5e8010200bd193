#pragma once

#include "model/core/SceneUnits.h"
#include "model/core/StoredRecord.h"
#include "model/package/AppStoreMetadataEntry.h"
#include "model/templates/VXArtboardSnapshot.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// The saved part of a linked screenshots folder: its bookmark and the path shown to the user.
struct LinkedScreenshotsBookmark {
    QByteArray bookmarkData;
    QString rootDisplayPath;

    friend bool operator==(const LinkedScreenshotsBookmark &, const LinkedScreenshotsBookmark &) = default;
};

// A translation the user wrote by hand for `source`, the text its base block had then: it
// counts as written by hand while the variant's block still holds `translation`, and is out
// of date once the base holds another text.
struct KeptTranslationRecord {
    QUuid artboardID;
    QUuid textBlockID;
    QString translation;
    QString source;

    friend bool operator==(const KeptTranslationRecord &, const KeptTranslationRecord &) = default;
};

// A text of a language variant made without its translation being asked for, while its
// base block held `source`: opening the document does not send it for translation as long
// as the base keeps that text and the variant's block has none.
struct DeclinedTranslationRecord {
    QUuid artboardID;
    QUuid textBlockID;
    QString source;

    friend bool operator==(const DeclinedTranslationRecord &, const DeclinedTranslationRecord &) = default;
};

// The top-level record of a package's "Document.json".
struct GlimmetFilePayload {
    static constexpr long long currentSchemaVersion = 1;
    static constexpr float currentPixelsPerMeter = kPixelsPerSceneUnit;

    long long schemaVersion = currentSchemaVersion;
    std::vector<VXArtboardSnapshot> artboards;
    std::optional<QString> baseLanguageCode;
    std::optional<std::map<QString, AppStoreMetadataEntry>> metadata;
    std::optional<LinkedScreenshotsBookmark> linkedScreenshots;
    std::optional<QString> customTranslationInstructions;
    std::optional<std::map<QString, QString>> translationEngineByLanguage;
    std::optional<std::map<QString, QString>> translationCloudConfigIDByLanguage;
    std::optional<float> pixelsPerMeter;
    // Absent in documents without such translations, and in those older than the record.
    std::optional<std::vector<KeptTranslationRecord>> keptTranslations;
    // Not stored: the kept translations reading left out; their hand corrections read as
    // ordinary translations.
    QStringList skippedKeptTranslations;
    // Absent in documents without such texts, and in those older than the record.
    std::optional<std::vector<DeclinedTranslationRecord>> declinedTranslations;
    // Not stored: the declined translations reading left out; their texts are sent when the
    // document opens, as any untranslated text is.
    QStringList skippedDeclinedTranslations;

    friend bool operator==(const GlimmetFilePayload &, const GlimmetFilePayload &) = default;

    // Compact JSON; throws SnapshotEncodingError for values JSON cannot hold.
    [[nodiscard]] QByteArray encoded() const;
    // Throws JsonDecodingError, also for bytes that are not JSON at all.
    static GlimmetFilePayload decoded(const QByteArray &bytes);

    // What reading had to leave out, over all artboards and the kept and declined
    // translations; empty when everything was read.
    [[nodiscard]] QStringList skippedElements() const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(LinkedScreenshotsBookmark)
GLIMMET_STORED_RECORD(KeptTranslationRecord)
GLIMMET_STORED_RECORD(DeclinedTranslationRecord)
GLIMMET_STORED_RECORD(GlimmetFilePayload)
