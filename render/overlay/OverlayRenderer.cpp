/*
 * Turns a board's text and image blocks into the key that asks for one overlay picture. The canvas
 * size and scale are worked out first, from the texture, its side spans and the size in metres,
 * and then copied into each descriptor. Nothing is drawn or sorted here: the descriptors keep the
 * order of the blocks and carry their index, by which the drawing orders them later.
 */
#include "render/overlay/OverlayRenderer.h"

#include "model/core/SceneUnits.h"
#include "model/core/VXImageBlock.h"
#include "model/core/VXTextBlock.h"
#include "render/overlay/MultiOverlayKey.h"

#include <algorithm>

MultiOverlayKey OverlayRenderer::overlayKey(const std::vector<VXTextBlock> &textBlocks,
    const std::vector<VXImageBlock> &imageBlocks, QSize textureSize, int spanLeftPx, int spanRightPx, Float2 sizeMeters)
{
    // A span under 1 counts as none, so a negative one cannot widen the canvas: a texture 1000
    // wide with spans 100 and -5 gives a width of 900. Spans that use up the whole texture still
    // leave a width of 1.
    const int spans = (spanLeftPx < 1 ? 0 : spanLeftPx) + (spanRightPx < 1 ? 0 : spanRightPx);
    const double width = std::max(textureSize.width() - spans, 1);
    const double height = textureSize.height();
    MultiOverlayKey key;
    key.canvasSizePx = QSizeF(width, height);
    // Without a positive width in metres there is nothing to divide by, and the scale falls back
    // to 1.
    key.cgScale = sizeMeters.x > 0 ? width / double(sizeMeters.x) / kPixelsPerSceneUnit : 1;
    key.interactive = false;
    for (const VXTextBlock &block : textBlocks) {
        TextMeshDescriptor d;
        d.string = block.shownText();
        d.fontFamily = block.fontFamily;
        d.weight = block.weight;
        d.isItalic = block.isItalic;
        d.isUnderlined = block.isUnderlined;
        d.areLigaturesEnabled = block.areLigaturesEnabled;
        d.sizePt = block.sizePt;
        d.color = block.color;
        d.canvasSizePx = key.canvasSizePx;
        d.cgScale = key.cgScale;
        d.paddingTop = block.paddingTop;
        d.paddingLeft = block.leftInset();
        d.paddingRight = block.rightInset();
        d.horizontalAlignment = block.horizontalAlignment;
        d.index = block.index;
        if (block.textBackground) {
            const VXTextBackground &background = *block.textBackground;
            d.backgroundStyle = TextBackgroundStyle::roundedRect(
                background.color, background.hPadding, background.vPadding, background.cornerRadius);
        }
        d.groupOpacity = 1.0;
        for (const VXTextStroke &stroke : block.textStrokes)
            d.textStrokes.push_back({ stroke.color, stroke.width });
        for (const VXTextShadow &shadow : block.textShadows)
            d.textShadows.push_back({ shadow.color, shadow.radius, shadow.x, shadow.y });
        d.lineSpacingMultiple = block.lineSpacingMultiple;
        d.usesTopAnchoredLineHeight = block.usesTopAnchoredLineHeight;
        d.scaleToSingleLine = block.scaleToSingleLine;
        d.isSelected = false;
        key.textDescriptors.push_back(std::move(d));
    }
    for (const VXImageBlock &block : imageBlocks) {
        ImageOverlayDescriptor d;
        d.id = block.id;
        d.source = ImageSourceSignature::fromImageBlock(block);
        d.xPct = block.xPct;
        d.yPct = block.yPct;
        // A percentage of the canvas width: 200 draws the picture twice as wide as the canvas.
        d.scalePct = std::clamp(block.scalePct, 0.1, 200.0);
        d.opacity = std::clamp(block.opacity, 0.0, 100.0);
        d.rotationDeg = std::clamp(block.rotationDeg, 0.0, 360.0);
        d.index = block.index;
        d.canvasSizePx = key.canvasSizePx;
        d.cgScale = key.cgScale;
        d.isSelected = false;
        key.imageDescriptors.push_back(std::move(d));
    }
    return key;
}
