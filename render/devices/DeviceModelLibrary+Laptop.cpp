#include "platform/scene3d/Mesh3D.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

enum class KeyShape { full, lowerHalf, stackedHalves };

struct Key {
    float width = 1; // in key pitches
    KeyShape shape = KeyShape::full;
};

// The key caps in the keyboard's own plane (x right, y away from the user), merged into one
// mesh. Rows run from the function row at the back to the space bar row at the front; every
// row is as wide as the others.
std::shared_ptr<const Mesh3D> keyCaps(float areaWidth, double pixelsPerUnit)
{
    using Kit = DeviceModelLibraryKit;
    constexpr float rowUnits = 14.5f, functionRowHeight = 0.6f, gap = 0.0025f, height = 0.0007f, radius = 0.0012f;
    const auto ones = [](int n) { return std::vector<Key>(std::size_t(n), Key {}); };
    const auto row = [](std::initializer_list<std::vector<Key>> parts) {
        std::vector<Key> keys;
        for (const auto &part : parts)
            keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    const std::vector<std::vector<Key>> rows = {
        row({ { { 1.5f } }, ones(13) }),
        row({ ones(13), { { 1.5f } } }),
        row({ { { 1.5f } }, ones(13) }),
        row({ { { 1.75f } }, ones(11), { { 1.75f } } }),
        row({ { { 2.25f } }, ones(10), { { 2.25f } } }),
        row({ ones(3), { { 1.25f }, { 5 }, { 1.25f } }, ones(1),
            { { 1, KeyShape::lowerHalf }, { 1, KeyShape::stackedHalves }, { 1, KeyShape::lowerHalf } } }),
    };
    const float pitch = areaWidth / rowUnits;
    std::vector<Kit::Placement> keys;
    float rowTop = pitch * (functionRowHeight + float(rows.size() - 1)) / 2;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const float rowHeight = r == 0 ? pitch * functionRowHeight : pitch;
        const float top = rowTop - gap / 2, bottom = rowTop - rowHeight + gap / 2;
        const float half = (top - bottom - gap) / 2;
        float left = -areaWidth / 2;
        for (const Key &key : rows[r]) {
            const float w = key.width * pitch - gap, x = left + key.width * pitch / 2;
            const auto cap = [&](float capBottom, float capHeight) {
                keys.push_back({ Kit::slab(w, capHeight, height, std::min(radius, capHeight / 3), pixelsPerUnit),
                    { x, capBottom + capHeight / 2, 0 }, {} });
            };
            switch (key.shape) {
            case KeyShape::full:
                cap(bottom, top - bottom);
                break;
            case KeyShape::lowerHalf:
                cap(bottom, half);
                break;
            case KeyShape::stackedHalves:
                cap(bottom, half);
                cap(top - half, half);
                break;
            }
            left += key.width * pitch;
        }
        rowTop -= rowHeight;
    }
    return Kit::merged(keys);
}

} // namespace

// The laptop: a base lying in the x-z plane with keyboard and trackpad, and a lid opened
// a little past upright, hinged at the base's back edge, holding the screen. The whole
// device is centred on its bounding box.
std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeMacbookPro16()
{
    using Kit = DeviceModelLibraryKit;
    constexpr float pi = std::numbers::pi_v<float>;
    const auto config = VXModelTransforms::overlayPlaneConfig(QStringLiteral("MacbookPro16"));
    const Float3 screen = Kit::screenExtent(config);
    const double ppu = DeviceTessellation::pixelsPerUnit(config);

    const float width = 0.322f, baseDepth = 0.2245f, baseThickness = 0.0095f;
    const float lidHeight = 0.2235f, lidThickness = 0.0055f, lidRadius = 0.008f;
    const float topBezel = 0.0075f;
    const float screenCentreY = lidHeight - topBezel - screen.y / 2;
    // Leaning back from upright, so the screen looks slightly upwards.
    const float lean = 15 * pi / 180;

    const PhysicallyBasedMaterial aluminium
        = Kit::material(QStringLiteral("Case_SpaceBlack"), Color::rgba(0.17, 0.17, 0.18), 1, 0.45f);
    const PhysicallyBasedMaterial glass
        = Kit::material(QStringLiteral("Glass_Black"), Color::rgba(0.015, 0.015, 0.017), 0, 0.06f);
    const PhysicallyBasedMaterial screenOff
        = Kit::material(QStringLiteral("Screen_Off"), Color::rgba(0.005, 0.005, 0.006), 0, 0.04f);
    const PhysicallyBasedMaterial keys
        = Kit::material(QStringLiteral("Keys_Black"), Color::rgba(0.03, 0.03, 0.035), 0, 0.7f);
    const PhysicallyBasedMaterial trackpad
        = Kit::material(QStringLiteral("Trackpad_Glass"), Color::rgba(0.2, 0.2, 0.21), 0.6f, 0.3f);

    // Extruded along z, turned to lie flat: the extrusion then runs along y, the depth along -z.
    const Quatf flat = Quatf::axisAngle({ 1, 0, 0 }, -pi / 2);

    auto base = Scene3DEntity::make(QStringLiteral("Base"));
    base->addChild(Kit::meshNode(QStringLiteral("BaseMesh"), Kit::slab(width, baseDepth, baseThickness, 0.009f, ppu),
        aluminium, { 0, -baseThickness / 2, baseDepth / 2 }, flat));
    // The caps stand a little proud of the deck, so the rows read at a grazing angle too.
    base->addChild(Kit::meshNode(
        QStringLiteral("KeyboardMesh"), keyCaps(0.272f, ppu), keys, { 0, 0.00035f + 0.0001f, 0.065f }, flat));
    base->addChild(Kit::meshNode(QStringLiteral("TrackpadMesh"), Kit::plane(0.13f, 0.08f, 0.006f, ppu), trackpad,
        { 0, 0.0001f, 0.1675f }, flat));
    base->addChild(Kit::meshNode(QStringLiteral("HingeMesh"), Kit::disc(0.008f, width - 0.03f, ppu), aluminium,
        { 0, -0.002f, -0.001f }, Quatf::axisAngle({ 0, 1, 0 }, pi / 2)));

    // The lid's own space: the hinge at the origin, the screen face at z = 0, facing +z.
    auto lid = Scene3DEntity::make(QStringLiteral("Lid"));
    lid->setOrientation(Quatf::axisAngle({ 1, 0, 0 }, -lean));
    lid->addChild(Kit::meshNode(QStringLiteral("LidMesh"), Kit::slab(width, lidHeight, lidThickness, lidRadius, ppu),
        aluminium, { 0, lidHeight / 2, -lidThickness / 2 }));
    lid->addChild(Kit::meshNode(QStringLiteral("BezelMesh"),
        Kit::plane(width - 0.001f, lidHeight - 0.001f, lidRadius - 0.0005f, ppu), glass,
        { 0, lidHeight / 2, 0.0001f }));
    lid->addChild(Kit::meshNode(
        screenAreaName, Kit::plane(screen.x, screen.y, screen.z, ppu), screenOff, { 0, screenCentreY, 0.0002f }));
    auto screenEntity = Scene3DEntity::make(screenEntityName);
    Kit::placeScreen(*screenEntity, config, { 0, screenCentreY, 0.0004f }, { 0, 0, 1 }, { 0, 1, 0 });
    lid->addChild(screenEntity);

    auto root = Scene3DEntity::make(QStringLiteral("MacbookPro16"));
    root->addChild(base);
    root->addChild(lid);
    const Float3 centre = root->localBounds().center();
    for (const auto &child : root->children())
        child->setPosition(child->transform().translation - centre);
    return root;
}
