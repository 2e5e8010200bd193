/*
 * Captures the look and position of a text block as a value that can be merged, scaled and written
 * back. The fields fall into two sets: the five padding fields form the position, and the rest the
 * style, so a style can be copied without moving the target's text. Snapshots are written either
 * straight into a block or field by field through updateTextBlock on an artboard. A new field has
 * to be added to the capture, the full apply, the merge and one of the two artboard functions, or
 * it is silently dropped there.
 */
#include "canvas/undo/TextBlockStyleSnapshot.h"

#include "canvas/undo/TextStyleEdits.h"

#include <algorithm>
#include <tuple>

// The values are matched by position, so their order must follow the struct's. Swapped neighbours
// of one type, such as isItalic and isUnderlined, would still compile and mix up the two.
TextBlockStyleSnapshot TextBlockStyleSnapshot::of(const VXTextBlock &block)
{
    return { block.fontFamily, block.weight, block.sizePt, block.isItalic, block.isUnderlined,
        block.areLigaturesEnabled, block.horizontalAlignment, block.color, block.textStrokes, block.textShadows,
        block.alignment, block.paddingTop, block.paddingSides, block.lineSpacingMultiple,
        block.usesTopAnchoredLineHeight, block.sidePaddingMode, block.paddingLeft, block.paddingRight,
        block.scaleToSingleLine, block.textBackground };
}

// Writes style and position alike; the block's id, role, index and text are not touched.
void TextBlockStyleSnapshot::applyTo(VXTextBlock &block) const
{
    block.fontFamily = fontFamily;
    block.weight = weight;
    block.sizePt = sizePt;
    block.isItalic = isItalic;
    block.isUnderlined = isUnderlined;
    block.areLigaturesEnabled = areLigaturesEnabled;
    block.horizontalAlignment = horizontalAlignment;
    block.color = color;
    block.textStrokes = textStrokes;
    block.textShadows = textShadows;
    block.alignment = alignment;
    block.lineSpacingMultiple = lineSpacingMultiple;
    block.usesTopAnchoredLineHeight = usesTopAnchoredLineHeight;
    block.scaleToSingleLine = scaleToSingleLine;
    block.textBackground = textBackground;
    block.paddingTop = paddingTop;
    block.sidePaddingMode = sidePaddingMode;
    block.paddingLeft = paddingLeft;
    block.paddingRight = paddingRight;
    block.paddingSides = paddingSides;
}

void TextBlockStyleSnapshot::applyStyleTo(VXTextBlock &block) const
{
    // std::tuple copies the values here. A std::tie would hold references, which applyTo
    // overwrites, and there would be nothing to restore.
    const auto position = std::tuple { block.paddingTop, block.paddingSides, block.sidePaddingMode, block.paddingLeft,
        block.paddingRight };
    applyTo(block);
    std::tie(block.paddingTop, block.paddingSides, block.sidePaddingMode, block.paddingLeft, block.paddingRight)
        = position;
}

// Lays the edit between two snapshots over this one. If size goes from 20 to 24 and this one has
// 30, the result is 24; a colour equal in both leaves this one's colour. Fields are taken whole,
// so one changed stroke replaces the entire stroke list.
TextBlockStyleSnapshot TextBlockStyleSnapshot::withChanges(
    const TextBlockStyleSnapshot &from, const TextBlockStyleSnapshot &to) const
{
    TextBlockStyleSnapshot result = *this;
    const auto take = [&](auto field) {
        if (!(from.*field == to.*field))
            result.*field = to.*field;
    };
    using S = TextBlockStyleSnapshot;
    take(&S::fontFamily);
    take(&S::weight);
    take(&S::sizePt);
    take(&S::isItalic);
    take(&S::isUnderlined);
    take(&S::areLigaturesEnabled);
    take(&S::horizontalAlignment);
    take(&S::color);
    take(&S::textStrokes);
    take(&S::textShadows);
    take(&S::alignment);
    take(&S::paddingTop);
    take(&S::paddingSides);
    take(&S::lineSpacingMultiple);
    take(&S::usesTopAnchoredLineHeight);
    take(&S::sidePaddingMode);
    take(&S::paddingLeft);
    take(&S::paddingRight);
    take(&S::scaleToSingleLine);
    take(&S::textBackground);
    return result;
}

