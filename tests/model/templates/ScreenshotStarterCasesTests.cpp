/*
 * Checks the starter content for a new screenshot board: the size and place of title and subtitle,
 * the style of the text blocks, which presets qualify, and where the generic device goes. A layout
 * comes from the preset's table entry if there is one, and otherwise from scaling a medium iPhone
 * reference by area. Text blocks take their sizes from that layout, and the device is fitted into
 * the space the texts leave. Expected values are computed here from the same formulas, so a change
 * to a constant in the starter must be made here as well.
 */
#include "TemplatesTestSupport.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/ScreenshotStarter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The preset is set apart from the pixel size, so a case can pair a preset with pixels that do not
// belong to it, or leave it empty for a custom board.
std::shared_ptr<VXArtboard> board(const std::optional<QString> &preset, float widthPx, float heightPx)
{
    auto artboard = makeTestArtboard(widthPx, heightPx);
    artboard->setSizePresetID(preset);
    return artboard;
}

// An expected subtitle top of 0 is a marker that the top is not compared in that case.
struct LayoutCase {
    const char *name;
    std::optional<QString> preset;
    float width;
    float height;
    ScreenshotStarter::Layout expected;
};

// The area scale for a 1290 × 2796 board against the 1206 × 2622 reference: the square root of
// 3606840 / 3162132, about 1.068.
const double k = std::sqrt((1290.0 * 2796.0) / (1206.0 * 2622.0));

} // namespace

TEST(ScreenshotStarterCases, LayoutsFollowThePresetOrScaleTheMediumIPhoneByArea)
{
    using Line = ScreenshotStarter::Line;
    // Scaled sizes are rounded, then held between 8 and 288: the 20 × 40 board would get 0.8 and
    // gets 8. The title's top stays fixed, and the subtitle's distance from it is scaled by area
    // and converted to the new height. For custom portrait that is 6.21 × 0.9378 × 1.068 + 5.89,
    // about 12.11, not the 12.14 of the preset. The header is wider than high and takes the
    // landscape reference, giving 61 and 32. A zero side leaves the scale at 1.
    const std::vector<LayoutCase> cases {
        { "watch: a title only", "app_store_apple_watch", 410, 502, { { 17, 10.46 }, std::nullopt } },
        { "the preset wins over the pixels", "app_store_iphone", 1290, 2796, { { 53, 5.92 }, Line { 28, 12.14 } } },
        { "custom portrait", std::nullopt, 1290, 2796,
            { { 53, 5.89 }, Line { 28, (12.1 - 5.89) * (2622.0 / 2796.0) * k + 5.89 } } },
        { "custom landscape", std::nullopt, 2622, 1206, { { 50, 6.64 }, Line { 26, 20.15 } } },
        { "custom square takes the portrait reference", std::nullopt, 1000, 1000,
            { { std::round(50 * std::sqrt(1e6 / (1206.0 * 2622.0))), 5.89 },
                Line { std::round(26 * std::sqrt(1e6 / (1206.0 * 2622.0))),
                    (12.1 - 5.89) * (2622.0 / 1000.0) * std::sqrt(1e6 / (1206.0 * 2622.0)) + 5.89 } } },
        { "tiny sizes stay readable", std::nullopt, 20, 40, { { 8, 5.89 }, Line { 8, 0 } } },
        { "huge sizes are capped", std::nullopt, 40000, 80000, { { 288, 5.89 }, Line { 288, 0 } } },
        { "no pixels: the reference unscaled", std::nullopt, 0, 2622, { { 50, 5.89 }, Line { 26, 12.1 } } },
        { "a preset outside the table scales", "app_store_header", 4320, 1080,
            { { std::round(50 * std::sqrt((4320.0 * 1080.0) / (2622.0 * 1206.0))), 6.64 },
                Line { std::round(26 * std::sqrt((4320.0 * 1080.0) / (2622.0 * 1206.0))),
                    (20.15 - 6.64) * (1206.0 / 1080.0) * std::sqrt((4320.0 * 1080.0) / (2622.0 * 1206.0)) + 6.64 } } },
    };
    for (const auto &c : cases) {
        const auto layout = ScreenshotStarter::layout(*board(c.preset, c.width, c.height));
        EXPECT_EQ(layout.title.size, c.expected.title.size) << c.name;
        EXPECT_DOUBLE_EQ(layout.title.top, c.expected.title.top) << c.name;
        // Stops the test on a mismatch, as the lines below read both subtitles.
        ASSERT_EQ(layout.subtitle.has_value(), c.expected.subtitle.has_value()) << c.name;
        if (!layout.subtitle)
            continue;
        EXPECT_EQ(layout.subtitle->size, c.expected.subtitle->size) << c.name;
        // The extreme cases check the size only.
        if (c.expected.subtitle->top != 0) {
            EXPECT_NEAR(layout.subtitle->top, c.expected.subtitle->top, 1e-9) << c.name;
        }
    }
    // Adding or removing a preset entry in the layout table means updating this count.
    EXPECT_EQ(ScreenshotStarter::layouts().size(), 17);
}

