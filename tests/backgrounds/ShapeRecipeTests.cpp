/*
 * Checks the functions that turn a shape recipe into a pixel size, a bake key and an SVG document,
 * with the colour and number formatting they lean on. Recipes start from makeShapeRecipe, whose
 * defaults are pinned first, and later cases alter single fields. Size, key and SVG are separate
 * calls, so the caller passes width, height and scale from one to the next. The last test covers
 * when an image block still counts as a shape, and how recipe equality agrees with hashing.
 */
#include "backgrounds/VXShapeRecipe+Bake.h"
#include "model/core/VXImageBlock.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(ShapeRecipe, NewShapesBakeAtTheirSizeUnderTheirKey)
{
    // The height comes from the width before the longest side is limited: 40% of 1290 is 516, and
    // 516 × 0.6 = 309.6 rounds to 310. A 6000 square is cut to 4096 and reports the factor
    // 4096/6000. Zero percent still gives one pixel, and a NaN aspect counts as 1.
    const struct {
        VXShapeKind kind;
        int artboardWidth;
        double scalePct;
        double aspect;
        ShapeBakeSize size;
        // The key spells out what affects the pixels, so a changed format would stop matching keys
        // already stored. A rectangle writes its radius with four decimals, while an ellipse has a
        // bare 0.
        QString key;
    } cases[] = {
        { VXShapeKind::rectangle, 1290, 40, 0.6, { 516, 310, 1 },
            "v1|rectangle|0.6000|fill:#FFD149/255|stroke:none|radius:0.0000|516x310" },
        { VXShapeKind::ellipse, 1290, 40, 0.6, { 516, 310, 1 },
            "v1|ellipse|0.6000|fill:#FFD149/255|stroke:none|radius:0|516x310" },
        { VXShapeKind::rectangle, 6000, 100, 1, { 4096, 4096, 4096.0 / 6000 },
            "v1|rectangle|1.0000|fill:#FFD149/255|stroke:none|radius:0.0000|4096x4096" },
        { VXShapeKind::rectangle, 1000, 0, 1, { 1, 1, 1 },
            "v1|rectangle|1.0000|fill:#FFD149/255|stroke:none|radius:0.0000|1x1" },
        { VXShapeKind::ellipse, 1000, 20, std::nan(""), { 200, 200, 1 },
            "v1|ellipse|1.0000|fill:#FFD149/255|stroke:none|radius:0|200x200" },
    };
    for (const auto &c : cases) {
        const auto recipe = makeShapeRecipe(c.kind, c.aspect);
        // The aspect goes in twice, to the recipe and to the size, so both functions must treat
        // NaN alike or the key would name a size that its aspect does not fit.
        const auto size = shapeBakePixelSize(c.artboardWidth, c.scalePct, c.aspect);
        EXPECT_EQ(size.width, c.size.width);
        EXPECT_EQ(size.height, c.size.height);
        EXPECT_DOUBLE_EQ(size.scale, c.size.scale);
        EXPECT_EQ(shapeBakeKey(recipe, size.width, size.height), c.key);
    }
    // An extreme aspect is limited when the recipe is made: 1000 is stored as 100.
    const auto recipe = makeShapeRecipe(VXShapeKind::rectangle, 1000);
    EXPECT_EQ(recipe.aspect, 100);
    EXPECT_EQ(recipe.fill, (VXShapeColor { 1, 209 / 255.0, 73 / 255.0, 1 }));
    // The border colour is set although the keys above say stroke:none, so the width decides
    // whether a border exists, not the colour.
    EXPECT_EQ(recipe.strokeColor, (VXShapeColor { 1, 1, 1, 1 }));
    EXPECT_FALSE(recipe.bakedAssetName || recipe.bakedKey);
}

