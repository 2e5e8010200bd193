#pragma once

#include "model/core/VXShapeKind.h"
#include "model/core/VXShapeRecipe.h"
#include "platform/Color.h"

#include <QString>
#include <QStringView>
#include <optional>

// The pure functions that turn a shape recipe into the picture baked for it.

// The pixel size of a bake and the factor it was shrunk by to stay within 4096 pixels.
struct ShapeBakeSize {
    int width = 1;
    int height = 1;
    double scale = 1;
    friend bool operator==(const ShapeBakeSize &, const ShapeBakeSize &) = default;
};

// A new shape: opaque FFD149 fill, white border of width 0, square corners.
[[nodiscard]] VXShapeRecipe makeShapeRecipe(VXShapeKind kind, double aspect);
// The kind's localized title.
[[nodiscard]] QString shapeKindTitle(VXShapeKind kind);

// "#rgb", "#rrggbb" or "#rrggbbaa" (the "#" optional); components clamped to 0...1.
[[nodiscard]] std::optional<VXShapeColor> shapeColorFromHex(QStringView text);
// A colour of the pickers, clamped to 0...1, non-finite components as 0.
[[nodiscard]] VXShapeColor shapeColorFrom(const Color &color);
// 0...255, halves away from zero; non-finite or non-positive gives 0.
[[nodiscard]] int shapeColorByte(double component);
// "#RRGGBB", with "AA" appended when not opaque.
[[nodiscard]] QString shapeColorHexString(const VXShapeColor &color);
// "#RRGGBB/alpha".
[[nodiscard]] QString shapeColorBakeKeyComponent(const VXShapeColor &color);

[[nodiscard]] ShapeBakeSize shapeBakePixelSize(int artboardWidthPx, double scalePct, double aspect);
// Everything that shows in the picture, and its pixel size, in one text.
[[nodiscard]] QString shapeBakeKey(const VXShapeRecipe &recipe, int pixelWidth, int pixelHeight);
// The SVG to rasterize at that size; the border lies inside the edge.
[[nodiscard]] QString shapeSvgDocument(const VXShapeRecipe &recipe, int pixelWidth, int pixelHeight, double scale);
// Three decimals at most; whole numbers without a point.
[[nodiscard]] QString shapeSvgNumber(double value);
