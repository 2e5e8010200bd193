/*
 * Checks the number parsing, layout, animation and drawing arithmetic behind a size chooser's
 * preview, using fixed inputs and worked-out coordinates instead of rendered pixels. The layout
 * calls build on each other: compute places a device for a pixel size, change decides how two
 * placements are joined, and interpolated blends them. The drawing tests take body and screen
 * rectangles like those and read the resulting elements by index, so the order of the elements is
 * pinned here too. The caption test depends on the default locale, which its fixture sets and puts
 * back.
 */
#include "canvas/chooser/ArtboardHeroDrawing.h"
#include "canvas/chooser/ArtboardHeroLayout.h"
#include "canvas/chooser/CustomArtboardSize.h"
#include "canvas/chooser/RollingNumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(CustomArtboardSizeParsing, AcceptsWholePixelsFromOneTo16384Only)
{
    struct Case {
        const char *text;
        std::optional<qint64> side;
    };
    // White space around the number, a plus sign and leading zeros are accepted and do not change
    // the value; separators, fractions, exponents and units are refused. 9223372036854775808 is
    // one more than a qint64 holds, so it must end as a refusal and not wrap round to some other
    // number.
    const Case cases[] = {
        { "16384", 16384 },
        { "+800", 800 },
        { "0800", 800 },
        { " 800\n", 800 },
        { "1", 1 },
        { "16385", std::nullopt },
        { "0", std::nullopt },
        { "-1", std::nullopt },
        { "+", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "8 00", std::nullopt },
        { "8.0", std::nullopt },
        { "8e2", std::nullopt },
        { "1,000", std::nullopt },
        { "800px", std::nullopt },
        { "1234567890123456789012345", std::nullopt },
        { "9223372036854775808", std::nullopt },
        { "-9223372036854775809", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // Each text is tried in both positions next to a side that is valid, so a refusal can only
        // come from the text under test.
        const auto width = CustomArtboardSize::parse(text, QStringLiteral("1080"));
        const auto height = CustomArtboardSize::parse(QStringLiteral("1920"), text);
        // One bad side refuses the whole pair; there is no half-filled result.
        if (!c.side) {
            EXPECT_FALSE(width);
            EXPECT_FALSE(height);
            continue;
        }
        // The assertion ends the test here, before an empty optional would be read below.
        ASSERT_TRUE(width && height);
        EXPECT_EQ(width->width, *c.side);
        EXPECT_EQ(height->height, *c.side);
    }
    // The extremes of the integer range are read without wrapping, then refused by range.
    EXPECT_EQ(
        CustomArtboardSize::parseInteger(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(
        CustomArtboardSize::parseInteger(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
}

class HeroLocaleTest : public ::testing::Test
{
protected:
    // A default-constructed QLocale takes the default locale of that moment. The fixture is
    // constructed before SetUp runs, so this holds the locale from before the test and TearDown
    // can restore it.
    QLocale previous;
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(previous); }
};

TEST_F(HeroLocaleTest, CaptionsGiveTheReducedRatioOrThePointSize)
{
    struct Case {
        qint64 width, height;
        std::optional<qint64> scale;
        std::optional<QString> caption;
    };
    // A known scale wins over the ratio and divides both sides: 1290 / 3 = 430 and 2796 / 3 = 932.
    // Without one the ratio is reduced by the greatest common divisor, as 1242 and 2208 by 138 to
    // 9:16. 2048 x 2732 reduces only to 512:683, and such a ratio gets no caption.
    const Case cases[] = {
        { 1920, 1080, std::nullopt, QStringLiteral("Aspect 16:9") },
        { 2048, 1536, std::nullopt, QStringLiteral("Aspect 4:3") },
        { 1242, 2208, std::nullopt, QStringLiteral("Aspect 9:16") },
        { 2048, 2732, std::nullopt, std::nullopt },
        { 1290, 2796, std::nullopt, std::nullopt },
        { 1290, 2796, 3, QStringLiteral("@3x \u00B7 430 \u00D7 932 pt") },
        { 2048, 2732, 2, QStringLiteral("@2x \u00B7 1024 \u00D7 1366 pt") },
        { 16384, 16384, 2, QStringLiteral("@2x \u00B7 8192 \u00D7 8192 pt") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(ArtboardHeroLayout::aspectText(c.width, c.height, { std::nullopt, c.scale }), c.caption);
    }
    // US English would group this as 2,796, so the label is written without the locale's
    // separators.
    EXPECT_EQ(ArtboardHeroLayout::pixelLabel(2796), QStringLiteral("2796 px"));
}

// The expected values are written to two decimals, hence the tolerance of 0.01.
void expectRect(const QRectF &actual, double x, double y, double w, double h)
{
    EXPECT_NEAR(actual.x(), x, 0.01);
    EXPECT_NEAR(actual.y(), y, 0.01);
    EXPECT_NEAR(actual.width(), w, 0.01);
    EXPECT_NEAR(actual.height(), h, 0.01);
}

TEST(HeroLayout, PlacesPhonesUprightAndOnTheirSide)
{
    const ArtboardChooserDisplay display { QStringLiteral("6.3\u2033"), 3 };
    const auto upright = ArtboardHeroLayout::compute(ArtboardHeroDevice::phone, 1290, 2796, display, 2796, 600);
    EXPECT_FALSE(upright.rotated);
    EXPECT_NEAR(upright.screen.width(), 71.97, 0.01);
    EXPECT_NEAR(upright.screen.height(), 156, 0.01);
    expectRect(upright.body, 0, 0, 81.97, 166);
    EXPECT_NEAR(upright.placedFrame.top(), 39, 0.01);
    EXPECT_NEAR(upright.placedFrame.center().x(), 300, 0.01);
    EXPECT_NEAR(upright.widthLineY, 29, 0.01);
    EXPECT_NEAR(upright.heightLineX, upright.placedFrame.right() + 12, 0.01);

    // Swapping the sides leaves the body rectangle upright; only the placed frame swaps width and
    // height. The centre stays at y = 122, since 39 + 166 / 2 and 81.02 + 81.97 / 2 agree, so the
    // turn happens on the spot.
    const auto side = ArtboardHeroLayout::compute(ArtboardHeroDevice::phone, 2796, 1290, display, 2796, 600);
    EXPECT_TRUE(side.rotated);
    expectRect(side.body, 0, 0, 81.97, 166);
    EXPECT_NEAR(side.placedFrame.width(), 166, 0.01);
    EXPECT_NEAR(side.placedFrame.height(), 81.97, 0.01);
    EXPECT_NEAR(side.placedFrame.top(), 81.02, 0.01);
    EXPECT_NEAR(side.widthLineBox.width(), 156, 0.01);

    // A square phone counts as upright, and a laptop that is wider than high is not turned, as
    // that is its normal position.
    EXPECT_FALSE(ArtboardHeroLayout::compute(ArtboardHeroDevice::phone, 1000, 1000, {}, 1000, 600).rotated);
    EXPECT_FALSE(ArtboardHeroLayout::compute(ArtboardHeroDevice::laptop, 2880, 1800, {}, 2880, 600).rotated);
}

TEST(HeroLayout, TurnsBetweenOrientationsUnlessMotionIsReduced)
{
    using D = ArtboardHeroDevice;
    using C = ArtboardHeroLayout::Change;
    struct Case {
        const char *name;
        D from;
        bool fromLandscape;
        D to;
        bool toLandscape;
        bool reduce;
        C change;
    };
    // Reduced motion replaces a change of orientation by a cross-fade but still lets a resize
    // within one orientation interpolate. A change to a different drawing cross-fades whatever the
    // setting.
    const Case cases[] = {
        { "turn", D::phone, false, D::phone, true, false, C::interpolate },
        { "turn, reduced", D::phone, false, D::phone, true, true, C::crossFade },
        { "same orientation, reduced", D::tablet, true, D::tablet, true, true, C::interpolate },
        { "laptop reshaped, reduced", D::laptop, true, D::laptop, false, true, C::crossFade },
        { "other device", D::phone, false, D::tablet, false, false, C::crossFade },
        { "foldables share a drawing", D::foldable, false, D::foldableClosed, false, false, C::interpolate },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArtboardHeroLayout::change(c.from, c.fromLandscape, c.to, c.toLandscape, c.reduce), c.change);
    }

    // Halfway through the quarter turn the drawing is at 45 degrees, its centre halfway.
    const ArtboardChooserDisplay display { QStringLiteral("6.3\u2033"), 3 };
    const auto upright = ArtboardHeroLayout::compute(D::phone, 1290, 2796, display, 2796, 600);
    const auto side = ArtboardHeroLayout::compute(D::phone, 2796, 1290, display, 2796, 600);
    EXPECT_EQ(upright.turn, 0);
    EXPECT_EQ(side.turn, 90);
    // Geometry is blended, but a label cannot be, so the text is already that of the target
    // halfway through.
    const auto half = ArtboardHeroLayout::interpolated(upright, side, 0.5);
    EXPECT_NEAR(half.turn, 45, 1e-9);
    EXPECT_NEAR(
        half.placedFrame.center().y(), (upright.placedFrame.center().y() + side.placedFrame.center().y()) / 2, 1e-9);
    EXPECT_NEAR(half.widthLineBox.width(), (upright.widthLineBox.width() + side.widthLineBox.width()) / 2, 1e-9);
    EXPECT_EQ(half.widthLabel, side.widthLabel);
    // The end values are compared exactly, so the last frame of an animation leaves no remainder
    // against the computed layout.
    EXPECT_EQ(ArtboardHeroLayout::interpolated(upright, side, 1).placedFrame, side.placedFrame);
    EXPECT_EQ(ArtboardHeroLayout::interpolated(upright, side, 0).turn, 0);
}

TEST(RollingDigits, OnlyChangedDigitsRollAndReducedMotionCrossFades)
{
    using Glyph = RollingNumberText::Glyph;
    const auto g = [](const char *text, int column, double offset, double opacity, bool whole = false) {
        return Glyph { QString::fromLatin1(text), column, offset, opacity, whole };
    };
    // The direction is handed in with the two texts; in these cases it matches the change in
    // value.
    const auto n = [](const char *from, const char *to, bool increasing) {
        return RollingNumberText { QString::fromLatin1(from), QString::fromLatin1(to), increasing };
    };
    struct Case {
        const char *name;
        RollingNumberText text;
        double progress;
        bool crossFade;
        QList<Glyph> glyphs;
    };
    // Glyphs are listed from the rightmost column, the old digit before the new one. At progress
    // 0.25 a growing digit has moved to -0.25 with opacity 0.75, while its successor stands at 1 -
    // 0.25 = 0.75 with opacity 0.25. A shrinking number mirrors the offsets. With a cross-fade the
    // full texts swap in column 0 without moving, and at progress 1 only the new digits remain.
    const Case cases[] = {
        { "unchanged", n("1290", "1290", true), 0.5, false,
            { g("0", 0, 0, 1), g("9", 1, 0, 1), g("2", 2, 0, 1), g("1", 3, 0, 1) } },
        // Growing: the old digit leaves upwards, the new one comes up from below.
        { "units grow", n("1290", "1291", true), 0.25, false,
            { g("0", 0, -0.25, 0.75), g("1", 0, 0.75, 0.25), g("9", 1, 0, 1), g("2", 2, 0, 1), g("1", 3, 0, 1) } },
        { "shrinking rolls down", n("21", "11", false), 0.5, false,
            { g("1", 0, 0, 1), g("2", 1, 0.5, 0.5), g("1", 1, -0.5, 0.5) } },
        // Columns count from the right: the new leading digit comes in on its own.
        { "one digit more", n("800", "1800", true), 0.5, false,
            { g("0", 0, 0, 1), g("0", 1, 0, 1), g("8", 2, 0, 1), g("1", 3, 0.5, 0.5) } },
        { "cross-fade", n("1290", "2796", true), 0.25, true,
            { g("1290", 0, 0, 0.75, true), g("2796", 0, 0, 0.25, true) } },
        { "finished", n("1290", "2796", true), 1, false,
            { g("6", 0, 0, 1), g("9", 1, 0, 1), g("7", 2, 0, 1), g("2", 3, 0, 1) } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.glyphs(c.progress, c.crossFade), c.glyphs);
    }
}

TEST(HeroLayout, ScalesEachKindAgainstItsYardstick)
{
    // Even a single pixel fills the 156 square. At 16384 x 1 the width stops at 180, and the
    // height, which would be about 0.01 in proportion, is raised to 2 so that the strip stays
    // visible.
    const auto tiny = ArtboardHeroLayout::compute(ArtboardHeroDevice::custom, 1, 1, {}, 1, 400);
    EXPECT_NEAR(tiny.screen.width(), 156, 0.01);
    const auto strip = ArtboardHeroLayout::compute(ArtboardHeroDevice::custom, 16384, 1, {}, 16384, 400);
    EXPECT_NEAR(strip.screen.width(), 180, 0.01);
    EXPECT_NEAR(strip.screen.height(), 2, 0.01);

    // A watch smaller than its family's longest side; the height line clears the crown.
    const auto watch = ArtboardHeroLayout::compute(ArtboardHeroDevice::watch, 410, 502, {}, 1004, 400);
    EXPECT_NEAR(watch.screen.height(), 50, 0.01);
    EXPECT_NEAR(watch.heightLineX - (watch.placedFrame.left() + watch.body.right()), 16, 0.01);

    const auto laptop = ArtboardHeroLayout::compute(ArtboardHeroDevice::laptop, 2880, 1800, {}, 2880, 400);
    // The distance counts from the laptop's body, not from its frame. The frame reaches further
    // right than the body, so the line stands closer than frame edge plus 12.
    EXPECT_NEAR(laptop.heightLineX - (laptop.placedFrame.left() + laptop.body.right()), 12, 0.01);
    EXPECT_LT(laptop.heightLineX, laptop.placedFrame.right() + 12);
}

TEST(HeroDrawing, DeviceShapesFollowTheirBodies)
{
    using D = ArtboardHeroDevice;
    const QRectF phoneBody(0, 0, 81.97, 166);
    const auto phone
        = ArtboardHeroDrawing::elements(D::phone, phoneBody, QRectF(5, 5, 71.97, 156), 71.97, { 81.97, 166 });
    ASSERT_EQ(phone.size(), 3);
    // The first element straddles the right edge of the body, starting at 81.97 - 0.5. Its top and
    // height follow the body's height: 0.24 * 166 = 39.84 and 0.13 * 166 = 21.58.
    expectRect(phone[0].box, 81.47, 39.84, 2.5, 21.58);
    EXPECT_NEAR(phone[1].radii[0], 16.39, 0.01);
    EXPECT_NEAR(phone[2].radii[0], 12.39, 0.01);

    const auto android
        = ArtboardHeroDrawing::elements(D::android, QRectF(0, 0, 50, 100), QRectF(5, 5, 40, 90), 40, { 50, 100 });
    EXPECT_DOUBLE_EQ(android[2].radii[0], 2);

    const auto tablet
        = ArtboardHeroDrawing::elements(D::tablet, QRectF(0, 0, 131, 170), QRectF(7, 7, 117, 156), 117, { 131, 170 });
    // The body's corner radius exceeds the screen's by 7, the inset between the two rectangles,
    // which keeps the curves concentric.
    EXPECT_NEAR(tablet[1].radii[0], 14.02, 0.01);
    EXPECT_NEAR(tablet[2].radii[0], 7.02, 0.01);

    const QRectF duoBody(0, 0, 64, 166);
    const QRectF duoScreen(5, 5, 54, 156);
    // Corners 0 and 3 are nearly square while 1 and 2 are strongly rounded, so the radii cannot be
    // replaced by a single value.
    const auto closed = ArtboardHeroDrawing::elements(D::foldableClosed, duoBody, duoScreen, 54, { 64, 166 });
    ASSERT_EQ(closed.size(), 4);
    EXPECT_EQ(closed[0].opacity, 1);
    EXPECT_NEAR(closed[1].radii[0], 3, 0.01);
    EXPECT_NEAR(closed[1].radii[1], 14.94, 0.01);
    EXPECT_NEAR(closed[2].radii[3], 1.5, 0.01);
    EXPECT_NEAR(closed[2].radii[2], 10.94, 0.01);
    EXPECT_EQ(closed[2].creaseOpacity, 0);
    EXPECT_EQ(closed[3].opacity, 1);
    // Open and closed give the same elements and differ in opacity, crease and radii. A blend
    // between the two states relies on that, as it pairs elements by what they are and fades those
    // that only one state shows.
    const auto open = ArtboardHeroDrawing::elements(D::foldable, duoBody, duoScreen, 54, { 64, 166 });
    EXPECT_EQ(open[0].opacity, 0);
    EXPECT_EQ(open[3].opacity, 0);
    EXPECT_EQ(open[2].creaseOpacity, 1);
    EXPECT_NEAR(open[1].radii[1], 0.09 * 64, 0.01);
    // A body only 6 high leaves no room for the first element; its height must stop at 0 and not
    // go negative.
    EXPECT_EQ(ArtboardHeroDrawing::elements(D::foldable, QRectF(0, 0, 10, 6), QRectF(5, 5, 2, 2), 2, { 10, 6 })[0]
                  .box.height(),
        0);

    const QSizeF laptopFrame(120, 80);
    const auto laptop
        = ArtboardHeroDrawing::elements(D::laptop, QRectF(8, 0, 104, 73), QRectF(14, 6, 92, 61), 61, laptopFrame);
    // The third element lies under the body, from 73 down to the frame's 80, and takes the frame's
    // full width of 120 where the body has 104.
    expectRect(laptop[2].box, 0, 73, 120, 7);

    const auto tv
        = ArtboardHeroDrawing::elements(D::television, QRectF(0, 0, 100, 60), QRectF(4, 4, 92, 52), 52, { 100, 73 });
    // The stand fills the frame below the 60 high body, down to 73, and is centred on the body.
    EXPECT_NEAR(tv[3].box.bottom(), 73, 0.01);
    EXPECT_NEAR(tv[2].box.center().x(), 50, 0.01);

    const auto line = ArtboardHeroDrawing::dimensionLine(QRectF(0, 0, 100, 7), Qt::Horizontal);
    // The line's ends sit half a unit inside the box. The indices count every move and line of the
    // path, so another segment before them would shift what is read here.
    EXPECT_NEAR(line.elementAt(2).x, 0.5, 1e-9);
    EXPECT_NEAR(line.elementAt(4).x, 99.5, 1e-9);
}

} // namespace
