/*
 * Keeps the engine's finish renderer and lighting rig, both made when first asked for, and
 * rewrites materials and enabled flags in a device's entity tree to suit a style. Styling by board
 * first collects the overlay and callout ids to spare, then hands them to the overload that walks
 * the tree. The styling and search functions are static and depend only on their arguments. The
 * search for unlit materials reads the same kind of tree and changes no entity.
 */
#include "render/core/LightingAndMaterials.h"

#include "model/devices/VXDeviceStyle.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/VXDeviceFinishRenderer.h"
#include "render/devices/VXDuoRuntime.h"
#include "render/lighting/RenderLightingRig.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

// An entity of this name, at the root or below, selects the generic path, where named parts are
// switched on and off.
const QString genericBodyName = QStringLiteral("GenericDeviceBody");

} // namespace

LightingAndMaterials::LightingAndMaterials(RenderEngineCore &core)
    : m_core(core)
{
}

LightingAndMaterials::~LightingAndMaterials() = default;

VXDeviceFinishRenderer &LightingAndMaterials::deviceFinishRenderer()
{
    if (!m_deviceFinishRenderer)
        m_deviceFinishRenderer = std::make_shared<VXDeviceFinishRenderer>();
    return *m_deviceFinishRenderer;
}

const std::shared_ptr<RenderLightingRig> &LightingAndMaterials::lightingRig()
{
    if (!m_lightingRig) {
        m_lightingRig = std::make_shared<RenderLightingRig>(LightingConfig::defaultConfig());
        m_lightingRig->install(nullptr, m_core.renderVolume());
    }
    return m_lightingRig;
}

// The rig object is kept, so a later lightingRig() returns the same one without installing it
// again.
void LightingAndMaterials::tearDownLighting()
{
    if (m_lightingRig)
        m_lightingRig->tearDown();
}

// Full roughness with no metal or specular leaves a matt surface in the given colour. With culling
// off, back faces are drawn too.
PhysicallyBasedMaterial LightingAndMaterials::clayMaterial(const Color &clayColor)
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

// Zero opacity hides the surface while its entity stays enabled, so entities below it, such as an
// overlay plane, can still show.
PhysicallyBasedMaterial LightingAndMaterials::uiOnlyMaterial()
{
    PhysicallyBasedMaterial clear;
    clear.baseColor = Color::clear();
    clear.blending = Scene3DBlending::transparent;
    clear.opacity = 0;
    return clear;
}

void LightingAndMaterials::applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
    const RegisteredBoard &board, const QUuid &modelID)
{
    // Holds the ids whose materials must survive the restyling. Null callout and border entries
    // are skipped.
    EntityIDSet excluded;
    const std::shared_ptr<Scene3DEntity> overlay = board.overlayForModel.value(modelID);
    if (overlay)
        excluded.insert(overlay->id());
    if (const auto callouts = board.calloutStateForModel.constFind(modelID);
        callouts != board.calloutStateForModel.cend()) {
        for (const auto &callout : callouts->entities)
            if (callout)
                excluded.insert(callout->id());
        for (const auto &border : callouts->borderEntities)
            if (border)
                excluded.insert(border->id());
    }
    // The last argument tells the other overload whether an overlay plane exists, which decides
    // how far the UI-only style reaches.
    applyDeviceStyleMaterials(style, entity, clayColor, excluded, overlay != nullptr);
}

void LightingAndMaterials::applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
    const EntityIDSet &excluded, bool hasOverlayPlane)
{
    // The root is switched on for each style; hiding is done below it, by part or by material.
    entity.setEnabled(true);
    const bool generic = entity.name() == genericBodyName || entity.findEntity(genericBodyName);
    switch (style) {
    case VXDeviceStyle::realistic:
        // Realistic materials come back only through a rebuild from the asset.
        if (generic)
            setGenericDevicePartsEnabled(true, entity);
        break;
    case VXDeviceStyle::clay:
        // Brings back parts that an earlier UI-only pass switched off, before the clay is applied.
        if (generic)
            setGenericDevicePartsEnabled(true, entity);
        applyMaterialToHierarchy(clayMaterial(clayColor), entity, excluded);
        break;
    case VXDeviceStyle::uiOnly:
        // Generic parts are hidden by their flag and keep their materials, so another style only
        // has to switch them on again.
        if (generic) {
            setGenericDevicePartsEnabled(false, entity);
            break;
        }
        // This walk stops at excluded entities. If a callout is excluded and has a model as its
        // child, that child is reached only by the second walk below, which runs when there is no
        // overlay plane.
        applyMaterialToHierarchy(uiOnlyMaterial(), entity, excluded);
        // Without an overlay plane nothing else must show, not even below a callout.
        if (!hasOverlayPlane)
            applyMaterialToModelsUnder(uiOnlyMaterial(), entity, excluded);
        break;
    }
}

