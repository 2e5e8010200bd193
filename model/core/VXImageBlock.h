#pragma once

#include "model/core/ImageRef.h"
#include "model/core/VXShapeRecipe.h"

#include <QString>
#include <QUuid>
#include <optional>

// One image or shape layer of an artboard. Positions, width and opacity are percentages;
// the record stores any value, the artboard clamps when it writes.
struct VXImageBlock {
    QUuid id = QUuid::createUuid();
    QString role {};
    qint64 index = 0;
    ImageRef ref {};
    // Centre, per cent of the artboard width from the left edge.
    double xPct = 50;
    // Centre, per cent of the artboard height from the top edge.
    double yPct = 50;
    // Drawn width, per cent of the artboard width.
    double scalePct = 30;
    double opacity = 100;
    // Clockwise, about the picture's centre.
    double rotationDeg = 0;
    std::optional<VXShapeRecipe> shape {};

    // The shape when the block still shows the picture baked from it; else none.
    [[nodiscard]] std::optional<VXShapeRecipe> shapeRecipe() const;
    [[nodiscard]] bool isShape() const { return shapeRecipe().has_value(); }

    friend bool operator==(const VXImageBlock &, const VXImageBlock &) = default;
};

size_t qHash(const VXImageBlock &block, size_t seed = 0);
