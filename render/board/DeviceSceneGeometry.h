#pragma once

#include "platform/SimdTypes.h"

#include <memory>

class Scene3DEntity;
class VXModelInstance;
struct CanvasDeviceProjection;
struct PhysicallyBasedMaterial;
struct RegisteredBoard;
struct Scene3DTransform;

// Where a device stands in its board's scene and where its screen lies. Keeps no state.
class DeviceSceneGeometry
{
public:
    DeviceSceneGeometry() = delete;

    // See RenderEngineCore::targetTransform.
    [[nodiscard]] static Scene3DTransform targetTransform(const VXModelInstance &model);
    [[nodiscard]] static CanvasDeviceProjection deviceProjection(
        const RegisteredBoard &board, double cropX, double cropWidth);
    // The common base of the emissive screen materials.
    static void configureEmissiveScreenBase(PhysicallyBasedMaterial &material);
    // The rotation that turns +z onto `normal`.
    [[nodiscard]] static Quatf rotationFromZ(Float3 normal);
    // The device's descendant named "display", "screen", "Screen" or "Display", searched
    // in that order; else the device itself.
    [[nodiscard]] static std::shared_ptr<Scene3DEntity> screenEntity(const std::shared_ptr<Scene3DEntity> &device);
};
