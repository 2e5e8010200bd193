#include "canvas/undo/TextBlockStyleSnapshot.h"

#include <tuple>

TextBlockStyleSnapshot TextBlockStyleSnapshot::of(const VXTextBlock &block)
{
    return { block.fontFamily, block.weight, block.sizePt, block.isItalic, block.isUnderlined,
        block.areLigaturesEnabled, block.horizontalAlignment, block.color, block.textStrokes, block.textShadows,
        block.alignment, block.paddingTop, block.paddingSides, block.lineSpacingMultiple,
        block.usesTopAnchoredLineHeight, block.sidePaddingMode, block.paddingLeft, block.paddingRight,
        block.scaleToSingleLine, block.textBackground };
}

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
    const auto position = std::tuple { block.paddingTop, block.paddingSides, block.sidePaddingMode, block.paddingLeft,
        block.paddingRight };
    applyTo(block);
    std::tie(block.paddingTop, block.paddingSides, block.sidePaddingMode, block.paddingLeft, block.paddingRight)
        = position;
}

TextBlockStyleSnapshot TextBlockStyleSnapshot::scaled(double factor) const
{
    if (factor == 1)
        return *this;
    TextBlockStyleSnapshot copy = *this;
    copy.sizePt *= factor;
    copy.paddingTop *= factor;
    copy.paddingSides *= factor;
    copy.paddingLeft *= factor;
    copy.paddingRight *= factor;
    for (VXTextStroke &stroke : copy.textStrokes)
        stroke.width *= factor;
    for (VXTextShadow &shadow : copy.textShadows) {
        shadow.radius *= factor;
        shadow.x *= factor;
        shadow.y *= factor;
    }
    if (copy.textBackground) {
        copy.textBackground->hPadding *= factor;
        copy.textBackground->vPadding *= factor;
        copy.textBackground->cornerRadius *= factor;
    }
    return copy;
}
