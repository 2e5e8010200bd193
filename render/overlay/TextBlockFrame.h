#pragma once

#include "render/overlay/TextMeshDescriptor.h"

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

    // Starter texts are set in faces wider than the ones they were drawn for. A text that
    // wraps past its own line breaks gets smaller (to at most `smallest` of its size), and
    // a text printed across the one above it moves below that one's last line.
    static void fitStarterTexts(VXArtboard &artboard, double smallest = 0.6);
    // Moves each text that starts less than a gap below the last line of the one above it
    // (with `onlyCrossing`, each that starts above that line) to a gap below that line.
    static void stackTextBlocks(VXArtboard &artboard, bool onlyCrossing = false);
};