TEST(ScreenshotStarterCases, TheCustomIPhoneExampleRoundsTheSubtitleUp)
{
    // With a scale of about 1.068 the title goes down from 53.4 and the subtitle up from 27.77, so
    // truncating instead of rounding would show in the subtitle.
    const auto layout = ScreenshotStarter::layout(*board(std::nullopt, 1290, 2796));
    EXPECT_EQ(layout.title.size, 53); // round(53.4)
    ASSERT_TRUE(layout.subtitle);
    EXPECT_EQ(layout.subtitle->size, 28); // round(27.77)
}

TEST(ScreenshotStarterCases, TextBlocksCarryTheStarterStyle)
{
    const auto blocks
        = ScreenshotStarter::makeTextBlocks(*board(QStringLiteral("app_store_iphone_medium"), 1206, 2622));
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
    EXPECT_NE(title.id, subtitle.id);
    for (const VXTextBlock &block : blocks) {
        EXPECT_EQ(block.fontFamily, "Avenir Next");
        EXPECT_EQ(block.color, *Color::fromHex(u"#929292FF"));
        EXPECT_EQ(block.alignment, TextAlignment::center);
        EXPECT_EQ(block.horizontalAlignment, VXHorizontalAlignment::center);
        EXPECT_EQ(block.sidePaddingMode, VXSidePaddingMode::uniform);
        EXPECT_EQ(block.paddingSides, 5);
        // The separate left and right values are filled in as well, although the mode is uniform
        // and paddingSides already says 5.
        EXPECT_EQ(block.paddingLeft, 5);
        EXPECT_EQ(block.paddingRight, 5);
        EXPECT_TRUE(block.usesTopAnchoredLineHeight);
        EXPECT_TRUE(block.areLigaturesEnabled);
        EXPECT_FALSE(block.translatedString);
        EXPECT_TRUE(block.textStrokes.empty());
        EXPECT_FALSE(block.textBackground);
        EXPECT_FALSE(block.scaleToSingleLine);
    }
    const auto watch = ScreenshotStarter::makeTextBlocks(*board(QStringLiteral("app_store_apple_watch"), 410, 502));
    ASSERT_EQ(watch.size(), 1u);
    EXPECT_EQ(watch[0].sizePt, 17);
}

TEST(ScreenshotStarterCases, OnlyPresetsWithAPreferredDeviceAreEligible)
{
    EXPECT_TRUE(ScreenshotStarter::isEligible(*board(QStringLiteral("app_store_iphone_medium"), 1206, 2622)));
    EXPECT_TRUE(ScreenshotStarter::isEligible(*board(QStringLiteral("app_store_apple_watch"), 410, 502)));
    // Known presets, but with no preferred device, so a catalog entry alone is not enough.
    EXPECT_FALSE(ScreenshotStarter::isEligible(*board(QStringLiteral("app_store_header"), 4320, 1080)));
    EXPECT_FALSE(ScreenshotStarter::isEligible(*board(QStringLiteral("app_store_apple_tv"), 3840, 2160)));
    // The same pixels as the eligible medium iPhone: the preset decides, not the size.
    EXPECT_FALSE(ScreenshotStarter::isEligible(*board(std::nullopt, 1206, 2622)));
    EXPECT_FALSE(ScreenshotStarter::isEligible(*board(QStringLiteral("no_such_preset"), 1206, 2622)));
}

