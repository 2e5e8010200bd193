/*
 * Checks how text blocks, image blocks and shape recipes behave as values: their defaults, what
 * counts as equal, and what is derived from their fields. Most cases copy one block, change a
 * single field and compare the two, so that any difference comes from that field. Where two values
 * are equal their hashes must agree as well, or hashed containers would treat them as different.
 * Image blocks add a rule of their own: a shape recipe counts only while the block still shows the
 * picture baked from it.
 */
#include "model/core/VXImageBlock.h"
#include "model/core/VXTextBlock.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Two colours whose components differ only below the 8-bit rounding.
const Color kRed = Color::rgba(1, 0, 0, 1);
// 0.999 x 255 = 254.7 rounds to 255 and 0.001 x 255 = 0.3 rounds to 0, so both colours have the
// same text form.
const Color kNearlyRed = Color::rgba(0.999, 0.001, 0, 1);

// The reference and the shape are not checked against each other, so mismatched pairs can be built
// on purpose.
VXImageBlock imageBlock(ImageRef ref, std::optional<VXShapeRecipe> shape = std::nullopt)
{
    VXImageBlock b;
    b.ref = std::move(ref);
    b.shape = std::move(shape);
    return b;
}

// Two calls give two different ids, so comparisons start from copies of one block rather than from
// separate calls.
VXTextBlock block()
{
    return VXTextBlock::makeDefault("Title", 0, "Hello");
}

} // namespace

TEST(TextBlock, DefaultTextBlockValues)
{
    const auto b = block();
    EXPECT_FALSE(b.id.isNull());
    EXPECT_EQ(b.fontFamily, "System Default");
    EXPECT_EQ(b.weight, FontWeight::regular);
    EXPECT_TRUE(b.areLigaturesEnabled);
    EXPECT_EQ(b.sizePt, 48);
    EXPECT_EQ(b.color.hexKey(), "#777777FF");
    EXPECT_EQ(b.alignment, TextAlignment::center);
    EXPECT_EQ(b.paddingTop, 50);
    EXPECT_EQ(b.sidePaddingMode, VXSidePaddingMode::individual);
    EXPECT_EQ(b.horizontalAlignment, VXHorizontalAlignment::center);
    EXPECT_EQ(b.lineSpacingMultiple, 1);
    EXPECT_FALSE(b.textBackground.has_value());
    // Equal arguments still give each block an identity of its own.
    EXPECT_NE(block().id, b.id);
}

TEST(TextBlock, ShownTextTranslationSourceAndInsets)
{
    auto b = block();
    EXPECT_EQ(b.shownText(), "Hello");
    b.translatedString = "Hallo";
    // A translation replaces the string on show, while the string itself is kept.
    EXPECT_EQ(b.shownText(), "Hallo");
    // The phrase affects only what is handed to translation; the shown text does not depend on it.
    b.translationPhrase = "Hello!";
    EXPECT_EQ(b.translationSource(), "Hello!");

    b.sidePaddingMode = VXSidePaddingMode::uniform;
    b.paddingSides = 10;
    // Set while the mode is uniform, these two are stored but have no effect: both insets come
    // from paddingSides. They take over once the mode is individual.
    b.paddingLeft = 2;
    b.paddingRight = 30;
    EXPECT_EQ(b.leftInset(), 10);
    EXPECT_EQ(b.rightInset(), 10);
    b.sidePaddingMode = VXSidePaddingMode::individual;
    EXPECT_EQ(b.leftInset(), 2);
    EXPECT_EQ(b.rightInset(), 30);
}

