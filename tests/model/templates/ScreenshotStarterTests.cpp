/*
 * Covers the starter layout, texts, eligibility and device placement with one parameterised suite
 * and a few single tests. Boards are built from a preset and a pixel size that need not match,
 * which shows when the preset's table entry is used and when the phone layout is scaled. The
 * placement test repeats the fitting arithmetic in double precision and allows a small tolerance.
 * In contrast to the larger table of cases, the subtitle's top is compared here for the extreme
 * sizes too.
 */
#include "TemplatesTestSupport.h"
#include "model/core/SceneUnits.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/ScreenshotStarter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Line = ScreenshotStarter::Line;
using Layout = ScreenshotStarter::Layout;

std::shared_ptr<VXArtboard> screenshotStarterBoard(std::optional<QString> presetID, float widthPx, float heightPx)
{
    auto artboard = makeTestArtboard(widthPx, heightPx);
    artboard->setSizePresetID(std::move(presetID));
    return artboard;
}

struct StarterLayoutCase {
    // Also becomes part of the GoogleTest name, so it has to be unique in the suite and free of
    // spaces and punctuation.
    const char *name;
    std::optional<QString> presetID;
    float width;
    float height;
    Layout expected;
};

class StarterLayout : public ::testing::TestWithParam<StarterLayoutCase>
{
};

TEST_P(StarterLayout, FollowsThePresetOrScalesThePhoneLayout)
{
    const auto &c = GetParam();
    const Layout layout = ScreenshotStarter::layout(*screenshotStarterBoard(c.presetID, c.width, c.height));
    // Compares size and top exactly, which works because the title's top is taken over from the
    // layout unscaled.
    EXPECT_EQ(layout.title, c.expected.title);
    ASSERT_EQ(layout.subtitle.has_value(), c.expected.subtitle.has_value());
    if (layout.subtitle) {
        EXPECT_EQ(layout.subtitle->size, c.expected.subtitle->size);
        // This top is the product of several floating-point factors, so it gets a tolerance.
        EXPECT_NEAR(layout.subtitle->top, c.expected.subtitle->top, 1e-9);
    }
}

// The custom 1290 × 2796 portrait board against the 1206 × 2622 phone reference.
const double customK = std::sqrt((1290.0 * 2796.0) / (1206.0 * 2622.0));

