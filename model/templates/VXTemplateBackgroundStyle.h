#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct ImageRef;
struct VXArtboardBackgroundStyle;

// The image of a template background or image block: "bundle", "document" or
// "file" (a path) in `source`; other sources read as an application resource.
struct BackgroundImageRef {
    QString source;
    QString name;

    friend bool operator==(const BackgroundImageRef &, const BackgroundImageRef &) = default;

    // The image reference this stands for.
    [[nodiscard]] ImageRef imageRef() const;
};

enum class VXBackgroundStyleType { color, gradient, image };

// A template's background as the catalog stores it; colours are kept as text
// and parsed only when the template is applied.
struct VXBackgroundStyle {
    VXBackgroundStyleType type = VXBackgroundStyleType::color;
    std::optional<QString> hex;
    std::optional<BackgroundImageRef> ref;
    std::optional<QString> fill;
    std::optional<QString> topHex;
    std::optional<QString> bottomHex;

    friend bool operator==(const VXBackgroundStyle &, const VXBackgroundStyle &) = default;

    [[nodiscard]] VXArtboardBackgroundStyle artboardBackgroundStyle() const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(BackgroundImageRef)
GLIMMET_STORED_RECORD(VXBackgroundStyle)