// The same colour pair is equal or not depending on where it is compared. Inside a whole block,
// colours go by their rounded text; a stroke or shadow on its own goes by exact components.
TEST(TextBlock, ColoursCompareByTextInsideBlocksButByComponentsAlone)
{
    auto a = block();
    a.color = kRed;
    a.textStrokes = { { kRed, 2 } };
    a.textShadows = { { kRed, 1, 2, 3 } };
    a.textBackground = VXTextBackground { kRed, 1, 1, 4 };
    auto b = a;
    b.color = kNearlyRed;
    b.textStrokes = { { kNearlyRed, 2 } };
    b.textShadows = { { kNearlyRed, 1, 2, 3 } };
    b.textBackground = VXTextBackground { kNearlyRed, 1, 1, 4 };
    EXPECT_EQ(a, b);
    // A hash built from exact components would differ here, although the blocks are equal.
    EXPECT_EQ(qHash(a), qHash(b));

    EXPECT_NE(a.textStrokes[0], b.textStrokes[0]);
    EXPECT_NE(a.textShadows[0], b.textShadows[0]);
    // The background is the exception among the parts: even on its own it compares colours by
    // text.
    EXPECT_EQ(*a.textBackground, *b.textBackground);
    EXPECT_EQ(qHash(*a.textBackground), qHash(*b.textBackground));
}

TEST(TextBlock, DifferencesThatMatter)
{
    const auto base = block();
    auto reordered = base;
    reordered.textStrokes = { { kRed, 1 }, { Color::black(), 2 } };
    auto other = reordered;
    // Same strokes, other order: the order is part of the value.
    std::swap(other.textStrokes[0], other.textStrokes[1]);
    EXPECT_NE(reordered, other);

    auto withBackground = base;
    // A fully clear background of zero size would draw nothing, yet having one is not the same as
    // having none.
    withBackground.textBackground = VXTextBackground { Color::clear(), 0, 0, 0 };
    EXPECT_NE(base, withBackground);

    auto translated = base;
    translated.translatedString = QString();
    EXPECT_NE(base, translated); // present but empty differs from absent

    auto nan = base;
    nan.sizePt = std::numeric_limits<double>::quiet_NaN();
    // A block holding NaN is not even equal to itself, so a comparison can never report it as
    // unchanged.
    EXPECT_NE(nan, nan);

    // Lambdas without captures convert to plain function pointers, which lets them share one list.
    // Each edit starts from a new copy, so no change can hide behind an earlier one.
    for (auto change : std::initializer_list<void (*)(VXTextBlock &)> {
             [](VXTextBlock &b) { b.weight = FontWeight::bold; },
             [](VXTextBlock &b) { b.alignment = TextAlignment::leading; },
             [](VXTextBlock &b) { b.usesTopAnchoredLineHeight = true; },
             [](VXTextBlock &b) { b.doNotTranslate = true; },
             [](VXTextBlock &b) { b.paddingRight = 6; },
         }) {
        auto changed = base;
        change(changed);
        EXPECT_NE(base, changed);
    }
}

// 0.0 and -0.0 are equal but differ in their sign bit, so hashing the raw bits would give equal
// blocks different hashes.
TEST(TextBlock, NegativeZeroEqualsZeroAndHashesAlike)
{
    auto a = block();
    a.paddingTop = 0.0;
    a.textShadows = { { kRed, 0.0, 0.0, 0.0 } };
    auto b = a;
    b.paddingTop = -0.0;
    b.textShadows = { { kRed, -0.0, -0.0, -0.0 } };
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a.textShadows[0]), qHash(b.textShadows[0]));
}

TEST(TextPlacementEnums, StringForms)
{
    EXPECT_EQ(horizontalAlignmentFromString(u"center"), VXHorizontalAlignment::center);
    // Parsing is case-sensitive, and "left" is no synonym for a known name; both give no value
    // rather than a default.
    EXPECT_EQ(horizontalAlignmentFromString(u"Center"), std::nullopt);
    EXPECT_EQ(horizontalAlignmentFromString(u"left"), std::nullopt);
    EXPECT_EQ(identity(VXHorizontalAlignment::trailing), "trailing");
    EXPECT_EQ(allSidePaddingModes[0], VXSidePaddingMode::uniform);
    EXPECT_EQ(allSidePaddingModes[1], VXSidePaddingMode::individual);
    EXPECT_EQ(sidePaddingModeFromString(u"individual"), VXSidePaddingMode::individual);
    // The enum hashes as its string form does, so the two hashes can stand in for each other.
    EXPECT_EQ(qHash(VXSidePaddingMode::uniform), qHash(QStringLiteral("uniform")));
}

