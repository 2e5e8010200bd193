/*
 * Checks the default look given to an artboard made from a size preset: background, title text and
 * device. The styled() helper applies the style to an artboard that already holds a text, so a
 * test can tell whether that text was replaced or left alone. One test looks closely at a portrait
 * iPhone, a table covers further presets, and the last test covers presets that must change
 * nothing.
 */
#include "agent/MCPDefaultArtboardStyle.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <gtest/gtest.h>

using MCPDesignTools::MCPDefaultArtboardStyle;

namespace {

// Finds a preset by identifier. An unknown one marks the test as failed but does not stop it; the
// caller gets a default-made preset, static so that the returned reference stays valid.
const ArtboardSizePreset &preset(const QString &id)
{
    for (const auto &p : ArtboardSizePreset::all())
        if (p.id == id)
            return p;
    static ArtboardSizePreset missing;
    ADD_FAILURE() << "no preset " << id.toStdString();
    return missing;
}

std::shared_ptr<VXArtboard> styled(const QString &presetID)
{
    auto artboard = VXArtboard::make({});
    // A marker text. After styling, "kept" means that the style brought no title, and "Edit this
    // text" means that it replaced the block.
    artboard->setTextBlocks({ VXTextBlock::makeDefault("Kept", 0, "kept") });
    MCPDefaultArtboardStyle::makeDefaultDevice(*artboard, preset(presetID));
    return artboard;
}

TEST(DefaultArtboardStyle, PortraitIPhoneGetsTitleAndClayDevice)
{
    const auto artboard = styled("app_store_iphone_6_5");
    EXPECT_EQ(artboard->backgroundStyle(), VXArtboardBackgroundStyle::color(*Color::fromHex(u"#F3ECE2")));
    // Still one block: the default title takes the place of the marker and is not added beside it.
    ASSERT_EQ(artboard->textBlocks().size(), 1u);
    EXPECT_EQ(artboard->textBlocks()[0].string, "Edit this text");
    EXPECT_EQ(artboard->textBlocks()[0].role, "Title");
    EXPECT_EQ(artboard->textBlocks()[0].fontFamily, "Avenir Next");
    ASSERT_EQ(artboard->models().size(), 1u);
    const auto &device = *artboard->models()[0];
    EXPECT_EQ(device.assetName(), "iPhone15ProMax");
    EXPECT_EQ(device.deviceStyle(), VXDeviceStyle::clay);
    EXPECT_EQ(device.clayColor().hexString(false), "#666666");
    EXPECT_EQ(device.positionOffset(), *preset("app_store_iphone_6_5").preferred3DModelOffset);
    EXPECT_EQ(device.rotationEuler(), (Float3 { 0, 0, 0 }));
    EXPECT_EQ(device.scale(), (Float3 { 1, 1, 1 }));
    // The device names itself as its source.
    EXPECT_EQ(device.sourceModelID(), device.id());
    // The overlay settings exist but name no placeholder picture. In the table below, the rows
    // with a placeholder have no overlay settings at all.
    ASSERT_TRUE(device.dynamicOverlayConfig());
    EXPECT_FALSE(device.dynamicOverlayConfig()->placeholderImageAssetName);
}

TEST(DefaultArtboardStyle, PerPresetTable)
{
    // What each preset must give: whether the title replaces the marker text, whether the device
    // comes without overlay settings, and its hinge angle. A closed device has an angle of 0,
    // which is not the same as having none.
    const struct {
        const char *preset;
        bool title;
        bool placeholder;
        std::optional<float> hinge;
    } cases[] = {
        { "app_store_ipad", false, false, std::nullopt },
        { "app_store_mac", false, false, std::nullopt },
        { "app_store_iphone_duo", false, true, 180.0f },
        { "app_store_iphone_duo_closed", false, true, 0.0f },
        // Further sizes of a named class look like their class.
        { "app_store_iphone_6_7", true, false, std::nullopt },
        { "app_store_iphone_5_5", true, false, std::nullopt },
        { "app_store_ipad_12_9", false, false, std::nullopt },
        { "app_store_mac_1280", false, false, std::nullopt },
        { "app_store_apple_watch_series_3", false, false, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        const auto artboard = styled(c.preset);
        EXPECT_EQ(artboard->textBlocks()[0].string, c.title ? "Edit this text" : "kept");
        // A preset may prefer a model that is not among the known assets. No device is added then,
        // and the device checks for that row are skipped, while the title has already been
        // checked.
        if (!VXModelTransforms::knownAssetNames().contains(*preset(c.preset).preferred3DModel)) {
            EXPECT_TRUE(artboard->models().empty());
            continue;
        }
        ASSERT_EQ(artboard->models().size(), 1u);
        const auto &device = *artboard->models()[0];
        // The two are opposites: a placeholder device must have no overlay settings, and any other
        // device must have them.
        EXPECT_EQ(device.dynamicOverlayConfig().has_value(), !c.placeholder);
        EXPECT_EQ(device.hingeAngleDeg(), c.hinge);
    }
}

TEST(DefaultArtboardStyle, OutsideTheTableNothingChanges)
{
    for (const char *id :
        { "app_store_header", "app_store_search_results", "app_store_creative_universal", "app_store_visionos" }) {
        SCOPED_TRACE(id);
        const auto artboard = styled(id);
        EXPECT_EQ(artboard->textBlocks()[0].string, "kept");
        EXPECT_TRUE(artboard->models().empty());
        // Compared with an untouched new artboard, so the check holds whatever the model's own
        // default background is.
        EXPECT_EQ(artboard->backgroundStyle(), VXArtboard::make({})->backgroundStyle());
    }
    EXPECT_EQ(MCPDefaultArtboardStyle::defaultBackground(&preset("app_store_header")),
        VXArtboardBackgroundStyle::color(Color::white()));
    // The preset is passed as a pointer, and null stands for no preset. That gives white, as the
    // header does, while the iPad gets the same tint as the iPhone above.
    EXPECT_EQ(MCPDefaultArtboardStyle::defaultBackground(nullptr), VXArtboardBackgroundStyle::color(Color::white()));
    EXPECT_EQ(MCPDefaultArtboardStyle::defaultBackground(&preset("app_store_ipad")),
        VXArtboardBackgroundStyle::color(*Color::fromHex(u"#F3ECE2")));
}

} // namespace
