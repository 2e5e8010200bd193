#include "render/GenericDeviceBuilder.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/DeviceModelLibraryParts.h"

std::shared_ptr<Scene3DEntity>
GenericDeviceBuilder::makeGenericDeviceEntity(const VXModelTransforms::OverlayPlaneConfig &config)
{
    using Parts = DeviceModelLibraryParts;
    const VXModelTransforms::GenericDeviceRecipe recipe = VXModelTransforms::genericDeviceRecipe(config);

    auto device = Scene3DEntity::make(recipe.rootName);

    PhysicallyBasedMaterial material
        = Parts::material({}, recipe.materialColor, recipe.materialMetallic ? 1.0f : 0.0f, recipe.materialRoughness);
    material.faceCulling = Scene3DFaceCulling::none;

    if (auto ring = Parts::extrudedRing(recipe.bodySize, recipe.bodyCornerRadius, recipe.screenSize,
                                        recipe.screenCornerRadius, recipe.extrusionDepth, recipe.chamferRadius,
                                        recipe.boundarySegmentsPerSpan)) {
        device->addChild(Parts::part(recipe.bezelName, std::move(ring), material, recipe.bezelPosition));
    } else {
        auto box = Mesh3D::makeExtrudedRoundedRectangle(recipe.bodySize.x, recipe.bodySize.y, recipe.extrusionDepth,
                                                        recipe.fallbackBoxCornerRadius, Parts::cornerSegments);
        device->addChild(Parts::part(recipe.fallbackBoxName, std::move(box), material, recipe.bezelPosition));
    }

    auto backPlate = Mesh3D::makePlane(recipe.bodySize.x, recipe.bodySize.y, recipe.bodyCornerRadius);
    device->addChild(Parts::part(recipe.backPlateName, std::move(backPlate), material, recipe.backPlatePosition));

    // The root carries no mesh of its own; it is what the style materials look for.
    auto body = Scene3DEntity::make(recipe.bodyName);
    body->setPosition(recipe.bodyPosition);
    body->addChild(device);
    return body;
}
