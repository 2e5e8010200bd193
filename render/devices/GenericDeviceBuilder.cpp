/*
 * Turns the recipe derived from an overlay plane into a small entity tree. One material is shared
 * by a front piece and a back plate, both children of the entity named by the recipe's rootName.
 * That entity in turn hangs under the body entity, which is what the caller gets, so moving the
 * returned body moves both pieces.
 */
#include "render/devices/GenericDeviceBuilder.h"

#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <algorithm>

std::shared_ptr<Scene3DEntity> GenericDeviceBuilder::makeGenericDeviceEntity(
    const VXModelTransforms::OverlayPlaneConfig &config)
{
    using Kit = DeviceModelLibraryKit;
    const VXModelTransforms::GenericDeviceRecipe recipe = VXModelTransforms::genericDeviceRecipe(config);

    auto device = Scene3DEntity::make(recipe.rootName);

    PhysicallyBasedMaterial material
        = Kit::material({}, recipe.materialColor, recipe.materialMetallic ? 1.0f : 0.0f, recipe.materialRoughness);
    material.faceCulling = Scene3DFaceCulling::none;

    // The recipe's resolution is a floor: at export size its corners would show facets.
    const double ppu = DeviceTessellation::pixelsPerUnit(config);
    // The larger count wins: a recipe value of 8 against 20 from the tessellation gives 20. Only
    // the ring takes this count; the slab and the back plate are given ppu instead.
    const int segments
        = std::max(recipe.boundarySegmentsPerSpan, DeviceTessellation::cornerSegments(recipe.bodyCornerRadius, ppu));
    if (auto ring = Kit::extrudedRing(recipe.bodySize, recipe.bodyCornerRadius, recipe.screenSize,
            recipe.screenCornerRadius, recipe.extrusionDepth, recipe.chamferRadius, segments)) {
        device->addChild(Kit::meshNode(recipe.bezelName, std::move(ring), material, recipe.bezelPosition));
    } else {
        auto box = Kit::slab(
            recipe.bodySize.x, recipe.bodySize.y, recipe.extrusionDepth, recipe.fallbackBoxCornerRadius, ppu);
        device->addChild(Kit::meshNode(recipe.fallbackBoxName, std::move(box), material, recipe.bezelPosition));
    }

    auto backPlate = Kit::plane(recipe.bodySize.x, recipe.bodySize.y, recipe.bodyCornerRadius, ppu);
    device->addChild(Kit::meshNode(recipe.backPlateName, std::move(backPlate), material, recipe.backPlatePosition));

    // The root carries no mesh of its own; it is what the style materials look for.
    auto body = Scene3DEntity::make(recipe.bodyName);
    body->setPosition(recipe.bodyPosition);
    body->addChild(device);
    return body;
}