namespace {
// Gives a complete, recognised recipe, so that each test can spoil exactly one part of it. The
// name decides whether the recipe matches a picture.
VXShapeRecipe rectangleBakedAs(const QString &name)
{
    VXShapeRecipe recipe;
    recipe.kindRaw = "rectangle";
    recipe.fill = VXShapeColor { 1, 209 / 255.0, 73 / 255.0, 1 };
    recipe.strokeColor = { 1, 1, 1, 1 };
    recipe.bakedAssetName = name;
    return recipe;
}
} // namespace

TEST(ImageBlock, NewBlockValuesAndEquality)
{
    VXImageBlock a = imageBlock(ImageRef::document("shape.png"));
    EXPECT_EQ(a.xPct, 50);
    EXPECT_EQ(a.scalePct, 30);
    EXPECT_EQ(a.opacity, 100);
    EXPECT_EQ(a.rotationDeg, 0);

    auto shaped = a;
    shaped.shape = rectangleBakedAs("shape.png");
    EXPECT_NE(a, shaped);

    auto zero = a, negativeZero = a;
    zero.rotationDeg = 0.0;
    negativeZero.rotationDeg = -0.0;
    // Both blocks get the same recipe, so the sign of zero in the rotation and the corner radius
    // is all that separates them.
    zero.shape = negativeZero.shape = rectangleBakedAs("shape.png");
    negativeZero.shape->cornerRadiusPx = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
}

// isShape() needs three things at once: a recipe, a kind it knows, and a baked name equal to the
// name of the picture shown. Replacing the picture thus turns the block back into a plain image,
// though the recipe is still stored.
TEST(ImageBlock, ShapeRecipeOnlyWhileItsBakedPictureIsShown)
{
    const struct {
        const char *what;
        ImageRef ref;
        std::optional<VXShapeRecipe> shape;
        bool isShape;
    } cases[] = {
        { "plain image", ImageRef::document("shape.png"), std::nullopt, false },
        { "document name matches", ImageRef::document("shape.png"), rectangleBakedAs("shape.png"), true },
        { "bundle name matches", ImageRef::bundle("shape.png"), rectangleBakedAs("shape.png"), true },
        { "file URL last component matches", ImageRef::fromUrl(QUrl::fromLocalFile("/tmp/w/shape.png")),
            rectangleBakedAs("shape.png"), true },
        { "picture replaced", ImageRef::document("photo.png"), rectangleBakedAs("shape.png"), false },
        { "never baked", ImageRef::document("shape.png"), rectangleBakedAs("x"), false },
    };
    // The row's description is added to the failure message, as the loop would otherwise not tell
    // which case failed.
    for (const auto &c : cases) {
        EXPECT_EQ(imageBlock(c.ref, c.shape).isShape(), c.isShape) << c.what;
    }
    // A recipe with no baked name matches nothing, whatever the picture is called.
    auto unbaked = rectangleBakedAs("shape.png");
    unbaked.bakedAssetName.reset();
    EXPECT_FALSE(imageBlock(ImageRef::document("shape.png"), unbaked).isShape());
    auto triangle = rectangleBakedAs("shape.png");
    // The kind is kept as raw text, so an unknown one can be stored; it does not count as a shape
    // even when the name matches.
    triangle.kindRaw = "triangle";
    EXPECT_FALSE(imageBlock(ImageRef::document("shape.png"), triangle).isShape());
    auto ellipse = rectangleBakedAs("shape.png");
    ellipse.kindRaw = "ellipse";
    const VXImageBlock ellipseBlock = imageBlock(ImageRef::document("shape.png"), ellipse);
    // shapeRecipe() hands back the stored recipe with all its fields, here for the second known
    // kind.
    EXPECT_EQ(ellipseBlock.shapeRecipe(), ellipse);
}

TEST(ShapeRecipe, EveryFieldCounts)
{
    const auto base = rectangleBakedAs("a.png");
    auto noFill = base;
    noFill.fill.reset();
    EXPECT_NE(base, noFill);
    // Unequal values may share a hash in general; this pins down that a missing fill takes part in
    // it.
    EXPECT_NE(qHash(base), qHash(noFill));
    auto keyed = base;
    keyed.bakedKey = "k";
    EXPECT_NE(base, keyed);
    auto versioned = base;
    versioned.version = 2;
    EXPECT_NE(base, versioned);
}
