/*
 * Supplies the foldable's model-side facts: whether its calibration is present, the configuration
 * read from a device, its screen planes, and the fixed transforms for the cover anchor and the
 * inner screen's texture. Availability runs from the test override to a source looked up once and
 * kept. configuration() needs that source before it reads the device. The planes and transforms
 * are constants that need neither a source nor a device.
 */
#include "model/devices/VXDuoRuntime.h"

#include "model/devices/VXModelInstance.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cmath>

namespace {

// -1: the real lookup; 0 or 1: forced by a test.
std::atomic<int> availabilityOverride{-1};

// Follows symbolic links, so a link to a readable file passes.
bool isReadableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

// The message depends on the kind alone; the last branch serves unexpectedJoints. The material
// name isn't in what(), so a handler that wants it must call materialName().
VXDuoRuntime::ContractError::ContractError(Kind kind, QString materialName)
    : std::runtime_error(kind == Kind::missingMaterial ? "foldable device: missing material"
                         : kind == Kind::invalidCalibration ? "foldable device: invalid joint poses"
                         : kind == Kind::missingRig         ? "foldable device: missing rig"
                                                            : "foldable device: unexpected joints"),
      m_kind(kind), m_materialName(std::move(materialName))
{
}

std::optional<VXDuoRuntime::Source> VXDuoRuntime::Source::fromResourceURL(const std::optional<QUrl> &resourceURL)
{
    // A web or other non-file URL is refused because the checks below need a path on disk.
    if (!resourceURL || !resourceURL->isLocalFile())
        return std::nullopt;
    const QDir folder(resourceURL->toLocalFile());
    const QString calibration = folder.filePath(calibrationResourceName);
    // The model is built in code; its file name stays the key the model cache uses.
    if (!isReadableFile(calibration))
        return std::nullopt;
    return Source{QUrl::fromLocalFile(folder.filePath(assetResourceName)), QUrl::fromLocalFile(calibration)};
}

const std::optional<VXDuoRuntime::Source> &VXDuoRuntime::Source::main()
{
    // Initialising a function-local static is thread-safe, so concurrent first callers share one
    // lookup.
    static const std::optional<Source> source = [] {
        const QString folder = FileLocations::resources();
        return folder.isEmpty() ? std::nullopt : fromResourceURL(QUrl::fromLocalFile(folder));
    }();
    return source;
}

bool VXDuoRuntime::findSource()
{
    // Ignores both the override and the kept source, so it can differ from isAvailable() within
    // one process.
    return !FileLocations::resourcePath(calibrationResourceName).isEmpty();
}

bool VXDuoRuntime::isAvailable()
{
    const int forced = availabilityOverride.load();
    if (forced >= 0)
        return forced == 1;
    return Source::main().has_value();
}

void VXDuoRuntime::overrideAvailabilityForTesting(std::optional<bool> available)
{
    // This override belongs to this class's statics; forcing VXDuoConfiguration leaves it
    // untouched, so a test that uses both must set both.
    availabilityOverride.store(available ? (*available ? 1 : 0) : -1);
}

// Keeps the configuration's angle finite, which its equality needs, since NaN would differ from
// itself. For example, -10 gives 0, 75 stays 75 and 200 gives 180.
float VXDuoRuntime::clampedAngle(std::optional<float> degrees)
{
    if (!degrees || !std::isfinite(*degrees))
        return 180;
    if (*degrees < 0)
        return 0;
    return *degrees >= 180 ? 180.0f : *degrees;
}

std::optional<VXDuoRuntime::Configuration> VXDuoRuntime::configuration(const VXModelInstance &model)
{
    // The asset name is tested first, so other devices don't trigger the file lookup.
    if (model.assetName() != QLatin1String("iPhoneDuo") || !isAvailable() || !Source::main())
        return std::nullopt;
    Configuration configuration;
    configuration.angle = clampedAngle(model.hingeAngleDeg());
    configuration.coverImageURL = model.coverScreenImageURL();
    configuration.showsCutout = model.showsDisplayCutout().value_or(true);
    configuration.source = *Source::main();
    return configuration;
}

const VXModelTransforms::OverlayPlaneConfig &VXDuoRuntime::coverScreenPlane()
{
    // Callers get a reference to one shared object that lives until the process exits.
    static const VXModelTransforms::OverlayPlaneConfig plane = [] {
        VXModelTransforms::OverlayPlaneConfig c;
        c.size = {0.07948724f, 0.11525083f};
        c.positionOffset = {0, 0, 0};
        c.normalAxis = {0, 0, 1};
        c.zOffset = 0.0001f;
        c.cornerRadiusFactor = 0;
        c.overscanFactor = 1;
        c.flipHorizontal = true;
        c.flipVertical = false;
        c.bezelSize = 0;
        return c;
    }();
    return plane;
}

const VXModelTransforms::OverlayPlaneConfig &VXDuoRuntime::innerScreenPlane()
{
    static const VXModelTransforms::OverlayPlaneConfig plane = [] {
        VXModelTransforms::OverlayPlaneConfig c = VXModelTransforms::duoOverlayPlaneConfig();
        // These assignments must follow the copy, which would otherwise overwrite them.
        c.flipHorizontal = true;
        c.zOffset = 0.0001f;
        c.overscanFactor = 1;
        return c;
    }();
    return plane;
}

Scene3DTransform VXDuoRuntime::coverAnchorOffset()
{
    Scene3DTransform t;
    t.scale = {1, 1, 1};
    // A unit quaternion whose scalar part is practically 0, which is a half turn.
    t.rotation = {0, 1, 0, 7.54979e-08f};
    t.translation = {-0.041232225f, 0, 0.0054670088f};
    return t;
}

Scene3DTextureTransform VXDuoRuntime::innerScreenTextureTransform()
{
    // The inner display's rectangle in the model's texture space, v measured from the top.
    const float uMin = 0.0035334309f, uMax = 0.99822176f;
    const float vMin = 0.011277437f, vMax = 0.99812067f;
    // Both spans are divisors below; here they are about 0.9947 and 0.9868, so neither is near
    // zero.
    const float du = uMax - uMin, dv = vMax - vMin;
    Scene3DTextureTransform t;
    // Scaling first and then offsetting gives (u - uMin) / du, which takes uMin to 0 and uMax to
    // 1. Vertically the input counts from the bottom, so the lower edge sits at 1 - vMax and lands
    // on 0, hence vMax - 1. The offsets come to about -0.0036 and -0.0019.
    t.offset = {-uMin / du, (vMax - 1) / dv};
    t.scale = {1 / du, 1 / dv};
    t.rotation = 0;
    return t;
}
