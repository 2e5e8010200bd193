/*
 * Turns a device model's stored pose into a scene transform, and supplies the screen's material
 * base, its orientation and the entity that carries it. The functions share no state and need no
 * call order; each result depends only on the arguments.
 */
#include "render/board/DeviceSceneGeometry.h"

#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/DeviceHitTesting.h"
#include "render/board/RegisteredBoard.h"
#include "render/devices/CanvasDeviceProjection.h"
#include "render/devices/VXDuoRuntime.h"

#include <algorithm>
#include <cmath>

Scene3DTransform DeviceSceneGeometry::targetTransform(const VXModelInstance &model)
{
    // A foldable takes neither base rotation nor base scale from its asset name, so only the
    // model's own values act on it.
    const bool foldable = VXDuoConfiguration::forDevice(model).has_value();
    const QString assetName = model.assetName();
    const Quatf baseRotation = foldable ? Quatf::identity() : VXModelTransforms::baseRotation(assetName);
    const float baseScale = foldable ? 1.0f : VXModelTransforms::baseScale(assetName);
    const Float3 scale = model.scale();
    const Float3 angles = model.rotationEuler();
    const Float3 offset = model.positionOffset();

    Scene3DTransform transform;
    transform.scale = scale * baseScale;
    // Base rotation on the left: the user's rotation acts on the model first.
    transform.rotation = baseRotation * Quatf::fromEulerRadians(angles.x, -angles.y, -angles.z);
    // The scene's x runs opposite to the model's: an offset of 2 lands at -2. Mirroring x also
    // reverses turns about y and z but not about x, hence the two negated angles above; change
    // these signs together.
    transform.translation = { -offset.x, offset.y, offset.z };
    return transform;
}

CanvasDeviceProjection DeviceSceneGeometry::deviceProjection(
    const RegisteredBoard &board, double cropX, double cropWidth)
{
    return projection(board, cropX, cropWidth);
}

void DeviceSceneGeometry::configureEmissiveScreenBase(PhysicallyBasedMaterial &material)
{
    // With a black base and no texture, the surface has no diffuse colour of its own. The emissive
    // colour or texture is left to the caller.
    material.baseColor = Color::black();
    material.baseColorTexture = nullptr;
    material.metallic = 0;
    material.roughness = 1;
    material.emissiveIntensity = 1.4f;
    material.faceCulling = Scene3DFaceCulling::none;
}

Quatf DeviceSceneGeometry::rotationFromZ(Float3 normal)
{
    // Rounding can push z just past 1, where acos gives NaN. `normal` must already have unit
    // length, as it is not normalised here.
    const float d = std::clamp(normal.z, -1.0f, 1.0f);
    // The cross product of +z and `normal`; its length is the sine of the angle between them. For
    // (1, 0, 0) the axis is (0, 1, 0) and the result about (0, 0.707, 0, 0.707), a quarter turn
    // about +y.
    const Float3 axis { -normal.y, normal.x, 0 };
    const float length = axis.length();
    // Near either pole the axis has no usable direction, and dividing by its length would blow up.
    if (length < 1e-5f) {
        if (d > 0)
            return Quatf::identity();
        // A half turn about +x, as the single-precision angle 3.1415925 gives it.
        return { 1, 0, 0, 7.549790e-08f };
    }
    const float half = std::acos(d) / 2;
    const Float3 unit = axis * (1 / length);
    const float s = std::sin(half);
    return { unit.x * s, unit.y * s, unit.z * s, std::cos(half) };
}

// `device` must not be null, since it is searched before it can serve as the fallback.
std::shared_ptr<Scene3DEntity> DeviceSceneGeometry::screenEntity(const std::shared_ptr<Scene3DEntity> &device)
{
    for (const char *name : { "display", "screen", "Screen", "Display" })
        if (auto found = device->findEntity(QString::fromLatin1(name)))
            return found;
    return device;
}
