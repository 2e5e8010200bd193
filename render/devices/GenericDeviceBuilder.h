#pragma once

#include "model/devices/VXModelTransforms.h"

#include <memory>

class Scene3DEntity;

// The procedural "Generic" device: a black bezel ring around a screen opening the size of
// the device's screen plane, and a back plate behind it.
class GenericDeviceBuilder
{
public:
    // Never fails: when the bezel ring cannot be extruded (no bezel, or sizes that are
    // not finite), a rounded box named "GenericDeviceBody_Fallback" takes its place.
    [[nodiscard]] static std::shared_ptr<Scene3DEntity> makeGenericDeviceEntity(
        const VXModelTransforms::OverlayPlaneConfig &config);
};
