/*
 * Tells whether the foldable's resources are present and supplies the overlay planes of its two
 * screens. The lookup result and both planes are made on first use and kept for the life of the
 * process.
 */
#include "model/VXDuoRuntime.h"

#include "platform/FileLocations.h"

#include <atomic>

namespace {

// -1: the real lookup; 0 or 1: forced by a test.
std::atomic<int> availabilityOverride{-1};

} // namespace

bool VXDuoRuntime::findSource()
{
    // The model itself is built procedurally; the calibration file ships with it.
    return !FileLocations::resourcePath(calibrationResourceName).isEmpty();
}

bool VXDuoRuntime::isAvailable()
{
    // The override comes first, so a forced answer neither starts nor alters the cached lookup; a
    // resource that appears after that lookup goes unnoticed.
    const int forced = availabilityOverride.load();
    if (forced >= 0)
        return forced == 1;
    static const bool available = findSource();
    return available;
}

void VXDuoRuntime::overrideAvailabilityForTesting(std::optional<bool> available)
{
    // True is stored as 1, false as 0 and nullopt as -1.
    availabilityOverride.store(available ? (*available ? 1 : 0) : -1);
}

const VXModelTransforms::OverlayPlaneConfig &VXDuoRuntime::coverScreenPlane()
{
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
        // Only three fields are replaced; the rest, including the size, follow
        // duoOverlayPlaneConfig().
        VXModelTransforms::OverlayPlaneConfig c = VXModelTransforms::duoOverlayPlaneConfig();
        c.flipHorizontal = true;
        c.zOffset = 0.0001f;
        c.overscanFactor = 1;
        return c;
    }();
    return plane;
}
