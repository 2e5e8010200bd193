/*
 * Checks the table of device finishes, then how a device turns its stored finish id into a
 * selected finish. A finish is returned just for the realistic style, for an id the catalogue
 * knows on that asset, and with a texture prefix. The last test also pins which properties that
 * lookup observes.
 */
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXModelInstance.h"

#include <gtest/gtest.h>

TEST(DeviceFinishCatalog, OnlyTheNewestPhoneHasFinishes)
{
    const auto set = VXDeviceFinishCatalog::finishes("iPhone18ProMax");
    ASSERT_TRUE(set);
    // The labels are gathered into a list so that their order is checked along with their names.
    QStringList labels;
    for (const auto &f : set->finishes)
        labels << f.label;
    EXPECT_EQ(labels, (QStringList { "Burgundy", "Glacier", "Silver", "Black" }));
    // Black comes last and has no texture prefix, which is why a device set to it reports no
    // selected finish further down.
    EXPECT_FALSE(set->finishes.back().resourcePrefix);
    EXPECT_EQ(set->finishes[0].resourcePrefix, QStringLiteral("iPhone18ProMax-Burgundy"));
    EXPECT_EQ(set->finishes[2].swatch, Color::rgba(0.91, 0.91, 0.91));
    EXPECT_EQ(set->meshNames, (std::vector<QString> { "BodyMesh", "Case_Black", "ButtonsMesh" }));
    EXPECT_EQ(set->roughnessTextureName, QStringLiteral("iPhone18ProMax-Finish-Roughness"));

    for (const char *name : { "iPhone17ProMax", "Generic", "iPhoneDuo", "", "iPhone16", "AppleWatchSeries7" })
        EXPECT_FALSE(VXDeviceFinishCatalog::finishes(name)) << name;
}

TEST(DeviceFinishCatalog, FinishLookupIsExact)
{
    const auto glacier = VXDeviceFinishCatalog::finish(QStringLiteral("iphone18pro.glacier.v1"), "iPhone18ProMax");
    ASSERT_TRUE(glacier);
    EXPECT_EQ(glacier->label, QStringLiteral("Glacier"));
    // An id is looked up within one asset, so a valid id on another phone finds nothing.
    EXPECT_FALSE(VXDeviceFinishCatalog::finish(QStringLiteral("iphone18pro.glacier.v1"), "iPhone17ProMax"));
    EXPECT_FALSE(VXDeviceFinishCatalog::finish(QStringLiteral("IPHONE18PRO.GLACIER.V1"), "iPhone18ProMax"));
    EXPECT_FALSE(VXDeviceFinishCatalog::finish(std::nullopt, "iPhone18ProMax"));
}

TEST(DeviceFinishCatalog, FinishesDifferingOnlyInTexturePrefixDiffer)
{
    auto a = *VXDeviceFinishCatalog::finish(QStringLiteral("iphone18pro.silver.v1"), "iPhone18ProMax");
    auto b = a;
    EXPECT_EQ(a, b);
    // Equality has to include the prefix, or a switch between textured and untextured variants
    // would go unnoticed.
    b.resourcePrefix.reset();
    EXPECT_NE(a, b);
}

TEST(DeviceFinishCatalog, SelectedFinishNeedsTheRealisticStyleAndTextures)
{
    VXModelInstance device("iPhone18ProMax");
    EXPECT_FALSE(device.selectedFinish());
    device.setRealisticFinish(QStringLiteral("iphone18pro.black.v1"));
    EXPECT_FALSE(device.selectedFinish()) << "Black keeps the model's own material";
    device.setRealisticFinish(QStringLiteral("iphone18pro.silver.v1"));
    ASSERT_TRUE(device.selectedFinish());
    EXPECT_EQ(device.selectedFinish()->label, QStringLiteral("Silver"));
    // The setter accepts an id the catalogue does not know, and the lookup then yields nothing.
    device.setRealisticFinish(QStringLiteral("iphone18pro.unknown"));
    EXPECT_FALSE(device.selectedFinish());

    device.setRealisticFinish(QStringLiteral("iphone18pro.silver.v1"));
    for (VXDeviceStyle style : { VXDeviceStyle::clay, VXDeviceStyle::uiOnly }) {
        device.setDeviceStyle(style);
        EXPECT_FALSE(device.selectedFinish());
        // Outside the realistic style only the style is read.
        int changes = 0;
        // The first callable is run to record what it reads, and the second is called when one of
        // those properties changes.
        auto token = ObservationTracking::track([&] { (void)device.selectedFinish(); }, [&] { ++changes; });
        device.setRealisticFinish(QStringLiteral("iphone18pro.glacier.v1"));
        // The trailing space makes this a different name, hence a real change. The next line
        // restores the name so that the finish can be found again.
        device.assignAssetName("iPhone18ProMax ");
        device.assignAssetName("iPhone18ProMax");
        EXPECT_EQ(changes, 0);
        // The style was the one property read, so this is the change that notifies. The finish set
        // meanwhile then shows up.
        device.setDeviceStyle(VXDeviceStyle::realistic);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(device.selectedFinish()->label, QStringLiteral("Glacier"));
        // Puts silver back so the next style starts from the same state.
        device.setRealisticFinish(QStringLiteral("iphone18pro.silver.v1"));
    }
}
