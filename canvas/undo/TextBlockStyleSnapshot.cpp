#include "canvas/undo/TextBlockStyleSnapshot.h"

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
