#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

// One language's App Store texts, as a document stores them.
struct AppStoreMetadataEntry {
    QString description;
    QString promotionalText;
    QString whatsNew;

    static constexpr int descriptionLimit = 4000;
    static constexpr int promotionalTextLimit = 170;
    static constexpr int whatsNewLimit = 4000;

    // The form App Store Connect receives: each text in composed form (NFC), then cut to
    // its limit counted in user-perceived characters, so no letter loses its accent and
    // no emoji sequence is split. Nothing else changes.
    [[nodiscard]] AppStoreMetadataEntry preparedForUpload() const;
    // `text` in NFC, cut to its first `limit` grapheme clusters.
    [[nodiscard]] static QString preparedText(const QString &text, int limit);

    friend bool operator==(const AppStoreMetadataEntry &, const AppStoreMetadataEntry &) = default;
};

// {"description", "promotionalText", "whatsNew"}: all three written, all three required (JsonDecodingError).
GLIMMET_STORED_RECORD(AppStoreMetadataEntry)
