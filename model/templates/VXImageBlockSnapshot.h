#pragma once

#include "model/core/StoredRecord.h"
#include "model/core/VXShapeRecipe.h"
#include "model/templates/VXArtboardSnapshotBackground.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct VXImageBlock;

// The stored form of a shape layer's recipe; every key optional.
struct VXShapeRecipeSnapshot {
    std::optional<long long> version;
    std::optional<QString> kind;
    std::optional<double> aspect;
    std::optional<VXShapeColor> fill;
    std::optional<VXShapeColor> strokeColor;
    std::optional<double> strokeWidthPx;
    std::optional<double> cornerRadiusPx;
    std::optional<QString> bakedAssetName;
    std::optional<QString> bakedKey;

    friend bool operator==(const VXShapeRecipeSnapshot &, const VXShapeRecipeSnapshot &) = default;

    static VXShapeRecipeSnapshot from(const VXShapeRecipe &recipe);
    // None without a usable kind; numbers are brought into their ranges.
    [[nodiscard]] std::optional<VXShapeRecipe> recipe() const;
};

// The stored form of an image or shape layer.
struct VXImageBlockSnapshot {
    QUuid id;
    QString role;
    long long index = 0;
    ImageRefSnapshot ref;
    double xPct = 50;
    double yPct = 50;
    double scalePct = 30;
    double opacity = 100;
    std::optional<double> rotationDeg;
    std::optional<VXShapeRecipeSnapshot> shape;

    friend bool operator==(const VXImageBlockSnapshot &, const VXImageBlockSnapshot &) = default;

    // The shape is kept only while the block still shows the picture baked from it.
    static VXImageBlockSnapshot from(const VXImageBlock &block);
    // Positions, scale, opacity and rotation are limited to their ranges.
    [[nodiscard]] VXImageBlock imageBlock(const SnapshotAssetMap &assets) const;
};

// Reading throws JsonDecodingError; writing throws SnapshotEncodingError for a number JSON cannot hold.
GLIMMET_STORED_RECORD(VXShapeRecipeSnapshot)
GLIMMET_STORED_RECORD(VXImageBlockSnapshot)
