/*
 * Checks how the foldable's calibration resource is located and how a configuration is read from a
 * device. The first test and the device test rely on the shipped resources, while the lookup test
 * points the resource variable at a folder of its own.
 */
#include "model/devices/VXDuoConfiguration.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/FileLocations.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

TEST(DuoConfiguration, TheShippedCalibrationMakesTheFoldableAvailable)
{
    // The later checks build on this path, so the test stops here if the calibration is absent.
    const QString calibration = FileLocations::resourcePath(VXDuoConfiguration::calibrationResourceName);
    ASSERT_FALSE(calibration.isEmpty());
    const auto &source = VXDuoConfiguration::Source::main();
    ASSERT_TRUE(source);
    EXPECT_TRUE(VXDuoConfiguration::isAvailable());
    EXPECT_EQ(source->calibrationURL, QUrl::fromLocalFile(calibration));
    EXPECT_EQ(source->assetURL.fileName(), "iPhoneDuo.usdz");
    EXPECT_TRUE(VXModelTransforms::knownAssetNames().contains("iPhoneDuo"));

    QTemporaryDir empty;
    EXPECT_FALSE(VXDuoConfiguration::Source::fromResourceURL(QUrl::fromLocalFile(empty.path())));
    EXPECT_FALSE(VXDuoConfiguration::Source::fromResourceURL(std::nullopt));
}

TEST(DuoConfiguration, SourceIsFoundByItsCalibrationResource)
{
    QTemporaryDir resources;
    const QByteArray saved = qgetenv("GLIMMET_RESOURCES");
    // Declared after the folder, so it runs first on leaving the scope, even when an ASSERT
    // returns early.
    const auto restore = qScopeGuard([&] { qputenv("GLIMMET_RESOURCES", saved); });
    qputenv("GLIMMET_RESOURCES", resources.path().toUtf8());
    // The same call fails here and succeeds after the file is written, so findSource() has to look
    // again each time and must not remember the first answer.
    EXPECT_FALSE(VXDuoConfiguration::findSource());
    QFile file(resources.filePath(VXDuoConfiguration::calibrationResourceName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty object is enough, because the source is found by the file being there and its
    // values are not needed for that.
    file.write("{}");
    file.close();
    EXPECT_TRUE(VXDuoConfiguration::findSource());
}

TEST(DuoConfiguration, ReadsTheDeviceWithDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        std::optional<float> hinge;
        float angle;
    };
    // The device refuses a NaN and keeps the foldable's 90.
    const Row rows[] = { { std::nullopt, 180 }, { -10, 0 }, { 250, 180 }, { nan, 90 }, { 72.5f, 72.5f } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.hinge ? *row.hinge : -1);
        // A fresh device for each row starts at 90 degrees, which is what the NaN row falls back
        // to.
        VXModelInstance device("iPhoneDuo");
        // The setter stores -10 and 250 as given, so the clamping to 0..180 seen below happens in
        // forDevice().
        device.setHingeAngleDeg(row.hinge);
        const auto configuration = VXDuoConfiguration::forDevice(device);
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->angle, row.angle);
        EXPECT_TRUE(configuration->showsCutout);
        EXPECT_EQ(configuration->source, *VXDuoConfiguration::Source::main());
    }
    VXModelInstance device("iPhoneDuo");
    device.setCoverScreenImageURL(QUrl::fromLocalFile("/shots/cover.png"));
    EXPECT_EQ(VXDuoConfiguration::forDevice(device)->coverImageURL, QUrl::fromLocalFile("/shots/cover.png"));
    EXPECT_FALSE(VXDuoConfiguration::forDevice(VXModelInstance("iPhone17ProMax")));

    // A NaN angle never equals, so such a configuration always counts as changed.
    VXDuoConfiguration a, b;
    EXPECT_EQ(a, b);
    a.angle = b.angle = nan;
    EXPECT_NE(a, b);
}
