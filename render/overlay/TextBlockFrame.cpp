/*
 * Finds where a text block ends up on its artboard and uses that to shrink and move blocks.
 * measure() builds the same overlay key the compositor uses and lays the first descriptor out
 * without drawing it; the helpers turn its rectangle into heights and per cent of the artboard.
 * fitStarterTexts() first settles sizes and then calls stackTextBlocks(), since a block's height
 * must be final before the one below it is placed.
 */
#include "render/overlay/TextBlockFrame.h"

#include "model/core/VXArtboard.h"
#include "render/overlay/MultiOverlayKey.h"
#include "render/overlay/OverlayRenderer.h"
#include "render/overlay/TextTextureFactory.h"

#include <algorithm>
#include <cmath>

std::optional<TextBlockFrame> TextBlockFrame::measure(const VXArtboard &artboard, const VXTextBlock &block)
{
    const Float2 size = artboard.size();
    const QSize pixels(std::max(1, int(std::lround(size.x * 800))), std::max(1, int(std::lround(size.y * 800))));
    // The block laid out as the compositor lays it out, in its drawing space.
    const MultiOverlayKey key = OverlayRenderer::overlayKey({ block }, {}, pixels, 0, 0, size);
    if (key.textDescriptors.empty())
        return std::nullopt;
    TextBlockFrame frame;
    frame.descriptor = key.textDescriptors.front();
    const TextMeshDescriptor &d = frame.descriptor;
    // Converts canvas pixels to layout units: a canvas 1600 pixels wide at a cgScale of 1 gives
    // 800 units.
    const double scale = 2 * key.cgScale;
    frame.width = std::floor(key.canvasSizePx.width() / scale);
    frame.height = std::floor(key.canvasSizePx.height() / scale);
    if (frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    frame.left = d.paddingLeft / 100 * frame.width;
    frame.top = d.paddingTop / 100 * frame.height;
    // Side insets that together pass the full width would leave nothing to wrap in, so the width
    // is held at 1 or more.
    frame.available = std::max(frame.width - frame.left - d.paddingRight / 100 * frame.width, 1.0);
    // Laying out costs a fraction of drawing at this size.
    frame.drawn = TextTextureFactory::measureText(d, frame.left, frame.top, frame.available);
    return frame;
}

namespace {

double drawnHeight(const VXArtboard &artboard, const VXTextBlock &block)
{
    const auto frame = TextBlockFrame::measure(artboard, block);
    return !frame || frame->drawn.isNull() ? 0 : frame->drawn.height();
}

// Where a block's drawn text ends, in per cent of the artboard's height.
double textBottomPercent(const VXArtboard &artboard, const VXTextBlock &block)
{
    const auto frame = TextBlockFrame::measure(artboard, block);
    return !frame || frame->drawn.isNull() ? block.paddingTop : frame->drawn.bottom() / frame->height * 100;
}

// Where a block's drawn text starts, in per cent of the artboard's height.
double textTopPercent(const VXArtboard &artboard, const VXTextBlock &block)
{
    const auto frame = TextBlockFrame::measure(artboard, block);
    return !frame || frame->drawn.isNull() ? block.paddingTop : frame->drawn.top() / frame->height * 100;
}

// Whether the block draws more lines than its own line breaks make.
bool wrapsPastItsLines(const VXArtboard &artboard, const VXTextBlock &block)
{
    const QString &text = block.translatedString ? *block.translatedString : block.string;
    // A copy of the block with one capital letter gives the height of a single line in the same
    // font and size.
    VXTextBlock glyph = block;
    glyph.translatedString.reset();
    glyph.string = QStringLiteral("H");
    const double oneLine = drawnHeight(artboard, glyph);
    // The half line is slack: a text with one line break of its own may take up to 2.5 line
    // heights, and a third line goes over that.
    return oneLine > 0 && drawnHeight(artboard, block) > (double(text.count(QLatin1Char('\n')) + 1) + 0.5) * oneLine;
}

} // namespace

void TextBlockFrame::fitStarterTexts(VXArtboard &artboard, double smallest)
{
    std::vector<VXTextBlock> blocks = artboard.textBlocks();
    for (VXTextBlock &block : blocks) {
        if (block.scaleToSingleLine)
            continue;
        // With a size of 48 and `smallest` at 0.6 the limit is 28.8, rounded to 29. Each pass
        // takes off one point and measures again.
        const double floor = std::max(1.0, std::round(block.sizePt * smallest));
        while (block.sizePt > floor && wrapsPastItsLines(artboard, block))
            block.sizePt = std::max(floor, block.sizePt - 1);
    }
    // Stored before stacking, which reads the blocks back from the artboard.
    artboard.setTextBlocks(std::move(blocks));
    stackTextBlocks(artboard, true);
}

void TextBlockFrame::stackTextBlocks(VXArtboard &artboard, bool onlyCrossing)
{
    constexpr double gapPercent = 1.5;
    std::vector<VXTextBlock> blocks = artboard.textBlocks();
    std::vector<size_t> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices leaves the blocks in their own order; equal insets keep their list order.
    std::stable_sort(order.begin(), order.end(),
        [&blocks](size_t a, size_t b) { return blocks[a].paddingTop < blocks[b].paddingTop; });
    // Negative until a first text has been placed.
    double bottom = -1;
    for (const size_t i : order) {
        VXTextBlock &block = blocks[i];
        if (onlyCrossing) {
            // The drawn text can start a little above its inset: that is what must clear the line above.
            const double top = textTopPercent(artboard, block);
            // For an inset of 20, a drawn top of 19.25 and a line above ending at 22, the new
            // inset is 24.25, rounded up to 24.3.
            if (bottom >= 0 && top < bottom)
                block.paddingTop = std::ceil((block.paddingTop + bottom + gapPercent - top) * 10) / 10;
        } else if (bottom >= 0 && block.paddingTop < bottom + gapPercent) {
            block.paddingTop = std::ceil((bottom + gapPercent) * 10) / 10;
        }
        // Measured after the move. The maximum keeps a short text from raising the limit set by a
        // taller one beside it.
        bottom = std::max(bottom, textBottomPercent(artboard, block));
    }
    artboard.setTextBlocks(std::move(blocks));
}
