/*
 * Resolves a text block's font through TextTextureFactory: first the family, then the font with
 * its weight, italic and size.
 */
#include "canvas/input/CanvasTextMeasurement.h"

#include "model/core/VXTextBlock.h"
#include "render/overlay/TextTextureFactory.h"

QString CanvasTextMeasurement::resolvedFontName(const VXTextBlock &block)
{
    return TextTextureFactory::effectiveFamily(block.fontFamily);
}

QFont CanvasTextMeasurement::measurementFont(const VXTextBlock &block, double size)
{
    return TextTextureFactory::resolveFont(resolvedFontName(block), block.weight, block.isItalic, size);
}
