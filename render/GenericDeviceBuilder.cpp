/*
 * Turns the plane config into a recipe and builds a small entity tree from it: a body entity
 * holding a device entity, which in turn holds a front mesh and a back plate. Both meshes are
 * given the same material, and the body, not the device, is returned as the root.
 */
#include "render/GenericDeviceBuilder.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/DeviceModelLibraryKit.h"

std::shared_ptr<Scene3DEntity> GenericDeviceBuilder::makeGenericDeviceEntity(
    const VXModelTransforms::OverlayPlaneConfig &config)
{
    using Kit = DeviceModelLibraryKit;
    const VXModelTransforms::GenericDeviceRecipe recipe = VXModelTransforms::genericDeviceRecipe(config);

    auto device = Scene3DEntity::make(recipe.rootName);

    PhysicallyBasedMaterial material
        = Kit::material({}, recipe.materialColor, recipe.materialMetallic ? 1.0f : 0.0f, recipe.materialRoughness);
    // With culling off both faces of a triangle are drawn, so the flat back plate shows from
    // either side.
    material.faceCulling = Scene3DFaceCulling::none;

    if (auto ring = Kit::extrudedRing(recipe.bodySize, recipe.bodyCornerRadius, recipe.screenSize,
            recipe.screenCornerRadius, recipe.extrusionDepth, recipe.chamferRadius, recipe.boundarySegmentsPerSpan)) {
        device->addChild(Kit::meshNode(recipe.bezelName, std::move(ring), material, recipe.bezelPosition));
    } else {
        // A null ring leads here: a solid rounded box takes its place at the same position, with
        // its own name and corner radius.
        auto box = Mesh3D::makeExtrudedRoundedRectangle(recipe.bodySize.x, recipe.bodySize.y, recipe.extrusionDepth,
            recipe.fallbackBoxCornerRadius, Kit::cornerSegments);
        device->addChild(Kit::meshNode(recipe.fallbackBoxName, std::move(box), material, recipe.bezelPosition));
    }

    auto backPlate = Mesh3D::makePlane(recipe.bodySize.x, recipe.bodySize.y, recipe.bodyCornerRadius);
    device->addChild(Kit::meshNode(recipe.backPlateName, std::move(backPlate), material, recipe.backPlatePosition));

    // The root carries no mesh of its own; it is what the style materials look for.
    auto body = Scene3DEntity::make(recipe.bodyName);
    body->setPosition(recipe.bodyPosition);
    body->addChild(device);
    return body;
}
