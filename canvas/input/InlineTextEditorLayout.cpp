/*
 * Works out where the inline editor stands over a text block and with which font and line metrics.
 * The block is measured in the artboard's own units, then scaled to the view by the tile's width
 * over the measured frame's width. Font metrics taken at 72 dots per inch give the line height,
 * headroom and first line offset. For an editor the wrap width is corrected as well, and the
 * editor's frame is built last, from the wrap box and those metrics.
 */
#include "canvas/input/InlineTextEditorLayout.h"

#include "canvas/input/CanvasTextMeasurement.h"
#include "model/core/VXArtboard.h"
#include "render/overlay/TextBlockFrame.h"
#include "render/overlay/TextTextureFactory.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

// A device of 72 dots per inch, on which a point of a font is one layout unit.
QPaintDevice *pointDevice()
{
    // One image per thread, alive as long as the thread, so the returned pointer stays valid
    // between calls. 72 / 0.0254 rounds to 2835 dots per metre.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace

std::optional<InlineTextEditorLayout> InlineTextEditorLayout::make(
    const VXArtboard &artboard, const QUuid &blockID, const QRectF &tileRect, const std::optional<QString> &text)
{
    return build(artboard, blockID, tileRect, text, false);
}

std::optional<InlineTextEditorLayout> InlineTextEditorLayout::forEditor(
    const VXArtboard &artboard, const QUuid &blockID, const QRectF &tileRect, const std::optional<QString> &text)
{
    return build(artboard, blockID, tileRect, text, true);
}

std::optional<InlineTextEditorLayout> InlineTextEditorLayout::build(const VXArtboard &artboard, const QUuid &blockID,
    const QRectF &tileRect, const std::optional<QString> &text, bool editor)
{
    const auto &blocks = artboard.textBlocks();
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == blockID; });
    if (found == blocks.end() || tileRect.isEmpty())
        return std::nullopt;
    // Works on a copy, so text being typed never reaches the artboard's block. The translated
    // string is replaced only where there is one; a block without a translation stays without.
    VXTextBlock laidOut = *found;
    if (text) {
        laidOut.string = *text;
        if (laidOut.translatedString)
            laidOut.translatedString = *text;
    }
    const VXTextBlock *block = &laidOut;
    const auto frame = TextBlockFrame::measure(artboard, *block);
    if (!frame)
        return std::nullopt;
    const double W = frame->width;
    const double left = frame->left;
    const double top = frame->top;
    const double available = frame->available;
    QRectF drawn = frame->drawn;
    const bool empty = drawn.isNull();
    // Text that draws nothing still needs a place: the full available width at the block's top,
    // with no height.
    if (empty)
        drawn = QRectF(left, top, available, 0);

    // With a frame 1000 wide and a tile 250 wide this is 0.25: a left edge of 100 lands 25 from
    // the tile's left, and 40 pt becomes 10.
    const double toScreen = tileRect.width() / W;
    InlineTextEditorLayout layout;
    layout.textRect = QRectF(tileRect.left() + drawn.left() * toScreen, tileRect.top() + drawn.top() * toScreen,
        drawn.width() * toScreen, drawn.height() * toScreen);
    const double fontSize = std::max(1.0, block->sizePt * toScreen);
    // The height is at least 1.2 font sizes, so an empty block still has a box.
    layout.blockFrame = QRectF(tileRect.left() + left * toScreen, tileRect.top() + top * toScreen, available * toScreen,
        std::max(drawn.height() * toScreen, fontSize * 1.2));
    // Rounded up so that a fraction isn't lost, but never beyond the box.
    layout.textWidth = empty ? 0 : std::min(available * toScreen, std::ceil(drawn.width() * toScreen));
    layout.font = CanvasTextMeasurement::measurementFont(*block, fontSize);
    // Measured as laid out: a point of the font is a view point.
    const QFontMetricsF metrics(layout.font, pointDevice());
    const double natural = metrics.ascent() + metrics.descent() + metrics.leading();
    layout.lineHeightMultiple = block->lineSpacingMultiple;
    // A natural height of 24 with a multiple of 0.8 gives lines of 19.2 and a headroom of 4.8.
    // With 1.5 the lines are 36, the headroom is 0, and a top-anchored first line gets an offset
    // of -12.
    layout.lineHeight = std::max(1.0, natural * block->lineSpacingMultiple);
    layout.headroom = std::max(0.0, natural - layout.lineHeight);
    layout.firstLineOffset = block->usesTopAnchoredLineHeight ? natural - layout.lineHeight : 0;
    layout.wrapWidth = layout.blockFrame.width();
    layout.wrapFrame = layout.blockFrame;
    if (editor) {
        // Qt lays text out at whole pixel sizes: the editor's glyphs are the board's scaled by
        // this, not by the zoom, and its lines wrap in the block's width scaled alike.
        TextMeshDescriptor shown = frame->descriptor;
        shown.sizePt = fontSize;
        // The same text on one line at both sizes gives the real scale of the glyphs. Widths of
        // 1000 and 255 turn an available width of 800 into 204, where a zoom of 0.25 gives 200. If
        // either width is zero, the block's own width stays.
        const double onBoard = TextTextureFactory::oneLineWidth(frame->descriptor);
        const double onScreen = TextTextureFactory::oneLineWidth(shown);
        if (onBoard > 0 && onScreen > 0)
            layout.wrapWidth = available * onScreen / onBoard;
        // Where the block's lines stand: from its left, its right or its middle.
        const double spare = layout.blockFrame.width() - layout.wrapWidth;
        // The spare width may be negative. At -4, trailing text moves its box 4 to the left and
        // centred text 2, so the aligned edge or middle stays in place.
        const double shift = block->horizontalAlignment == VXHorizontalAlignment::leading ? 0
            : block->horizontalAlignment == VXHorizontalAlignment::trailing               ? spare
                                                                                          : spare / 2;
        layout.wrapFrame = QRectF(
            layout.blockFrame.left() + shift, layout.blockFrame.top(), layout.wrapWidth, layout.blockFrame.height());
    }
    layout.frame = editorFrame(layout.wrapFrame, layout.firstLineOffset, layout.headroom);
    return layout;
}

QFont InlineTextEditorLayout::fontOn(const QFont &font, int logicalDpiY)
{
    QFont scaled = font;
    // A 12 pt font becomes 9 pt at 96 dots per inch. The lower bound keeps the size positive, as
    // Qt requires, even for a font set in pixels, whose point size reads -1.
    scaled.setPointSizeF(std::max(font.pointSizeF() * 72.0 / std::max(logicalDpiY, 1), 0.01));
    return scaled;
}

QRectF InlineTextEditorLayout::editorFrame(const QRectF &textFrame, double firstLineOffset, double headroom)
{
    // A text frame of 100 × 50 with headroom 5 gives 108 × 76. With a first line offset of 5 the
    // top lies 4 above the text frame, because the offset and the headroom cancel out.
    const double width = std::max(textFrame.width() + 2 * inset, 40.0);
    const double height = std::max(textFrame.height() + 16, 30.0) + 2 * headroom;
    return QRectF(
        textFrame.center().x() - width / 2, textFrame.top() + firstLineOffset - inset - headroom, width, height);
}
