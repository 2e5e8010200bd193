#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// An sRGB shape colour, components 0...1.
struct VXShapeColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    friend bool operator==(const VXShapeColor &, const VXShapeColor &) = default;
};

size_t qHash(const VXShapeColor &color, size_t seed = 0);
// {"r", "g", "b", "a"}; reading requires all four numbers, does not clamp and throws JsonDecodingError.
GLIMMET_STORED_RECORD(VXShapeColor)

// The vector shape of a shape layer and the picture last baked from it.
// Lengths are artboard pixels.
struct VXShapeRecipe {
    qint64 version = 1;
    // "rectangle" or "ellipse"; any other value makes the block no shape.
    QString kindRaw {};
    // Height over width.
    double aspect = 1;
    std::optional<VXShapeColor> fill {};
    VXShapeColor strokeColor {};
    double strokeWidthPx = 0;
    double cornerRadiusPx = 0;
    std::optional<QString> bakedAssetName {};
    std::optional<QString> bakedKey {};

    friend bool operator==(const VXShapeRecipe &, const VXShapeRecipe &) = default;
};

size_t qHash(const VXShapeRecipe &recipe, size_t seed = 0);
