#pragma once

#include "render/TextMeshDescriptor.h"

#include <QRectF>
#include <optional>

class VXArtboard;
struct VXTextBlock;

// Where the compositor lays a text block out on its artboard, in the artboard's layout
// units (a layout point is two exported pixels at full size). Measured, not drawn.
struct TextBlockFrame {
    // The artboard's layout size.
    double width = 0;
    double height = 0;
    // The block's frame: its left and top insets and the width its lines wrap in.
    double left = 0;
    double top = 0;
    double available = 0;
    // The text as drawn; null when the block draws nothing.
    QRectF drawn;
    TextMeshDescriptor descriptor;

    [[nodiscard]] static std::optional<TextBlockFrame> measure(const VXArtboard &artboard, const VXTextBlock &block);
};