TEST(ScreenshotStarterCases, TheGenericDeviceSitsBetweenTheTextsAndTheBottomMargin)
{
    auto watch = board(QStringLiteral("app_store_apple_watch"), 410, 502);
    watch->setCameraProjection(VXCameraProjection::orthographic);
    // For an orthographic camera this height is used directly as the visible height, which is g
    // below.
    watch->setOrthoHeight(0.6f);
    const auto device = ScreenshotStarter::placeGenericDevice(*watch, 100, 200);
    EXPECT_EQ(device->assetName(), "Generic");
    EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::uiOnly);
    // The lower end of the texts as a fraction of the board height: line height, top padding and a
    // 0.05 gap, about 0.247. The watch has no subtitle, so the title is the last line.
    const double e = 17 * 1.37 / (0.5 * 502) + 10.46 / 100 + 0.05;
    const double g = 0.6;
    // The device may take 88% of the width or the whole band from e down to 0.94, whichever gives
    // the smaller height. Here that is 0.862 against 0.416, so the band decides.
    const double s = std::min(0.88 * (410 * g / 502) / (100.0 / 200.0), (0.94 - e) * g);
    const float b = VXModelTransforms::baseScale("Generic");
    EXPECT_FLOAT_EQ(device->scale().x, float(s / (b * 0.3)));
    EXPECT_FLOAT_EQ(device->scale().z, device->scale().x);
    // The middle of the band, measured upwards from the board's centre: (0.5 - 0.594) × 0.6, about
    // -0.056.
    EXPECT_FLOAT_EQ(device->positionOffset().y, float((0.5 - (e + 0.94) * 0.5) * g));
    EXPECT_LT(device->positionOffset().y, 0.0f); // below the title
    EXPECT_EQ(device->positionOffset().x, 0.0f);

    // Perspective cameras size the band from the field of view.
    auto phone = board(QStringLiteral("app_store_iphone_medium"), 1206, 2622);
    phone->setCameraProjection(VXCameraProjection::perspective);
    phone->setPerspectiveFOVDeg(30);
    const auto placed = ScreenshotStarter::placeGenericDevice(*phone, 1206, 2622);
    // This board has a subtitle, so the band starts below that line instead of the title, at about
    // 0.198.
    const double pe = 26 * 1.37 / (0.5 * 2622) + 12.1 / 100 + 0.05;
    // The visible height for 30° is tan 15° × 0.6, about 0.161. It is kept in float, as the
    // results are compared at float precision.
    const float pg = std::tan(30 * 3.1415925f / 360.0f) * 0.6f;
    const double ps = std::min(0.88 * (1206 * double(pg) / 2622) / (1206.0 / 2622.0), (0.94 - pe) * pg);
    EXPECT_FLOAT_EQ(placed->scale().y, float(ps / (b * 0.3)));
}

TEST(ScreenshotStarterCases, WithoutRoomOrWithoutAnImageTheDeviceKeepsItsDefaults)
{
    // Text sizes stop at 8, and on a height of 20 one such line takes 8 × 1.37 / 10 = 1.096 of the
    // board. That is already past 0.94, so no band is left.
    auto crowded = board(std::nullopt, 100, 20);
    const auto noRoom = ScreenshotStarter::placeGenericDevice(*crowded, 100, 200);
    EXPECT_EQ(noRoom->deviceStyle(), VXDeviceStyle::uiOnly);
    EXPECT_EQ(noRoom->scale(), (Float3 { 1, 1, 1 }));
    EXPECT_EQ(noRoom->positionOffset(), (Float3 {}));

    // A zero width leaves no usable aspect ratio to divide by, so fitting is skipped.
    const auto noImage = ScreenshotStarter::placeGenericDevice(*board("app_store_iphone_medium", 1206, 2622), 0, 200);
    EXPECT_EQ(noImage->scale(), (Float3 { 1, 1, 1 }));
    EXPECT_EQ(noImage->positionOffset(), (Float3 {}));
}
