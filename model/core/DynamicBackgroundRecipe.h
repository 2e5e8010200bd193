#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// How an artboard's generated background is made from a design, and which image was
// baked from it. Compared field by field, strings exactly.
struct DynamicBackgroundRecipe {
    struct ColorOverride {
        // "#RRGGBB".
        QString hex {};
        double opacity = 1;
        friend bool operator==(const ColorOverride &, const ColorOverride &) = default;
    };
    // Pixel size of the whole-row image a bake was made for.
    struct Size {
        double width = 0;
        double height = 0;
        friend bool operator==(const Size &, const Size &) = default;
    };

    QString designID {};
    qint64 designVersion = 1;
    // Keyed by colour row key ("Group#1").
    std::map<QString, ColorOverride> colors {};
    // Keyed by property key ("Slot.name").
    std::map<QString, double> props {};
    quint64 seed = 42;
    // File name of the baked image.
    std::optional<QString> bakedAssetName {};
    std::optional<Size> bakedGiant {};

    friend bool operator==(const DynamicBackgroundRecipe &, const DynamicBackgroundRecipe &) = default;
};

// "bakedAssetName" and "bakedGiant" ([width, height]) are left out when absent; reading
// requires every other key and throws JsonDecodingError.
GLIMMET_STORED_RECORD(DynamicBackgroundRecipe)
GLIMMET_STORED_RECORD(DynamicBackgroundRecipe::ColorOverride)
