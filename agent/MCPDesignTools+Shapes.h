#pragma once

#include "model/core/VXShapeKind.h"
#include "model/core/VXShapeRecipe.h"
#include "platform/mcp/MCPToolResult.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <optional>

struct MCPToolCall;
struct VXImageBlock;

// Creating and changing an artboard's vector shapes through the canvas's shape operations,
// as the shapes inspector does: a new shape is one "Add Shape" undo step; edits are "Edit
// Shape" steps, and edits of one shape less than a second apart share one. Removal is
// design_remove_image_block's.
namespace MCPDesignTools {

[[nodiscard]] QCoro::Task<MCPToolResult> designUpsertShapeBlock(MCPToolCall call);

// The shape arguments that change the recipe or the box; absent ones leave it as it is.
struct ShapeEdits {
    std::optional<VXShapeKind> kind;
    // Outer none: leave the fill; inner none: no fill.
    std::optional<std::optional<VXShapeColor>> fill;
    std::optional<VXShapeColor> borderColor;
    std::optional<double> borderWidthPx;
    std::optional<double> cornerRadiusPx;
    std::optional<double> widthPx;
    std::optional<double> heightPx;
};
// Leaves a block without a recipe alone. Widths are artboard pixels.
void applyShapeEdits(VXImageBlock &block, const ShapeEdits &edits, qint64 artboardWidthPx);

// White space trimmed, one "#" dropped, then 3 digits (each doubled), RRGGBB or RRGGBBAA.
[[nodiscard]] std::optional<VXShapeColor> shapeColorFromHex(QStringView text);
// Version 1, opaque #FFD149 fill, white border of width 0, square corners, not baked.
[[nodiscard]] VXShapeRecipe defaultShapeRecipe(VXShapeKind kind, double aspect);

} // namespace MCPDesignTools
