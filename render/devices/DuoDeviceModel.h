#pragma once

#include "platform/scene3d/Scene3DTransform.h"

#include <memory>
#include <vector>

class Scene3DEntity;

// The foldable "iPhoneDuo" built in code: a model entity holding the skinned "Rig"
// with its five joints and the display, fill and camera materials the foldable
// runtime looks for. Sized so that the fixed screen planes of VXDuoConfiguration lie
// on its inner and cover displays.
class DuoDeviceModel
{
public:
    // A new entity tree named "iPhoneDuo", posed flat.
    [[nodiscard]] static std::shared_ptr<Scene3DEntity> make();
    // Local joint transforms in the skin's joint order (the runtime's required names).
    [[nodiscard]] static std::vector<Scene3DTransform> flatPose();
    [[nodiscard]] static std::vector<Scene3DTransform> closedPose();
};
