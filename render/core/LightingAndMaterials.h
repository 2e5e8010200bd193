#pragma once

#include "platform/scene3d/Scene3DMaterial.h"

#include <QSet>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <unordered_set>

class RenderEngineCore;
class RenderLightingRig;
class Scene3DEntity;
class VXDeviceFinishRenderer;
class VXDuoRuntime;
enum class VXDeviceStyle;
struct Color;
struct RegisteredBoard;

// The look of the devices: the engine's finish renderer and image-based lighting rig,
// and the materials each device style puts on a device's entities. Main thread.
class LightingAndMaterials
{
public:
    using EntityIDSet = std::unordered_set<std::uint64_t>;

    explicit LightingAndMaterials(RenderEngineCore &core);
    ~LightingAndMaterials();

    // Made on first use; its caches live as long as the engine.
    [[nodiscard]] VXDeviceFinishRenderer &deviceFinishRenderer();
    // Made with the default lighting on first use and installed on the render volume.
    [[nodiscard]] const std::shared_ptr<RenderLightingRig> &lightingRig();
    // Takes the rig's lighting down, when there is a rig.
    void tearDownLighting();

    static void applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
        const RegisteredBoard &board, const QUuid &modelID);
    static void applyDeviceStyleMaterials(VXDeviceStyle style, Scene3DEntity &entity, const Color &clayColor,
        const EntityIDSet &excluded, bool hasOverlayPlane);
    // Every model entity from `root` down; an excluded entity's whole subtree is skipped.
    static void applyMaterialToHierarchy(
        const Scene3DMaterial &material, Scene3DEntity &root, const EntityIDSet &excluding);
    // Every model entity from `root` down whose own id is not excluded; list lengths are kept.
    static void applyMaterialToModelsUnder(
        const Scene3DMaterial &material, Scene3DEntity &root, const EntityIDSet &excluding);
    static void setGenericDevicePartsEnabled(bool enabled, Scene3DEntity &root);
    [[nodiscard]] static PhysicallyBasedMaterial clayMaterial(const Color &clayColor);
    [[nodiscard]] static PhysicallyBasedMaterial uiOnlyMaterial();
    // The device's overlay plane and its callout and callout-border entities.
    [[nodiscard]] static QSet<std::uint64_t> deviceExclusionSet(const RegisteredBoard &board, const QUuid &modelID);
    // Depth first; skips excluded entities with their subtrees and the screen, fill and
    // camera slots of the foldable runtime's rig.
    static void findUnlitMaterial(
        const Scene3DEntity &entity, bool &found, const QSet<std::uint64_t> &excluding, const VXDuoRuntime *duo);

private:
    RenderEngineCore &m_core;
    std::shared_ptr<VXDeviceFinishRenderer> m_deviceFinishRenderer;
    std::shared_ptr<RenderLightingRig> m_lightingRig;
};
