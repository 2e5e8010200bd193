/*
 * Gives a device's entity tree the look of its style, by overwriting the materials of its models
 * or by switching the generic device's parts on and off. The overload that takes a board collects
 * the overlay plane and callouts into an exclusion set; the other picks the style and runs the
 * tree walks that honour the set. Overwritten materials are not kept here.
 */
#include "render/RenderEngineCore.h"

#include "model/devices/VXDeviceStyle.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/RegisteredBoard.h"

#include <array>

namespace {

const QString genericBodyName = QStringLiteral("GenericDeviceBody");

} // namespace

PhysicallyBasedMaterial RenderEngineCore::clayMaterial(const Color &clayColor)
{
    PhysicallyBasedMaterial clay;
    clay.baseColor = clayColor;
    clay.metallic = 0;
    clay.roughness = 1;
    clay.specular = 0;
    clay.faceCulling = Scene3DFaceCulling::none;
    clay.blending = Scene3DBlending::transparent;
    clay.opacity = 1;
    return clay;
}

// Makes a model invisible through its material while its entity stays enabled, so an overlay plane
// or callout below it can still show.
PhysicallyBasedMaterial RenderEngineCore::uiOnlyMaterial()
{
    PhysicallyBasedMaterial clear;
    clear.baseColor = Color::clear();
    clear.blending = Scene3DBlending::transparent;
    clear.opacity = 0;
    return clear;
}

void RenderEngineCore::applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
                                                 const RegisteredBoard &board, const QUuid &modelID)
{
    EntityIDSet excluded;
    // Null when the device has no overlay plane yet; that also decides below whether the UI-only
    // style clears the models under callouts.
    const std::shared_ptr<Scene3DEntity> overlay = board.overlayForModel.value(modelID);
    if (overlay)
        excluded.insert(overlay->id());
    if (const auto callouts = board.calloutStateForModel.constFind(modelID); callouts != board.calloutStateForModel.cend()) {
        for (const auto &callout : callouts->entities)
            if (callout)
                excluded.insert(callout->id());
        for (const auto &border : callouts->borderEntities)
            if (border)
                excluded.insert(border->id());
    }
    applyDeviceStyleMaterials(style, entity, clayColor, excluded, overlay != nullptr);
}

void RenderEngineCore::applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
                                                 const EntityIDSet &excluded, bool hasOverlayPlane)
{
    entity.setEnabled(true);
    // A device counts as generic when the entity itself or one found below it bears the name.
    const bool generic = entity.name() == genericBodyName || entity.findEntity(genericBodyName);
    switch (style) {
    case VXDeviceStyle::realistic:
        // Realistic materials come back only through a rebuild from the asset.
        if (generic)
            setGenericDevicePartsEnabled(true, entity);
        break;
    case VXDeviceStyle::clay:
        // Undoes an earlier UI-only style, which may have left the parts disabled.
        if (generic)
            setGenericDevicePartsEnabled(true, entity);
        applyMaterialToHierarchy(clayMaterial(clayColor), entity, excluded);
        break;
    case VXDeviceStyle::uiOnly:
        if (generic) {
            // The generic device is hidden by its parts alone and its materials stay untouched, so
            // enabling the parts again is enough to bring the old look back.
            setGenericDevicePartsEnabled(false, entity);
            break;
        }
        applyMaterialToHierarchy(uiOnlyMaterial(), entity, excluded);
        // Without an overlay plane nothing else must show, not even below a callout.
        if (!hasOverlayPlane)
            applyMaterialToModelsUnder(uiOnlyMaterial(), entity, excluded);
        break;
    }
}

void RenderEngineCore::applyMaterialToHierarchy(const Scene3DMaterial &material, Scene3DEntity &root,
                                                const EntityIDSet &excluding)
{
    // Ends the walk for the whole subtree, so whatever hangs below an excluded entity keeps its
    // material too.
    if (excluding.contains(root.id()))
        return;
    // Fills every slot the model has: three materials become three copies. A model with none gets
    // one, so it takes on the look as well.
    if (root.model)
        root.model->materials.assign(std::max<std::size_t>(root.model->materials.size(), 1), material);
    for (const auto &child : root.children())
        applyMaterialToHierarchy(material, *child, excluding);
}

// Skips excluded entities but still visits what is below them. For device, callout (excluded) and
// label nested in that order, applyMaterialToHierarchy stops at the callout, while this walk also
// reaches the label. A model without materials stays without.
void RenderEngineCore::applyMaterialToModelsUnder(const Scene3DMaterial &material, Scene3DEntity &root,
                                                  const EntityIDSet &excluding)
{
    std::vector<Scene3DEntity *> entities;
    const std::function<void(Scene3DEntity &)> collect = [&](Scene3DEntity &entity) {
        entities.push_back(&entity);
        for (const auto &child : entity.children())
            collect(*child);
    };
    collect(root);
    for (Scene3DEntity *entity : entities)
        if (!excluding.contains(entity->id()) && entity->model)
            entity->model->materials.assign(entity->model->materials.size(), material);
}

void RenderEngineCore::setGenericDevicePartsEnabled(bool enabled, Scene3DEntity &root)
{
    static const std::array<QString, 3> parts = {QStringLiteral("GenericDeviceBezel"),
                                                 QStringLiteral("GenericDeviceBackPlate"),
                                                 QStringLiteral("GenericDeviceBody_Fallback")};
    // A part the device lacks is passed over, so a partial generic body is fine.
    for (const QString &name : parts)
        if (const auto part = root.findEntity(name))
            part->setEnabled(enabled);
}
