/*
 * Does the pixel arithmetic of widened textures, without touching any board. bandWidthPx() sets
 * how far a board renders past its edges. For the resulting texture, visibleFraction() gives the
 * part to show, pixelColumns() turns that into whole columns, and stripRange() chains the two to
 * relate content pixels to crop columns.
 */
#include "render/board/SpanCoordinator.h"

#include <algorithm>
#include <cmath>

namespace {

bool isUsableAspect(const std::optional<float> &aspect)
{
    return aspect && std::isfinite(*aspect) && *aspect > 0;
}

} // namespace

int SpanCoordinator::bandWidthPx(int w, int h, std::optional<float> leftAspect, std::optional<float> rightAspect)
{
    if (w <= 0 || h <= 0)
        return 0;
    std::optional<float> aspect;
    // Both sides get the same extent, so the larger usable aspect decides.
    for (const auto &candidate : { leftAspect, rightAspect }) {
        if (isUsableAspect(candidate) && (!aspect || *candidate > *aspect))
            aspect = candidate;
    }
    if (!aspect)
        return 0;
    // With w 1200, h 1000 and aspect 0.5 this is 500 + 20 = 520. Taking off 0.001 keeps a rounding
    // error just above a whole number from adding a column.
    const double band = std::ceil(double(*aspect) * h - 0.001) + std::min(w / 25, 20);
    return int(std::clamp(band, 0.0, double(w)));
}

SpanCoordinator::Fraction SpanCoordinator::visibleFraction(int W, int leading, int trailing)
{
    const int widthPx = std::max(W, 1);
    const float total = float(widthPx);
    const int l = std::max(leading, 0);
    const int r = std::max(trailing, 0);
    const int centre = widthPx - l - r;
    const int usable = std::max(centre, 1);
    const float content = std::max(0.0f, std::min(float(usable) / total, 1.0f));
    const float left = std::max(0.0f, std::min(1.0f - content, float(l) / total));
    // The two rules meet at 500 columns, where 500 / 25 is 20. For W 2048 with 512 on each side,
    // the centre is 1024 and the band 20, so start is 532/2048 and width 984/2048.
    const float band = float(centre >= 500 ? 20 : usable / 25) / total;
    const float width = std::clamp(content - (l > 0 ? band : 0.0f) - (r > 0 ? band : 0.0f), 0.0f, 1.0f);
    const float start = std::max(0.0f, std::min(left + (l > 0 ? band : 0.0f), 1.0f - width));
    return { start, width };
}

SpanCoordinator::Columns SpanCoordinator::pixelColumns(int W, float start, float width)
{
    const int widthPx = std::max(W, 1);
    const float total = float(widthPx);
    // A fraction that is not a number counts as 0.
    const float s = std::isnan(start) ? 0.0f : std::clamp(start, 0.0f, 1.0f);
    const float w = std::isnan(width) ? 0.0f : std::clamp(width, 0.0f, 1.0f);
    const int x0 = std::max(int(std::floor(s * total)) - 3, 0);
    const int cropX = std::min(x0, widthPx);
    // The 6 extra columns make up for the start moving 3 to the left and add 3 on the right. Start
    // 532 and width 984 of 2048 become cropX 529 and cropWidth 990, cut off at the texture's edge.
    const int cropWidth = std::max(0, std::min({ int(std::ceil(w * total)) + 6, widthPx - x0, widthPx - cropX }));
    return { cropX, cropWidth };
}

double SpanCoordinator::stripRange(int W, int leading, int trailing)
{
    const int widthPx = std::max(W, 1);
    const int l = std::max(leading, 0);
    const int r = std::max(trailing, 0);
    // Extents that leave no content column count as no crop. For 512 on each side of 2048, the
    // answer is 1024 / 990, about 1.034.
    if ((l > 0 || r > 0) && l + r < widthPx) {
        const Fraction fraction = visibleFraction(W, l, r);
        const Columns columns = pixelColumns(W, fraction.start, fraction.width);
        if (columns.cropWidth > 0 && columns.cropWidth < widthPx)
            return double(widthPx - l - r) / columns.cropWidth;
    }
    return 1;
}