// Scales the lengths that belong to the style. At 0.5 a size of 80 becomes 40 and a background
// hPadding of 16 becomes 8. The line spacing multiple is relative and stays, as do the five
// position fields.
TextBlockStyleSnapshot TextBlockStyleSnapshot::scaled(double factor) const
{
    if (factor == 1)
        return *this;
    TextBlockStyleSnapshot copy = *this;
    copy.sizePt *= factor;
    copy.textStrokes = scaledStrokes(std::move(copy.textStrokes), factor);
    copy.textShadows = scaledShadows(std::move(copy.textShadows), factor);
    if (copy.textBackground) {
        copy.textBackground->hPadding *= factor;
        copy.textBackground->vPadding *= factor;
        copy.textBackground->cornerRadius *= factor;
    }
    return copy;
}

// Takes the list by value, so a caller can move its own in and get the same storage back. Only the
// width changes; an empty list comes back empty.
std::vector<VXTextStroke> scaledStrokes(std::vector<VXTextStroke> strokes, double factor)
{
    for (VXTextStroke &stroke : strokes)
        stroke.width *= factor;
    return strokes;
}

std::vector<VXTextShadow> scaledShadows(std::vector<VXTextShadow> shadows, double factor)
{
    for (VXTextShadow &shadow : shadows) {
        // Blur and offsets scale together, which keeps the shadow's shape and direction relative
        // to the text.
        shadow.radius *= factor;
        shadow.x *= factor;
        shadow.y *= factor;
    }
    return shadows;
}

// Writes the style fields at the size given, without scaling, and leaves the five position fields
// alone.
void applyTextBlockStyle(VXArtboard &artboard, const TextBlockStyleSnapshot &style, const QUuid &blockID)
{
    // The caller's reference may point into the block being updated, so the id is copied before
    // the first write.
    const QUuid id = blockID;
    updateTextBlock(artboard, id, &VXTextBlock::fontFamily, style.fontFamily);
    updateTextBlock(artboard, id, &VXTextBlock::weight, style.weight);
    updateTextBlock(artboard, id, &VXTextBlock::sizePt, style.sizePt);
    updateTextBlock(artboard, id, &VXTextBlock::isItalic, style.isItalic);
    updateTextBlock(artboard, id, &VXTextBlock::isUnderlined, style.isUnderlined);
    updateTextBlock(artboard, id, &VXTextBlock::areLigaturesEnabled, style.areLigaturesEnabled);
    updateTextBlock(artboard, id, &VXTextBlock::horizontalAlignment, style.horizontalAlignment);
    updateTextBlock(artboard, id, &VXTextBlock::color, style.color);
    updateTextBlock(artboard, id, &VXTextBlock::textStrokes, style.textStrokes);
    updateTextBlock(artboard, id, &VXTextBlock::textShadows, style.textShadows);
    updateTextBlock(artboard, id, &VXTextBlock::alignment, style.alignment);
    updateTextBlock(artboard, id, &VXTextBlock::lineSpacingMultiple, style.lineSpacingMultiple);
    updateTextBlock(artboard, id, &VXTextBlock::usesTopAnchoredLineHeight, style.usesTopAnchoredLineHeight);
    updateTextBlock(artboard, id, &VXTextBlock::scaleToSingleLine, style.scaleToSingleLine);
    updateTextBlock(artboard, id, &VXTextBlock::textBackground, style.textBackground);
}

void applyTextBlockPosition(VXArtboard &artboard, const TextBlockStyleSnapshot &style, const QUuid &blockID)
{
    const QUuid id = blockID;
    updateTextBlock(artboard, id, &VXTextBlock::paddingTop, style.paddingTop);
    updateTextBlock(artboard, id, &VXTextBlock::sidePaddingMode, style.sidePaddingMode);
    updateTextBlock(artboard, id, &VXTextBlock::paddingLeft, style.paddingLeft);
    updateTextBlock(artboard, id, &VXTextBlock::paddingRight, style.paddingRight);
    // The stored paddingSides is not used: it is derived from the larger side, held between 0 and
    // 40. Left 12 and right 55 give 40; left -5 and right -8 give 0. applyTo, by contrast, copies
    // the stored value.
    updateTextBlock(artboard, id, &VXTextBlock::paddingSides,
        std::max(std::min(std::max(style.paddingLeft, style.paddingRight), 40.0), 0.0));
}

// Scales the style by the ratio between the two artboards before writing it, so the sizes fit the
// target. A target without the block is left untouched, and no ratio is computed.
void applyTextBlockStyle(
    VXArtboard &target, const TextBlockStyleSnapshot &style, const VXArtboard &source, const QUuid &blockID)
{
    if (std::ranges::find(target.textBlocks(), blockID, &VXTextBlock::id) == target.textBlocks().end())
        return;
    applyTextBlockStyle(target, style.scaled(TextStyleEdits::pairedGroupScaleRatio(source, target)), blockID);
}
