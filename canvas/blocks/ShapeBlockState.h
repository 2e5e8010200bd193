#pragma once

#include "model/core/ImageRef.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXShapeRecipe.h"

#include <optional>

// The part of an image block that shape edits compare, undo and write: its picture, its
// frame and its recipe. Opacity, rotation, role and stacking order are not part of it.
struct ShapeBlockState {
    ImageRef ref;
    double scalePct = 0;
    std::optional<VXShapeRecipe> shape;
    double xPct = 0;
    double yPct = 0;

    [[nodiscard]] static ShapeBlockState of(const VXImageBlock &block)
    {
        return { block.ref, block.scalePct, block.shape, block.xPct, block.yPct };
    }
    void applyTo(VXImageBlock &block) const
    {
        block.ref = ref;
        block.scalePct = scalePct;
        block.shape = shape;
        block.xPct = xPct;
        block.yPct = yPct;
    }
    // Field by field, the recipe with all of its fields.
    [[nodiscard]] bool matches(const ShapeBlockState &other) const { return *this == other; }

    friend bool operator==(const ShapeBlockState &, const ShapeBlockState &) = default;
};
