#include "TemplatesTestSupport.h"
#include "model/core/SceneUnits.h"
#include "model/devices/VXModelTransforms.h"
#include "model/templates/ScreenshotStarter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Line = ScreenshotStarter::Line;
using Layout = ScreenshotStarter::Layout;

std::shared_ptr<VXArtboard> board(std::optional<QString> presetID, float widthPx, float heightPx)
{
    auto artboard = makeTestArtboard(widthPx, heightPx);
    artboard->setSizePresetID(std::move(presetID));
    return artboard;
}

struct LayoutCase {
    const char *name;
    std::optional<QString> presetID;
    float width;
    float height;
    Layout expected;
};

class StarterLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(StarterLayout, FollowsThePresetOrScalesThePhoneLayout)
{
    const auto &c = GetParam();
    const Layout layout = ScreenshotStarter::layout(*board(c.presetID, c.width, c.height));
    EXPECT_EQ(layout.title, c.expected.title);
    ASSERT_EQ(layout.subtitle.has_value(), c.expected.subtitle.has_value());
    if (layout.subtitle) {
        EXPECT_EQ(layout.subtitle->size, c.expected.subtitle->size);
        EXPECT_NEAR(layout.subtitle->top, c.expected.subtitle->top, 1e-9);
    }
}

// The custom 1290 × 2796 portrait board against the 1206 × 2622 phone reference.
const double customK = std::sqrt((1290.0 * 2796.0) / (1206.0 * 2622.0));

