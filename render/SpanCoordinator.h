#pragma once

#include <optional>

// The arithmetic of devices that span neighbouring boards. W is a texture width in
// pixels, l and r the columns rendered beyond its left and right edges.
class SpanCoordinator
{
public:
    // A span of a texture's width, as fractions of it.
    struct Fraction {
        float start = 0;
        float width = 0;
        friend bool operator==(const Fraction &, const Fraction &) = default;
    };

    struct Columns {
        int cropX = 0;
        int cropWidth = 0;
        friend bool operator==(const Columns &, const Columns &) = default;
    };

    SpanCoordinator() = delete;

    // The extent a board of w × h pixels renders on each side for neighbours of the
    // given aspects; 0 without a positive finite aspect. Never more than w.
    [[nodiscard]] static int bandWidthPx(int w, int h, std::optional<float> leftAspect,
                                         std::optional<float> rightAspect);
    // The board's own content inside a widened texture, less one blend band on each
    // side that has an extent.
    [[nodiscard]] static Fraction visibleFraction(int W, int l, int r);
    // Whole columns covering the fraction, padded by 3 columns on each side.
    [[nodiscard]] static Columns pixelColumns(int W, float start, float width);
    // Content pixels per column of the centre crop; 1 when the texture has no crop.
    [[nodiscard]] static double stripRange(int W, int l, int r);
};
