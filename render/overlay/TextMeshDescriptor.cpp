/*
 * Compares and hashes text layer descriptors so that they can serve as keys. Equality and hash
 * read the same fields, with colours through the same key bits, so equal descriptors get equal
 * hashes. A new field has to go into both functions: missing from equality, two different texts
 * would be taken for the same picture.
 */
#include "render/overlay/TextMeshDescriptor.h"

#include <QHashFunctions>

bool operator==(const TextStrokeSpec &a, const TextStrokeSpec &b)
{
    return a.color.hexKeyBits() == b.color.hexKeyBits() && a.width == b.width;
}

bool operator==(const TextShadowSpec &a, const TextShadowSpec &b)
{
    return a.color.hexKeyBits() == b.color.hexKeyBits() && a.radius == b.radius && a.x == b.x && a.y == b.y;
}

size_t qHash(const TextStrokeSpec &stroke, size_t seed)
{
    return qHashMulti(seed, stroke.color.hexKeyBits(), stroke.width);
}

size_t qHash(const TextShadowSpec &shadow, size_t seed)
{
    return qHashMulti(seed, shadow.color.hexKeyBits(), shadow.radius, shadow.x, shadow.y);
}

bool operator==(const TextMeshDescriptor &a, const TextMeshDescriptor &b)
{
    // The canvas size is compared by width and height because QSizeF's own equality is fuzzy: it
    // could call two sizes equal whose hashes differ.
    return a.string == b.string && a.fontFamily == b.fontFamily && a.weight == b.weight && a.isItalic == b.isItalic
        && a.isUnderlined == b.isUnderlined && a.areLigaturesEnabled == b.areLigaturesEnabled && a.sizePt == b.sizePt
        && a.color.hexKeyBits() == b.color.hexKeyBits() && a.canvasSizePx.width() == b.canvasSizePx.width()
        && a.canvasSizePx.height() == b.canvasSizePx.height() && a.cgScale == b.cgScale && a.paddingTop == b.paddingTop
        && a.paddingLeft == b.paddingLeft && a.paddingRight == b.paddingRight
        && a.horizontalAlignment == b.horizontalAlignment && a.index == b.index
        && a.backgroundStyle == b.backgroundStyle && a.groupOpacity == b.groupOpacity && a.textStrokes == b.textStrokes
        && a.textShadows == b.textShadows && a.lineSpacingMultiple == b.lineSpacingMultiple
        && a.usesTopAnchoredLineHeight == b.usesTopAnchoredLineHeight && a.scaleToSingleLine == b.scaleToSingleLine
        && a.isSelected == b.isSelected;
}

size_t qHash(const TextMeshDescriptor &d, size_t seed)
{
    seed = qHashMulti(seed, d.string, d.fontFamily, int(d.weight), d.isItalic, d.isUnderlined, d.areLigaturesEnabled,
        d.sizePt, d.color.hexKeyBits(), d.canvasSizePx.width(), d.canvasSizePx.height(), d.cgScale);
    seed = qHashMulti(seed, d.paddingTop, d.paddingLeft, d.paddingRight, toString(d.horizontalAlignment), d.index);
    // The 1 or 0 in front records whether there is a plate at all.
    seed = d.backgroundStyle ? qHashMulti(seed, 1, *d.backgroundStyle) : qHashMulti(seed, 0);
    // The counts are hashed too, so the end of the strokes and the start of the shadows are part
    // of the key.
    seed = qHashMulti(seed, d.groupOpacity, d.textStrokes.size());
    // Each hash seeds the next, so the order of strokes matters, as it does in equality and in
    // drawing.
    for (const auto &stroke : d.textStrokes)
        seed = qHash(stroke, seed);
    seed = qHashMulti(seed, d.textShadows.size());
    for (const auto &shadow : d.textShadows)
        seed = qHash(shadow, seed);
    return qHashMulti(seed, d.lineSpacingMultiple, d.usesTopAnchoredLineHeight, d.scaleToSingleLine, d.isSelected);
}
