#include "canvas/input/InlineTextEditorLayout.h"

#include "canvas/input/CanvasTextMeasurement.h"
#include "model/core/VXArtboard.h"
#include "render/MultiOverlayKey.h"
#include "render/OverlayRenderer.h"
#include "render/TextTextureFactory.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {

// A device of 72 dots per inch, on which a point of a font is one layout unit.
QPaintDevice *pointDevice()
{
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
    const auto &blocks = artboard.textBlocks();
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == blockID; });
    if (found == blocks.end() || tileRect.isEmpty())
        return std::nullopt;
    VXTextBlock laidOut = *found;
    if (text) {
        laidOut.string = *text;
        if (laidOut.translatedString)
            laidOut.translatedString = *text;
    }
    const VXTextBlock *block = &laidOut;
    const Float2 size = artboard.size();
    const QSize pixels(std::max(1, int(std::lround(size.x * 800))), std::max(1, int(std::lround(size.y * 800))));
    // The block laid out as the compositor lays it out, in its drawing space.
    const MultiOverlayKey key = OverlayRenderer::overlayKey({ *block }, {}, pixels, 0, 0, size);
    if (key.textDescriptors.empty())
        return std::nullopt;
    const TextMeshDescriptor &d = key.textDescriptors.front();
    const double scale = 2 * key.cgScale;
    const double W = std::floor(key.canvasSizePx.width() / scale);
    const double H = std::floor(key.canvasSizePx.height() / scale);
    if (W <= 0 || H <= 0)
        return std::nullopt;
    const double left = d.paddingLeft / 100 * W;
    const double top = d.paddingTop / 100 * H;
    const double available = std::max(W - left - d.paddingRight / 100 * W, 1.0);
    // Measured, not drawn: a key lays the block out again, and drawing it at this size costs
    // many times the layout.
    QRectF drawn = TextTextureFactory::measureText(d, left, top, available);
    const bool empty = drawn.isNull();
    if (empty)
        drawn = QRectF(left, top, available, 0);

    const double toScreen = tileRect.width() / W;
    InlineTextEditorLayout layout;
    layout.textRect = QRectF(tileRect.left() + drawn.left() * toScreen, tileRect.top() + drawn.top() * toScreen,
        drawn.width() * toScreen, drawn.height() * toScreen);
    const double fontSize = std::max(1.0, block->sizePt * toScreen);
    layout.blockFrame = QRectF(tileRect.left() + left * toScreen, tileRect.top() + top * toScreen, available * toScreen,
        std::max(drawn.height() * toScreen, fontSize * 1.2));
    layout.textWidth = empty ? 0 : std::min(available * toScreen, std::ceil(drawn.width() * toScreen));
    layout.font = CanvasTextMeasurement::measurementFont(*block, fontSize);
    // Measured as laid out: a point of the font is a view point.
    const QFontMetricsF metrics(layout.font, pointDevice());
    const double natural = metrics.ascent() + metrics.descent() + metrics.leading();
    layout.lineHeightMultiple = block->lineSpacingMultiple;
    layout.lineHeight = std::max(1.0, natural * block->lineSpacingMultiple);
    layout.headroom = std::max(0.0, natural - layout.lineHeight);
    layout.firstLineOffset = block->usesTopAnchoredLineHeight ? natural - layout.lineHeight : 0;
    // The full-width frame, so that the editor's alignment places the text where the block has it.
    layout.frame = editorFrame(layout.blockFrame, layout.firstLineOffset, layout.headroom);
    return layout;
}

QFont InlineTextEditorLayout::fontOn(const QFont &font, int logicalDpiY)
{
    QFont scaled = font;
    scaled.setPointSizeF(std::max(font.pointSizeF() * 72.0 / std::max(logicalDpiY, 1), 0.01));
    return scaled;
}

QRectF InlineTextEditorLayout::editorFrame(const QRectF &textFrame, double firstLineOffset, double headroom)
{
    const double width = std::max(textFrame.width() + 2 * inset, 40.0);
    const double height = std::max(textFrame.height() + 16, 30.0) + 2 * headroom;
    return QRectF(
        textFrame.center().x() - width / 2, textFrame.top() + firstLineOffset - inset - headroom, width, height);
}