TEST(ShapeRecipe, KeysCarryBorderAndRadius)
{
    auto recipe = makeShapeRecipe(VXShapeKind::rectangle, 0.6);
    // A missing fill is written as "none" and not left out, which keeps the key's fields in fixed
    // positions.
    recipe.fill = std::nullopt;
    recipe.strokeWidthPx = 4;
    // Alpha enters the key as a byte: 0.5 × 255 = 127.5, rounded to 128. The radius below is
    // rounded to four decimals, 12.3457.
    recipe.strokeColor = { 0, 0, 0, 0.5 };
    recipe.cornerRadiusPx = 12.34567;
    EXPECT_EQ(shapeBakeKey(recipe, 400, 240),
        "v1|rectangle|0.6000|fill:none|stroke:#000000/128@4.0000|radius:12.3457|400x240");
}

TEST(ShapeRecipe, WritesTheDocumentedSvg)
{
    // The border is drawn wholly inside the shape: a width of 4 moves its rect in by 2, giving 396
    // × 236, and lowers the radius from 12 to 10 so that the outer edges line up.
    auto bordered = makeShapeRecipe(VXShapeKind::rectangle, 0.6);
    bordered.strokeWidthPx = 4;
    bordered.cornerRadiusPx = 12;
    auto halfFill = makeShapeRecipe(VXShapeKind::ellipse, 1);
    halfFill.fill->a = 128 / 255.0;
    // Stroke and radius are in unscaled pixels and shrink with the bake. At 4096/6000, 60 becomes
    // 40.960 and 600 becomes 409.600; the inset is then 20.480 and the inner radius 389.120.
    auto huge = makeShapeRecipe(VXShapeKind::rectangle, 1);
    huge.strokeWidthPx = 60;
    huge.cornerRadiusPx = 600;
    // A border cannot be thicker than half the shorter side: 500 on a 400 × 200 bake becomes 100,
    // inset by 50. The scale of 0 given with this case does not make the border vanish.
    auto wide = makeShapeRecipe(VXShapeKind::rectangle, 0.5);
    wide.fill = std::nullopt;
    wide.strokeWidthPx = 500;
    const QString head = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
    const struct {
        VXShapeRecipe recipe;
        // The SVG takes its size from these arguments and not from the recipe's aspect: the
        // ellipse has aspect 1 but is drawn at 300 × 301.
        int w;
        int h;
        double scale;
        QString svg;
    } cases[] = {
        { bordered, 400, 240, 1,
            head
                + "width=\"400\" height=\"240\" viewBox=\"0 0 400 240\">"
                  "<rect x=\"0\" y=\"0\" width=\"400\" height=\"240\" rx=\"12\" ry=\"12\" fill=\"#FFD149\" "
                  "fill-opacity=\"1\"/>"
                  "<rect x=\"2\" y=\"2\" width=\"396\" height=\"236\" rx=\"10\" ry=\"10\" fill=\"none\" "
                  "stroke=\"#FFFFFF\" "
                  "stroke-opacity=\"1\" stroke-width=\"4\"/></svg>" },
        { halfFill, 300, 301, 1,
            head
                + "width=\"300\" height=\"301\" viewBox=\"0 0 300 301\">"
                  "<ellipse cx=\"150\" cy=\"150.500\" rx=\"150\" ry=\"150.500\" fill=\"#FFD149\" "
                  "fill-opacity=\"0.502\"/></svg>" },
        { huge, 4096, 4096, 4096.0 / 6000,
            head
                + "width=\"4096\" height=\"4096\" viewBox=\"0 0 4096 4096\">"
                  "<rect x=\"0\" y=\"0\" width=\"4096\" height=\"4096\" rx=\"409.600\" ry=\"409.600\" fill=\"#FFD149\" "
                  "fill-opacity=\"1\"/>"
                  "<rect x=\"20.480\" y=\"20.480\" width=\"4055.040\" height=\"4055.040\" rx=\"389.120\" "
                  "ry=\"389.120\" "
                  "fill=\"none\" stroke=\"#FFFFFF\" stroke-opacity=\"1\" stroke-width=\"40.960\"/></svg>" },
        { wide, 400, 200, 0,
            head
                + "width=\"400\" height=\"200\" viewBox=\"0 0 400 200\">"
                  "<rect x=\"50\" y=\"50\" width=\"300\" height=\"100\" fill=\"none\" stroke=\"#FFFFFF\" "
                  "stroke-opacity=\"1\" "
                  "stroke-width=\"100\"/></svg>" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(shapeSvgDocument(c.recipe, c.w, c.h, c.scale), c.svg);
}

TEST(ShapeRecipe, ParsesAndPrintsHexColours)
{
    // Three digits are doubled, surrounding space and the # are optional, and eight digits carry
    // alpha. Four digits are refused, and so is a sign, which a plain hex number parser such as
    // QString::toInt would accept.
    const struct {
        QString text;
        std::optional<VXShapeColor> color;
    } parses[] = {
        { "abc", VXShapeColor { 0xAA / 255.0, 0xBB / 255.0, 0xCC / 255.0, 1 } },
        { "  #FFD14980 \n", VXShapeColor { 1, 0xD1 / 255.0, 0x49 / 255.0, 128 / 255.0 } },
        { "FFD1", std::nullopt },
        { "#GGGGGG", std::nullopt },
        { "", std::nullopt },
        { "#+12345", std::nullopt },
    };
    for (const auto &p : parses)
        EXPECT_EQ(shapeColorFromHex(p.text), p.color) << p.text.toStdString();

    // The hex text adds alpha only when the colour is not opaque, while the key component always
    // carries it. Components are limited to 0 to 1, and infinity becomes 0, not 1.
    const struct {
        VXShapeColor color;
        QString hex;
        QString key;
    } prints[] = {
        { { 1, 209 / 255.0, 73 / 255.0, 1 }, "#FFD149", "#FFD149/255" },
        { { 0, 0, 0, 0.5 }, "#00000080", "#000000/128" },
        { { 1.7, std::numeric_limits<double>::infinity(), -1, 1 }, "#FF0000", "#FF0000/255" },
    };
    for (const auto &p : prints) {
        EXPECT_EQ(shapeColorHexString(p.color), p.hex);
        EXPECT_EQ(shapeColorBakeKeyComponent(p.color), p.key);
    }
    // Conversion from Color cleans the values in the same way: 1.5 becomes 1, NaN and -0.2 become
    // 0, and 0.4 passes through.
    EXPECT_EQ(shapeColorFrom(Color { 1.5, std::nan(""), -0.2, 0.4 }), (VXShapeColor { 1, 0, 0, 0.4 }));
}

TEST(ShapeRecipe, FormatsSvgNumbers)
{
    // Whole numbers lose their decimals and others get exactly three. The choice follows rounding:
    // 0.0004 would read 0.000 and so prints as 0, and negative zero loses its sign.
    const std::pair<double, QString> cases[] = { { 120, "120" }, { 0, "0" }, { -0.0, "0" }, { 12.5, "12.500" },
        { 1.0 / 3, "0.333" }, { 0.0004, "0" }, { -1.25, "-1.250" } };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(shapeSvgNumber(value), text) << value;
}

TEST(ShapeRecipe, BlocksAreShapesOnlyWhileShowingTheirBake)
{
    VXImageBlock block;
    block.shape = makeShapeRecipe(VXShapeKind::rectangle, 1);
    block.shape->bakedAssetName = "shape-a.png";
    block.ref = ImageRef::bundle("shape-a.png");
    EXPECT_TRUE(block.isShape());
    // The recipe stays on the block when another picture replaces the bake; only the mismatch
    // between ref and bakedAssetName stops it being a shape. Pointing ref back restores it.
    block.ref = ImageRef::bundle("other.png");
    EXPECT_FALSE(block.isShape());
    block.ref = ImageRef::bundle("shape-a.png");
    // A kind this code does not know also stops the block being a shape, even though the picture
    // matches.
    block.shape->kindRaw = "triangle";
    EXPECT_FALSE(block.isShape());

    auto a = makeShapeRecipe(VXShapeKind::rectangle, 1);
    auto b = a;
    // -0.0 equals 0.0 but has different bits. The hash must treat them as one value, or equal
    // recipes could land in different QHash buckets.
    b.cornerRadiusPx = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}
