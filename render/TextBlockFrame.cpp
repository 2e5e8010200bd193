/*
 * Measures one text block by building the overlay key for it alone, then converting the key's
 * canvas and the block's percentage paddings into layout units. No frame is returned when the key
 * has no text or the canvas rounds down to nothing.
 */
#include "render/TextBlockFrame.h"

#include "model/core/VXArtboard.h"
#include "render/MultiOverlayKey.h"
#include "render/OverlayRenderer.h"
#include "render/TextTextureFactory.h"

#include <algorithm>
#include <cmath>

std::optional<TextBlockFrame> TextBlockFrame::measure(const VXArtboard &artboard, const VXTextBlock &block)
{
    const Float2 size = artboard.size();
    // A 1 × 2 artboard gives 800 × 1600 pixels; the minimum of 1 keeps a tiny one from reaching
    // zero.
    const QSize pixels(std::max(1, int(std::lround(size.x * 800))), std::max(1, int(std::lround(size.y * 800))));
    // The block laid out as the compositor lays it out, in its drawing space.
    const MultiOverlayKey key = OverlayRenderer::overlayKey({ block }, {}, pixels, 0, 0, size);
    if (key.textDescriptors.empty())
        return std::nullopt;
    TextBlockFrame frame;
    frame.descriptor = key.textDescriptors.front();
    const TextMeshDescriptor &d = frame.descriptor;
    // With a cgScale of 1, a canvas 800 pixels wide is 400 units wide.
    const double scale = 2 * key.cgScale;
    frame.width = std::floor(key.canvasSizePx.width() / scale);
    frame.height = std::floor(key.canvasSizePx.height() / scale);
    if (frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    frame.left = d.paddingLeft / 100 * frame.width;
    frame.top = d.paddingTop / 100 * frame.height;
    // At width 400 with 10 percent padding on both sides, left is 40 and 320 remain. Paddings that
    // use up the width still leave 1.
    frame.available = std::max(frame.width - frame.left - d.paddingRight / 100 * frame.width, 1.0);
    // Laying out costs a fraction of drawing at this size.
    frame.drawn = TextTextureFactory::measureText(d, frame.left, frame.top, frame.available);
    return frame;
}
