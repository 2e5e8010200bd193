/*
 * Decides whether the foldable can be used and gathers its settings from a model instance into one
 * comparable value. The calibration file decides availability: its folder lookup is kept in a
 * static, and a test override sits in front of it in isAvailable. forDevice passes that gate
 * first, then reads the hinge angle, cover image and cutout flag. The two screen planes are
 * independent of the gate and are built on first use.
 */
#include "model/devices/VXDuoConfiguration.h"

#include "model/devices/VXModelInstance.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cmath>

namespace {

// -1: the real lookup; 0 or 1: forced by a test.
std::atomic<int> availabilityOverride { -1 };

bool isReadableFile(const QString &path)
{
    // A directory of the same name is refused, and so is a file the process may not read.
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

std::optional<VXDuoConfiguration::Source> VXDuoConfiguration::Source::fromResourceURL(
    const std::optional<QUrl> &resourceURL)
{
    if (!resourceURL || !resourceURL->isLocalFile())
        return std::nullopt;
    const QDir folder(resourceURL->toLocalFile());
    const QString calibration = folder.filePath(calibrationResourceName);
    // The model is built in code; its file name stays the key the model cache uses.
    if (!isReadableFile(calibration))
        return std::nullopt;
    // The asset path is filled in without checking that such a file exists.
    return Source { QUrl::fromLocalFile(folder.filePath(assetResourceName)), QUrl::fromLocalFile(calibration) };
}

const std::optional<VXDuoConfiguration::Source> &VXDuoConfiguration::Source::main()
{
    // A failed lookup is kept too, so a calibration file that appears later goes unnoticed until
    // the process restarts.
    static const std::optional<Source> source = [] {
        const QString folder = FileLocations::resources();
        return folder.isEmpty() ? std::nullopt : fromResourceURL(QUrl::fromLocalFile(folder));
    }();
    return source;
}

bool VXDuoConfiguration::findSource()
{
    return !FileLocations::resourcePath(calibrationResourceName).isEmpty();
}

bool VXDuoConfiguration::isAvailable()
{
    // Loaded once into a local so that both tests see the same value even if another thread
    // changes the override.
    const int forced = availabilityOverride.load();
    if (forced >= 0)
        return forced == 1;
    return Source::main().has_value();
}

void VXDuoConfiguration::overrideAvailabilityForTesting(std::optional<bool> available)
{
    availabilityOverride.store(available ? (*available ? 1 : 0) : -1);
}

float VXDuoConfiguration::clampedAngle(std::optional<float> degrees)
{
    // Infinities are caught here, before the range tests, so negative infinity gives 180 and not
    // 0.
    if (!degrees || !std::isfinite(*degrees))
        return 180;
    if (*degrees < 0)
        return 0;
    return *degrees >= 180 ? 180.0f : *degrees;
}

std::optional<VXDuoConfiguration> VXDuoConfiguration::forDevice(const VXModelInstance &model)
{
    // Both checks are needed: an override of true makes isAvailable() pass while no source was
    // found, and main() is dereferenced below.
    if (model.assetName() != QLatin1String("iPhoneDuo") || !isAvailable() || !Source::main())
        return std::nullopt;
    VXDuoConfiguration configuration;
    configuration.angle = clampedAngle(model.hingeAngleDeg());
    configuration.coverImageURL = model.coverScreenImageURL();
    // A device that has no cutout setting shows the cutout.
    configuration.showsCutout = model.showsDisplayCutout().value_or(true);
    configuration.source = *Source::main();
    return configuration;
}

const VXModelTransforms::OverlayPlaneConfig &VXDuoConfiguration::coverScreenPlane()
{
    static const VXModelTransforms::OverlayPlaneConfig plane = [] {
        VXModelTransforms::OverlayPlaneConfig c;
        c.size = { 0.07948724f, 0.11525083f };
        c.positionOffset = { 0, 0, 0 };
        c.normalAxis = { 0, 0, 1 };
        c.zOffset = 0.0001f;
        c.cornerRadiusFactor = 0;
        c.overscanFactor = 1;
        // Callout offsets take their horizontal sign from this flag, so changing it mirrors them
        // too.
        c.flipHorizontal = true;
        c.flipVertical = false;
        c.bezelSize = 0;
        return c;
    }();
    return plane;
}

const VXModelTransforms::OverlayPlaneConfig &VXDuoConfiguration::innerScreenPlane()
{
    static const VXModelTransforms::OverlayPlaneConfig plane = [] {
        // Starts from the shared overlay config and replaces three fields; size and the remaining
        // fields follow any change made there.
        VXModelTransforms::OverlayPlaneConfig c = VXModelTransforms::duoOverlayPlaneConfig();
        c.flipHorizontal = true;
        c.zOffset = 0.0001f;
        c.overscanFactor = 1;
        return c;
    }();
    return plane;
}