INSTANTIATE_TEST_SUITE_P(Cases, StarterLayout,
    ::testing::Values(LayoutCase { "medium", QStringLiteral("app_store_iphone_medium"), 1206, 2622,
                          { { 50, 5.89 }, Line { 26, 12.1 } } },
        // A preset's entry stands whatever the board's pixel size.
        LayoutCase { "iphone", QStringLiteral("app_store_iphone"), 500, 500, { { 53, 5.92 }, Line { 28, 12.14 } } },
        LayoutCase { "watch", QStringLiteral("app_store_apple_watch"), 422, 514, { { 17, 10.46 }, std::nullopt } },
        LayoutCase { "custom", std::nullopt, 1290, 2796,
            { { 53, 5.89 }, Line { 28, (12.1 - 5.89) * (2622.0 / 2796.0) * customK + 5.89 } } },
        // Wider than high takes the landscape reference; a square board the portrait one.
        LayoutCase { "landscape", std::nullopt, 2622, 1206, { { 50, 6.64 }, Line { 26, 20.15 } } },
        LayoutCase { "square", std::nullopt, 2000, 2000,
            { { 56, 5.89 },
                Line { 29, (12.1 - 5.89) * (2622.0 / 2000.0) * std::sqrt(4e6 / (1206.0 * 2622.0)) + 5.89 } } },
        LayoutCase { "tiny", std::nullopt, 20, 40,
            { { 8, 5.89 },
                Line { 8, (12.1 - 5.89) * (2622.0 / 40.0) * std::sqrt(800.0 / (1206.0 * 2622.0)) + 5.89 } } },
        LayoutCase { "huge", std::nullopt, 20000, 40000,
            { { 288, 5.89 },
                Line { 288, (12.1 - 5.89) * (2622.0 / 40000.0) * std::sqrt(8e8 / (1206.0 * 2622.0)) + 5.89 } } },
        LayoutCase { "zeroHeight", std::nullopt, 1000, 0, { { 50, 6.64 }, Line { 26, 20.15 } } },
        // Without pixels the reference stands unscaled.
        LayoutCase { "zeroWidth", std::nullopt, 0, 2622, { { 50, 5.89 }, Line { 26, 12.1 } } },
        // A preset without an entry of its own scales like a custom size.
        LayoutCase { "header", QStringLiteral("app_store_header"), 4320, 1080,
            { { std::round(50 * std::sqrt((4320.0 * 1080.0) / (2622.0 * 1206.0))), 6.64 },
                Line { std::round(26 * std::sqrt((4320.0 * 1080.0) / (2622.0 * 1206.0))),
                    (20.15 - 6.64) * (1206.0 / 1080.0) * std::sqrt((4320.0 * 1080.0) / (2622.0 * 1206.0)) + 6.64 } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScreenshotStarter, StarterTextsAreTheTitleAboveTheSubtitle)
{
    const auto artboard = board(QStringLiteral("app_store_iphone_medium"), 1206, 2622);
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
    EXPECT_NE(title.id, subtitle.id);
    for (const VXTextBlock &block : blocks) {
        EXPECT_EQ(block.fontFamily, "Avenir Next");
        EXPECT_EQ(block.color.hexKey(), "#929292FF");
        EXPECT_EQ(block.alignment, TextAlignment::center);
        EXPECT_EQ(block.horizontalAlignment, VXHorizontalAlignment::center);
        EXPECT_EQ(block.sidePaddingMode, VXSidePaddingMode::uniform);
        EXPECT_EQ(block.paddingSides, 5);
        EXPECT_EQ(block.paddingLeft, 5);
        EXPECT_EQ(block.paddingRight, 5);
        EXPECT_TRUE(block.usesTopAnchoredLineHeight);
        EXPECT_TRUE(block.areLigaturesEnabled);
        EXPECT_FALSE(block.translatedString);
        EXPECT_TRUE(block.textStrokes.empty());
        EXPECT_FALSE(block.textBackground);
        EXPECT_FALSE(block.scaleToSingleLine);
    }

    // The watch has no room for a subtitle.
    const auto watch = ScreenshotStarter::makeTextBlocks(*board(QStringLiteral("app_store_apple_watch"), 422, 514));
    ASSERT_EQ(watch.size(), 1u);
    EXPECT_EQ(watch[0].sizePt, 17);
    EXPECT_EQ(ScreenshotStarter::layouts().size(), 17);
}

TEST(ScreenshotStarter, EligibleOnlyForCatalogPresetsWithAPreferredDevice)
{
    const struct {
        std::optional<QString> preset;
        bool eligible;
    } rows[] = {
        { QStringLiteral("app_store_iphone_medium"), true },
        { QStringLiteral("app_store_apple_watch"), true },
        { QStringLiteral("app_store_header"), false },
        { QStringLiteral("app_store_apple_tv"), false },
        { std::nullopt, false },
        { QStringLiteral("no_such_preset"), false },
    };
    for (const auto &row : rows)
        EXPECT_EQ(ScreenshotStarter::isEligible(*board(row.preset, 1206, 2622)), row.eligible)
            << row.preset.value_or(QStringLiteral("custom")).toStdString();
}

TEST(ScreenshotStarter, TheGenericDeviceFillsTheBandBelowTheTexts)
{
    // e: the band's top (the lowest text's bottom and a margin); g: the visible height at
    // the device's distance, from the orthographic height or the field of view.
    const struct {
        const char *name;
        std::optional<QString> preset;
        float width;
        float height;
        std::optional<float> orthoHeight;
        float fieldOfView;
        double imageWidth;
        double imageHeight;
        double e;
        double g;
    } rows[] = {
        { "medium phone, default camera", QStringLiteral("app_store_iphone_medium"), 1206, 2622, std::nullopt, 35, 1179,
            2556, 26 * 1.37 / (0.5 * 2622) + 0.121 + 0.05, std::tan(35 * 3.1415925 / 360) * 0.6 },
        { "phone, narrower view", QStringLiteral("app_store_iphone_medium"), 1206, 2622, std::nullopt, 30, 1206, 2622,
            26 * 1.37 / (0.5 * 2622) + 0.121 + 0.05, std::tan(30 * 3.1415925 / 360) * 0.6 },
        // A title only: the band starts below it.
        { "watch, orthographic", QStringLiteral("app_store_apple_watch"), 410, 502, 0.6f, 35, 100, 200,
            17 * 1.37 / (0.5 * 502) + 0.1046 + 0.05, 0.6 },
    };
    const double base = VXModelTransforms::baseScale("Generic");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto artboard = board(row.preset, row.width, row.height);
        if (row.orthoHeight) {
            artboard->setCameraProjection(VXCameraProjection::orthographic);
            artboard->setOrthoHeight(*row.orthoHeight);
        } else {
            artboard->setCameraProjection(VXCameraProjection::perspective);
            artboard->setPerspectiveFOVDeg(row.fieldOfView);
        }
        const auto device
            = ScreenshotStarter::placeGenericDevice(*artboard, qint64(row.imageWidth), qint64(row.imageHeight));
        EXPECT_EQ(device->assetName(), "Generic");
        EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::uiOnly);
        const double fit = std::min(
            0.88 * (row.width * row.g / row.height) / (row.imageWidth / row.imageHeight), (0.94 - row.e) * row.g);
        const double scale = fit / (base * 0.3);
        EXPECT_NEAR(device->scale().x, scale, 1e-4);
        EXPECT_EQ(device->scale().y, device->scale().x);
        EXPECT_EQ(device->scale().z, device->scale().x);
        EXPECT_NEAR(device->positionOffset().y, (0.5 - (row.e + 0.94) * 0.5) * row.g, 1e-4);
        EXPECT_LT(device->positionOffset().y, 0.0f); // below the texts
        EXPECT_EQ(device->positionOffset().x, 0);
    }
}

TEST(ScreenshotStarter, WithoutAnImageSizeOrRoomTheDeviceKeepsANewDevicesPlace)
{
    const struct {
        const char *name;
        std::optional<QString> preset;
        float width;
        float height;
        qint64 imageWidth;
    } rows[] = {
        { "no image size", QStringLiteral("app_store_iphone_medium"), 1206, 2622, 0 },
        { "texts reach the bottom band", QStringLiteral("app_store_apple_watch"), 40, 40, 100 },
        { "a custom board too flat", std::nullopt, 100, 20, 100 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto device
            = ScreenshotStarter::placeGenericDevice(*board(row.preset, row.width, row.height), row.imageWidth, 200);
        EXPECT_EQ(device->deviceStyle(), VXDeviceStyle::uiOnly);
        EXPECT_EQ(device->scale(), (Float3 { 1, 1, 1 }));
        EXPECT_EQ(device->positionOffset(), (Float3 { 0, 0, 0 }));
    }
}

} // namespace
