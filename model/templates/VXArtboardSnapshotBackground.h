/*
 * Declares the plain-value records that stand between an artboard's visual styles and JSON. The
 * from functions take a model apart into these records, and the const member functions build it
 * again, with the caller supplying the asset map where images are involved. The records hold
 * colours and modes as unparsed text, so decoding and comparing them needs no model type.
 */
#pragma once

#include "model/core/StoredRecord.h"
#include "model/templates/VXArtboardSnapshotCoding.h"

#include <QString>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <variant>

// Declarations are enough here, since the models appear only as reference parameters and return
// types; code that calls these functions needs the full definitions.
struct DynamicBackgroundRecipe;
struct ImageRef;
struct VXArtboardBackgroundStyle;
struct VXShadowStyle;

// The stored form of an image reference: "document", "bundle" or "url".
struct ImageRefSnapshot {
    // Decides which other field is read: name for "document" and "bundle", url for "url".
    QString type;
    std::optional<QString> name;
    std::optional<QString> url;

    friend bool operator==(const ImageRefSnapshot &, const ImageRefSnapshot &) = default;

    // File images are stored by file name, as document images.
    static ImageRefSnapshot from(const ImageRef &ref);
    // Never fails; what cannot be used reads as the placeholder file "/tmp/placeholder".
    [[nodiscard]] ImageRef imageRef(const SnapshotAssetMap &assets) const;
    static ImageRef placeholder();
};

// The stored form of an artboard background: exactly one of "color",
// "linearGradient" and "image".
struct VXBackgroundStyleSnapshot {
    struct SolidColor {
        QString hex;
        friend bool operator==(const SolidColor &, const SolidColor &) = default;
    };
    struct LinearGradient {
        QString topHex;
        QString bottomHex;
        friend bool operator==(const LinearGradient &, const LinearGradient &) = default;
    };
    struct Image {
        ImageRefSnapshot ref;
        // Kept as the stored word, so an unknown mode survives being written back even though it
        // is shown as fit.
        QString fill;
        friend bool operator==(const Image &, const Image &) = default;
    };
    // A default-constructed record holds SolidColor, the first alternative, so reordering the list
    // changes the default.
    std::variant<SolidColor, LinearGradient, Image> value;

    // Compares stored text, not colours: "#ffffffff" and "#FFFFFFFF" are different records.
    friend bool operator==(const VXBackgroundStyleSnapshot &, const VXBackgroundStyleSnapshot &) = default;

    static VXBackgroundStyleSnapshot from(const VXArtboardBackgroundStyle &style);
    [[nodiscard]] VXArtboardBackgroundStyle backgroundStyle(const SnapshotAssetMap &assets) const;
};

// All six fields must be present in JSON; the defaults here serve only records built in code.
struct VXShadowStyleSnapshot {
    bool enabled = true;
    float angleDeg = 0;
    float distance = 0;
    float softness = 0;
    float opacity = 0;
    QString colorHex;

    friend bool operator==(const VXShadowStyleSnapshot &, const VXShadowStyleSnapshot &) = default;

    static VXShadowStyleSnapshot from(const VXShadowStyle &style);
    [[nodiscard]] VXShadowStyle shadowStyle() const;
};

// Only designID is required. The optionals keep "absent" apart from a stored value until recipe()
// fills in its defaults.
struct VXDynamicBackgroundSnapshot {
    struct ColorOverride {
        QString hex;
        std::optional<double> opacity;
        friend bool operator==(const ColorOverride &, const ColorOverride &) = default;
    };

    QString designID;
    std::optional<long long> designVersion;
    std::optional<std::map<QString, ColorOverride>> colors;
    std::optional<std::map<QString, double>> props;
    std::optional<unsigned long long> seed;
    std::optional<QString> bakedAssetName;
    // Takes effect only together with bakedGiantHeight.
    std::optional<double> bakedGiantWidth;
    std::optional<double> bakedGiantHeight;

    friend bool operator==(const VXDynamicBackgroundSnapshot &, const VXDynamicBackgroundSnapshot &) = default;

    static VXDynamicBackgroundSnapshot from(const DynamicBackgroundRecipe &recipe);
    [[nodiscard]] DynamicBackgroundRecipe recipe() const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(ImageRefSnapshot)
template <typename Json> void to_json(Json &json, const VXBackgroundStyleSnapshot &style);
// Not a template, unlike writing: records are read only from the plain json type.
void from_json(const nlohmann::json &json, VXBackgroundStyleSnapshot &style);
GLIMMET_STORED_RECORD(VXShadowStyleSnapshot)
GLIMMET_STORED_RECORD(VXDynamicBackgroundSnapshot::ColorOverride)
GLIMMET_STORED_RECORD(VXDynamicBackgroundSnapshot)
