#pragma once

#include "model/core/StoredRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One entry of a font list; known by its family name alone.
struct FontInfo {
    QString familyName;
    QString displayName;

    const QString &id() const { return familyName; }
    bool operator==(const FontInfo &other) const { return familyName == other.familyName; }
};

size_t qHash(const FontInfo &info, size_t seed = 0);

// The published font lists; the content of "SimpleFontCache.json".
struct FontCatalogData {
    static constexpr qint64 currentCacheVersion = 5;
    static inline const QString systemDefaultFamily = QStringLiteral("System Default");

    QList<FontInfo> commonFonts;
    QStringList allFontFamilies;
    bool isFullyLoaded = false;
    qint64 cacheVersion = currentCacheVersion;

    bool operator==(const FontCatalogData &) const = default;

    // The placeholder: "System Default" alone, not loaded.
    static FontCatalogData initial();

    // Compact JSON.
    QByteArray encoded() const;
    // Nothing when a required key is missing or a value has the wrong type.
    static std::optional<FontCatalogData> decoded(const QByteArray &data);
};

// Reading throws nlohmann::json::type_error, which decoded() turns into nothing.
GLIMMET_STORED_RECORD(FontInfo)
GLIMMET_STORED_RECORD(FontCatalogData)
