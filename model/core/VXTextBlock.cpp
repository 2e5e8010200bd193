/*
 * Defines equality and hashing for text blocks and their strokes, shadows and backgrounds, and
 * builds a default block. Inside a block, colours are compared by hexKeyBits rather than by their
 * components, and the block's hash feeds the same key. The two must change together: a field or
 * colour form that is hashed but not compared would let equal blocks land in different hash
 * buckets.
 */
#include "model/core/VXTextBlock.h"

#include <QHashFunctions>

namespace {

// -0.0 and 0.0 compare equal, so they must hash alike.
size_t hashTextNumber(double value, size_t seed)
{
    return qHash(value == 0 ? 0.0 : value, seed);
}

size_t hashComponents(const Color &c, size_t seed)
{
    for (const double v : { c.r, c.g, c.b, c.a })
        seed = hashTextNumber(v, seed);
    return seed;
}

template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    // An absent translation feeds only false, while a present but empty one feeds true and then
    // the empty string's hash.
    seed = qHash(value.has_value(), seed);
    return value ? qHash(*value, seed) : seed;
}

bool sameStrokesByText(const std::vector<VXTextStroke> &a, const std::vector<VXTextStroke> &b)
{
    // With both end iterators given, std::equal is false for lists of different length; order
    // counts as well.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        return x.color.hexKeyBits() == y.color.hexKeyBits() && x.width == y.width;
    });
}

bool sameShadowsByText(const std::vector<VXTextShadow> &a, const std::vector<VXTextShadow> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto &x, const auto &y) {
        // The numbers are compared exactly, without a tolerance; only the colour goes by its key.
        return x.color.hexKeyBits() == y.color.hexKeyBits() && x.radius == y.radius && x.x == y.x && x.y == y.y;
    });
}

} // namespace

bool operator==(const VXTextBackground &a, const VXTextBackground &b)
{
    // Colours with the same key make equal backgrounds even if their components differ slightly.
    return a.color.hexKeyBits() == b.color.hexKeyBits() && a.hPadding == b.hPadding && a.vPadding == b.vPadding
        && a.cornerRadius == b.cornerRadius;
}

size_t qHash(const VXTextStroke &stroke, size_t seed)
{
    // A stroke hashed alone feeds its colour components, but a block's hash feeds the key instead,
    // so the two are not interchangeable.
    return hashTextNumber(stroke.width, hashComponents(stroke.color, seed));
}

size_t qHash(const VXTextShadow &shadow, size_t seed)
{
    seed = hashComponents(shadow.color, seed);
    // The order is part of the hash: an offset of x 1, y 2 is fed differently from x 2, y 1.
    for (const double v : { shadow.radius, shadow.x, shadow.y })
        seed = hashTextNumber(v, seed);
    return seed;
}

size_t qHash(const VXTextBackground &background, size_t seed)
{
    // Takes the key because operator== does; feeding the components could give two equal
    // backgrounds different hashes.
    seed = qHash(background.color.hexKeyBits(), seed);
    for (const double v : { background.hPadding, background.vPadding, background.cornerRadius })
        seed = hashTextNumber(v, seed);
    return seed;
}

VXTextBlock VXTextBlock::makeDefault(QString role, qint64 index, QString string)
{
    // Fields not set below keep their member defaults.
    VXTextBlock block;
    block.role = std::move(role);
    block.index = index;
    block.string = std::move(string);
    return block;
}

bool operator==(const VXTextBlock &a, const VXTextBlock &b)
{
    // The id and index count too, so two blocks with identical text and styling but different ids
    // are unequal.
    return a.id == b.id && a.role == b.role && a.index == b.index && a.string == b.string
        && a.translatedString == b.translatedString && a.translationPhrase == b.translationPhrase
        && a.fontFamily == b.fontFamily && a.weight == b.weight && a.isItalic == b.isItalic
        && a.isUnderlined == b.isUnderlined && a.areLigaturesEnabled == b.areLigaturesEnabled && a.sizePt == b.sizePt
        && a.color.hexKeyBits() == b.color.hexKeyBits() && a.alignment == b.alignment && a.paddingTop == b.paddingTop
        && a.paddingSides == b.paddingSides && a.sidePaddingMode == b.sidePaddingMode && a.paddingLeft == b.paddingLeft
        && a.paddingRight == b.paddingRight && a.horizontalAlignment == b.horizontalAlignment
        && a.lineSpacingMultiple == b.lineSpacingMultiple && a.usesTopAnchoredLineHeight == b.usesTopAnchoredLineHeight
        && sameStrokesByText(a.textStrokes, b.textStrokes) && sameShadowsByText(a.textShadows, b.textShadows)
        && a.textBackground == b.textBackground && a.scaleToSingleLine == b.scaleToSingleLine
        && a.doNotTranslate == b.doNotTranslate;
}

size_t qHash(const VXTextBlock &block, size_t seed)
{
    // Every field that operator== compares is fed once, in a fixed order that need not match the
    // comparison's.
    seed = qHashMulti(seed, block.id, block.role, block.index, block.string);
    seed = hashOptional(block.translatedString, seed);
    seed = hashOptional(block.translationPhrase, seed);
    seed = qHashMulti(
        seed, block.fontFamily, block.weight, block.isItalic, block.isUnderlined, block.areLigaturesEnabled);
    seed = hashTextNumber(block.sizePt, seed);
    seed = qHashMulti(seed, block.color.hexKeyBits(), block.alignment);
    seed = hashTextNumber(block.paddingTop, seed);
    seed = hashTextNumber(block.paddingSides, seed);
    seed = qHash(block.sidePaddingMode, seed);
    seed = hashTextNumber(block.paddingLeft, seed);
    seed = hashTextNumber(block.paddingRight, seed);
    seed = qHash(block.horizontalAlignment, seed);
    seed = hashTextNumber(block.lineSpacingMultiple, seed);
    seed = qHash(block.usesTopAnchoredLineHeight, seed);
    // Inside a block, stroke and shadow colours count by their text form.
    seed = qHash(qsizetype(block.textStrokes.size()), seed);
    // Calling qHash(stroke) here would bring in the colour components, and blocks that compare
    // equal could then hash apart.
    for (const auto &stroke : block.textStrokes)
        seed = hashTextNumber(stroke.width, qHash(stroke.color.hexKeyBits(), seed));
    // The counts mark where each list ends: two strokes and one shadow feed 2, two pairs of key
    // and width, 1, then one key and three numbers.
    seed = qHash(qsizetype(block.textShadows.size()), seed);
    for (const auto &shadow : block.textShadows) {
        seed = qHash(shadow.color.hexKeyBits(), seed);
        for (const double v : { shadow.radius, shadow.x, shadow.y })
            seed = hashTextNumber(v, seed);
    }
    // Uses the background's own qHash, which already goes by the colour key and so agrees with the
    // block's equality.
    seed = hashOptional(block.textBackground, seed);
    return qHashMulti(seed, block.scaleToSingleLine, block.doNotTranslate);
}
