/*
 * Builds the rig's whole material list for a device style and puts the two displays' cached
 * textures into it. `applyStyle` starts from the original materials each time, so styles do not
 * pile up, and then overwrites the display slots through `screenMaterial`.
 */
#include "platform/scene3d/Scene3DEntity.h"
#include "render/devices/VXDuoRuntime.h"

Scene3DMaterial VXDuoRuntime::screenMaterial(Screen screen) const
{
    UnlitMaterial material;
    material.faceCulling = Scene3DFaceCulling::back;
    const ScreenCache *cache = screenCache(screen);
    // An entry exists from the moment its load begins, so its texture can still be null. The
    // display is light grey until then, and also if nothing could be loaded.
    if (cache && cache->texture) {
        material.color = Color::white();
        material.texture = cache->texture;
        // Only the inner display's texture space holds more than its screen.
        if (screen == Screen::inner)
            material.textureTransform = innerScreenTextureTransform();
    } else {
        material.color = Color::rgba(0.9, 0.9, 0.9, 1);
    }
    return material;
}

void VXDuoRuntime::applyStyle(VXDeviceStyle style, const Color &clayColor, bool showsCutout)
{
    if (!m_rig || !m_rig->model)
        return;
    UnlitMaterial hidden;
    hidden.blending = Scene3DBlending::transparent;
    hidden.opacity = 0;
    hidden.faceCulling = Scene3DFaceCulling::back;

    PhysicallyBasedMaterial clay;
    clay.baseColor = clayColor;
    clay.metallic = 0;
    clay.roughness = 1;
    clay.specular = 0;
    clay.faceCulling = Scene3DFaceCulling::back;

    std::vector<Scene3DMaterial> materials = m_originalMaterials;
    for (auto &material : materials) {
        switch (style) {
        case VXDeviceStyle::realistic:
            break;
        case VXDeviceStyle::clay:
            material = clay;
            break;
        case VXDeviceStyle::uiOnly:
            material = hidden;
            break;
        }
    }
    // Set after the loop, so the displays keep their own material in every style.
    materials[std::size_t(m_innerIndex)] = screenMaterial(Screen::inner);
    materials[std::size_t(m_coverIndex)] = screenMaterial(Screen::cover);
    const bool cutout = showsCutout && style != VXDeviceStyle::uiOnly;
    // With a cutout the fill is hidden and the cameras keep their styled material; without one the
    // fill shows the cover texture and the cameras are hidden.
    materials[std::size_t(m_fillIndex)] = cutout ? Scene3DMaterial(hidden) : screenMaterial(Screen::cover);
    if (!cutout) {
        for (int slot : m_cameraIndices)
            materials[std::size_t(slot)] = hidden;
    }
    m_rig->model->materials = std::move(materials);
}
