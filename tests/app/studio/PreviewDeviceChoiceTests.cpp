/*
 * Checks how a preset name and a pixel size become a preview device, and how an artboard becomes a
 * text key. A table drives the device choice with plain values, while the key is read from
 * artboards built from an Init, which also exercises the conversion of model units to pixels. A
 * null artboard has a defined answer in both.
 */
#include "app/studio/PreviewDeviceChoice.h"
#include "model/core/VXArtboard.h"

#include <gtest/gtest.h>

using namespace PreviewDeviceChoice;

TEST(PreviewDeviceChoiceTest, TheDeviceFollowsThePresetThenTheExactSizeThenTheAspect)
{
    struct Case {
        std::optional<QString> preset;
        QSize pixels;
        Device expected;
    };
    // The third row pairs an iPhone preset with 2048 × 2732, so it fails if the pixels are
    // consulted before the name. 1500 × 2000 matches by aspect: 0.75 against the iPad's 2048 /
    // 2732 = 0.7496.
    const Case cases[] = {
        { "app_store_ipad", { 10, 10 }, Device::iPad },
        { "APP_STORE_MAC", { 10, 10 }, Device::mac },
        // Not in the table: the word decides, the iPhone before the Mac.
        { "app_store_iphone_medium", { 2048, 2732 }, Device::iPhone },
        { "iphone_for_mac", { 10, 10 }, Device::iPhone },
        { "custom_square", { 2732, 2048 }, Device::iPad },
        { std::nullopt, { 2796, 1290 }, Device::iPhone },
        { std::nullopt, { 1800, 2880 }, Device::mac },
        // 1920 × 1080 is nearest the iPhone (0.101) but not within 0.06: the iPhone anyway.
        { std::nullopt, { 1920, 1080 }, Device::iPhone },
        { std::nullopt, { 1600, 1000 }, Device::mac },
        { std::nullopt, { 1500, 2000 }, Device::iPad },
        { std::nullopt, { 0, 0 }, Device::iPhone },
    };
    for (const auto &c : cases)
        EXPECT_EQ(device(c.preset, c.pixels), c.expected) << c.preset.value_or("nil").toStdString();
    EXPECT_EQ(device(nullptr), Device::iPhone);
    EXPECT_EQ(basePixelSize(Device::iPhone), QSize(1290, 2796));
    EXPECT_EQ(deviceID(Device::iPad), "ipad_appstore_129");
}

TEST(PreviewDeviceChoiceTest, TheSelectionKeyNamesTheArtboardPresetAndPixels)
{
    EXPECT_EQ(selectionKey(nullptr), "none");
    VXArtboard::Init init;
    init.id = QUuid("{6f1e6c8a-1b2c-4d3e-8f90-a1b2c3d4e5f6}");
    init.sizePresetID = "App_Store_IPhone";
    // The model size counts in units of 800 pixels: 1.6125 × 800 = 1290 and 3.495 × 800 = 2796.
    init.size = { 1.6125f, 3.495f };
    const auto artboard = VXArtboard::make(init);
    EXPECT_EQ(selectionKey(artboard.get()), "6F1E6C8A-1B2C-4D3E-8F90-A1B2C3D4E5F6|app_store_iphone|1290x2796");
    init.sizePresetID.reset();
    // A missing preset is written as a word, so the key keeps its three fields.
    EXPECT_EQ(selectionKey(VXArtboard::make(init).get()), "6F1E6C8A-1B2C-4D3E-8F90-A1B2C3D4E5F6|nil|1290x2796");
    // -0.0006 × 800 = -0.48, which has to come out as 0 and not as -1.
    EXPECT_EQ(pixelSize(1.6125f, -0.0006f), QSize(1290, 0));
}
