#pragma once

#include "model/core/StoredRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One installed face of the font face index.
struct FontFaceInfo {
    QString family;
    QString postScriptName;
    std::optional<QString> styleName;
    double weight = 0;
    bool isItalic = false;

    bool operator==(const FontFaceInfo &) const = default;
};

size_t qHash(const FontFaceInfo &face, size_t seed = 0);

// Every installed face grouped by family; the content of "FontIndexV2.json".
struct FontIndexV2 {
    static constexpr qint64 currentCacheVersion = 2;

    QStringList families;
    QHash<QString, QList<FontFaceInfo>> facesByFamily;
    qint64 cacheVersion = currentCacheVersion;
    std::optional<QString> bundleSignature;

    bool operator==(const FontIndexV2 &) const = default;

    // Compact JSON.
    QByteArray encoded() const;
    // Nothing when a required key is missing or a value has the wrong type.
    static std::optional<FontIndexV2> decoded(const QByteArray &data);
};

// Reading throws nlohmann::json::type_error, which decoded() turns into nothing.
GLIMMET_STORED_RECORD(FontFaceInfo)
GLIMMET_STORED_RECORD(FontIndexV2)