// The square board scales by the root of 4000000 / 3162132, about 1.125, so 50 becomes 56 and 26
// becomes 29. For tiny and huge the font sizes are held at 8 and 288, but the subtitle's top still
// uses the unlimited scale. Both boards have a 1:2 shape and so end at the same top, about 12.36.
// With zero height there is no area to scale by; the board counts as wider than high and takes the
// landscape reference unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, StarterLayout,
    ::testing::Values(StarterLayoutCase { "medium", QStringLiteral("app_store_iphone_medium"), 1206, 2622,
                          { { 50, 5.89 }, Line { 26, 12.1 } } },
        // A preset's entry stands whatever the board's pixel size.
        StarterLayoutCase {
            "iphone", QStringLiteral("app_store_iphone"), 500, 500, { { 53, 5.92 }, Line { 28, 12.14 } } },
        StarterLayoutCase {
            "watch", QStringLiteral("app_store_apple_watch"), 422, 514, { { 17, 10.46 }, std::nullopt } },
        StarterLayoutCase { "custom", std::nullopt, 1290, 2796,
            { { 53, 5.89 }, Line { 28, (12.1 - 5.89) * (2622.0 / 2796.0) * customK + 5.89 } } },
        // Wider than high takes the landscape reference; a square board the portrait one.
        StarterLayoutCase { "landscape", std::nullopt, 2622, 1206, { { 50, 6.64 }, Line { 26, 20.15 } } },
        StarterLayoutCase { "square", std::nullopt, 2000, 2000,
            { { 56, 5.89 },
                Line { 29, (12.1 - 5.89) * (2622.0 / 2000.0) * std::sqrt(4e6 / (1206.0 * 2622.0)) + 5.89 } } },
        StarterLayoutCase { "tiny", std::nullopt, 20, 40,
            { { 8, 5.89 },
                Line { 8, (12.1 - 5.89) * (2622.0 / 40.0) * std::sqrt(800.0 / (1206.0 * 2622.0)) + 5.89 } } },
        StarterLayoutCase { "huge", std::nullopt, 20000, 40000,
            { { 288, 5.89 },
                Line { 288, (12.1 - 5.89) * (2622.0 / 40000.0) * std::sqrt(8e8 / (1206.0 * 2622.0)) + 5.89 } } },
        StarterLayoutCase { "zeroHeight", std::nullopt, 1000, 0, { { 50, 6.64 }, Line { 26, 20.15 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenshotStarter, StarterTextsAreTheTitleAboveTheSubtitle)
{
    // The medium preset is itself the portrait reference, so the sizes and paddings below are its
    // plain table values.
    const auto artboard = screenshotStarterBoard(QStringLiteral("app_store_iphone_medium"), 1206, 2622);
    const auto blocks = ScreenshotStarter::makeTextBlocks(*artboard);
    ASSERT_EQ(blocks.size(), 2u);
    const VXTextBlock &title = blocks[0];
    const VXTextBlock &subtitle = blocks[1];
    EXPECT_EQ(title.role, "Title");
    EXPECT_EQ(title.index, 0);
    EXPECT_EQ(title.string, "Name the feature");
    EXPECT_EQ(title.weight, FontWeight::semibold);
    EXPECT_EQ(title.sizePt, 50);
    EXPECT_EQ(title.paddingTop, 5.89);
    EXPECT_EQ(subtitle.role, "Subtitle");
    EXPECT_EQ(subtitle.index, 1);
    EXPECT_EQ(subtitle.string, "One line on why it helps");
    EXPECT_EQ(subtitle.weight, FontWeight::medium);
    EXPECT_EQ(subtitle.sizePt, 26);
    EXPECT_EQ(subtitle.paddingTop, 12.1);
    // The blocks need separate ids even though they are made in one call.
    EXPECT_NE(title.id, subtitle.id);
    for (const VXTextBlock &block : blocks) {
        EXPECT_EQ(block.fontFamily, "Avenir Next");
        EXPECT_EQ(block.color.hexKey(), "#929292FF");
        EXPECT_EQ(block.alignment, TextAlignment::center);
        EXPECT_EQ(block.horizontalAlignment, VXHorizontalAlignment::center);
        EXPECT_EQ(block.sidePaddingMode, VXSidePaddingMode::uniform);
        EXPECT_EQ(block.paddingSides, 5);
        EXPECT_TRUE(block.usesTopAnchoredLineHeight);
        EXPECT_TRUE(block.areLigaturesEnabled);
        EXPECT_FALSE(block.translatedString);
    }

    // The watch has no room for a subtitle.
    EXPECT_EQ(
        ScreenshotStarter::makeTextBlocks(*screenshotStarterBoard(QStringLiteral("app_store_apple_watch"), 422, 514))
            .size(),
        1u);
}

TEST(ScreenshotStarter, EligibleOnlyForCatalogPresetsWithAPreferredDevice)
{
    EXPECT_TRUE(
        ScreenshotStarter::isEligible(*screenshotStarterBoard(QStringLiteral("app_store_iphone_medium"), 1206, 2622)));
    // Without a preset the board does not qualify, although its pixels match the medium iPhone.
    EXPECT_FALSE(ScreenshotStarter::isEligible(*screenshotStarterBoard(std::nullopt, 1206, 2622)));
    EXPECT_FALSE(ScreenshotStarter::isEligible(*screenshotStarterBoard(QStringLiteral("no_such_preset"), 1206, 2622)));
}

TEST(ScreenshotStarter, TheGenericDeviceFillsTheBandBelowTheTexts)
{
    const auto artboard = screenshotStarterBoard(QStringLiteral("app_store_iphone_medium"), 1206, 2622);
    const auto device = ScreenshotStarter::placeGenericDevice(*artboard, 1179, 2556);
    EXPECT_EQ(device->assetName(), "Generic");
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::uiOnly);
    // The end of the subtitle as a fraction of the height: 0.0272 for the line, 0.121 for its top
    // padding and 0.05 for the gap, about 0.198.
    const double e = 26 * 1.37 / (0.5 * 2622) + 0.121 + 0.05;
    // The test sets no camera, so it relies on the board's default being a perspective view of
    // 35°. That makes the visible height about 0.189; a changed default would break these figures.
    const double g = std::tan(35 * 3.1415925 / 360) * 0.6;
    // The width limit gives about 0.166 and the band about 0.140, so the height of the band
    // decides the size.
    const double s = std::min(0.88 * (1206 * g / 2622) / (1179.0 / 2556.0), (0.94 - e) * g);
    // Turns the wanted height into a model scale by dividing out the base scale of the "Generic"
    // model, so the expectation follows if that value changes.
    const double scale = s / (VXModelTransforms::baseScale("Generic") * 0.3);
    EXPECT_NEAR(device->scale().x, scale, 1e-4);
    EXPECT_NEAR(device->scale().y, scale, 1e-4);
    // The band's middle lies at about 0.569 of the height from the top, just below the centre, so
    // the offset is about -0.013.
    EXPECT_NEAR(device->positionOffset().y, (0.5 - (e + 0.94) * 0.5) * g, 1e-4);
    EXPECT_EQ(device->positionOffset().x, 0);

    // Without an image size the device keeps a new device's scale and place.
    const auto unsized = ScreenshotStarter::placeGenericDevice(*artboard, 0, 2556);
    // The style is applied even when fitting is skipped.
    EXPECT_EQ(unsized->deviceStyle(), VXDeviceStyle::uiOnly);
    EXPECT_EQ(unsized->scale(), (Float3 { 1, 1, 1 }));
    EXPECT_EQ(unsized->positionOffset(), (Float3 { 0, 0, 0 }));
    // Nor on a board whose texts reach the bottom band.
    const auto crowded = screenshotStarterBoard(QStringLiteral("app_store_apple_watch"), 40, 40);
    // The watch preset keeps its 17 pt title on a 40 pixel board, where the line alone takes 17 ×
    // 1.37 / 20, about 1.16 of the height. The band would end before it starts, so the device
    // stays at scale 1.
    EXPECT_EQ(ScreenshotStarter::placeGenericDevice(*crowded, 100, 200)->scale(), (Float3 { 1, 1, 1 }));
}

} // namespace