void LightingAndMaterials::applyMaterialToHierarchy(
    const Scene3DMaterial &material, Scene3DEntity &root, const EntityIDSet &excluding)
{
    if (excluding.contains(root.id()))
        return;
    // A model with three slots gets three copies; one with an empty list gets one slot, so the
    // material has somewhere to go.
    if (root.model)
        root.model->materials.assign(std::max<std::size_t>(root.model->materials.size(), 1), material);
    for (const auto &child : root.children())
        applyMaterialToHierarchy(material, *child, excluding);
}

// Unlike applyMaterialToHierarchy, this goes on below an excluded entity, and a model with an
// empty material list stays empty.
void LightingAndMaterials::applyMaterialToModelsUnder(
    const Scene3DMaterial &material, Scene3DEntity &root, const EntityIDSet &excluding)
{
    // The raw pointers hold because the tree is not restructured between collecting and assigning.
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

void LightingAndMaterials::setGenericDevicePartsEnabled(bool enabled, Scene3DEntity &root)
{
    static const std::array<QString, 3> parts = { QStringLiteral("GenericDeviceBezel"),
        QStringLiteral("GenericDeviceBackPlate"), QStringLiteral("GenericDeviceBody_Fallback") };
    // Parts absent from this device are passed over.
    for (const QString &name : parts)
        if (const auto part = root.findEntity(name))
            part->setEnabled(enabled);
}

// Gathers the same ids as the board overload of applyDeviceStyleMaterials, in the set type
// findUnlitMaterial takes. A new kind of spared entity has to be added in both places.
QSet<std::uint64_t> LightingAndMaterials::deviceExclusionSet(const RegisteredBoard &board, const QUuid &modelID)
{
    QSet<std::uint64_t> excluded;
    if (const auto plane = board.overlayForModel.value(modelID))
        excluded.insert(plane->id());
    if (const auto state = board.calloutStateForModel.constFind(modelID); state != board.calloutStateForModel.cend()) {
        for (const auto &callout : state->entities)
            if (callout)
                excluded.insert(callout->id());
        for (const auto &border : state->borderEntities)
            if (border)
                excluded.insert(border->id());
    }
    return excluded;
}

// `found` carries the result through the recursion and is never set to false here, so the caller
// must start with false.
void LightingAndMaterials::findUnlitMaterial(
    const Scene3DEntity &entity, bool &found, const QSet<std::uint64_t> &excluding, const VXDuoRuntime *duo)
{
    if (found || excluding.contains(entity.id()))
        return;
    if (entity.model) {
        // Compared by address, so the slot exemptions apply to the runtime's own rig entity and
        // not to its children.
        const bool isRig = duo && duo->rig().get() == &entity;
        const auto &materials = entity.model->materials;
        // If the rig's inner screen is slot 1 and its cover is slot 2, unlit materials there are
        // passed over, while one in a slot the runtime does not list sets `found`.
        for (int slot = 0; slot < int(materials.size()); ++slot) {
            if (!std::holds_alternative<UnlitMaterial>(materials[size_t(slot)]))
                continue;
            // The runtime's own screen, fill and camera slots are unlit by design.
            if (isRig
                && (slot == duo->innerIndex() || slot == duo->coverIndex() || slot == duo->fillIndex()
                    || duo->cameraIndices().count(slot)))
                continue;
            found = true;
            return;
        }
    }
    for (const auto &child : entity.children()) {
        findUnlitMaterial(*child, found, excluding, duo);
        if (found)
            return;
    }
}
