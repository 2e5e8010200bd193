/*
 * Turns a short recipe for each phone or tablet into an entity tree: the make methods fill a
 * SlabRecipe through phone(), change what differs and hand it to buildSlab. The screen's size
 * comes from the device tables by asset name, while the body's comes from the recipe, so the two
 * must be kept in step. Lengths are in metres, with the origin at the body's centre, +z out of the
 * screen and +x to the right as seen from the front.
 */
#include "platform/scene3d/Mesh3D.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <algorithm>
#include <numbers>

// Phones and tablets: a metal body, a black front glass with the screen in it, side
// buttons and a camera module on the back. The front face of the body is at z = depth/2;
// the layers in front of it are a fraction of a millimetre apart so that none of them
// fights another for depth, and the screen plane lands just in front of the screen.

namespace {

using Kit = DeviceModelLibraryKit;

// Distances ahead of the body's front face, which must keep rising in this order. The cutout alone
// lies beyond the screen plane, so it covers the screenshot instead of being covered by it.
constexpr float frontGlassLift = 0.0001f;
constexpr float screenAreaLift = 0.0002f;
constexpr float screenPlaneLift = 0.0004f;
constexpr float cutoutLift = 0.0006f;

enum class CameraLayout { iPhonePro, pixelBar, iPadPro };
enum class ButtonLayout { iPhone, pixel, iPad };

// The defaults describe a phone of the iPhone kind, so a recipe states only what departs from
// them. The screen's size is not held here: buildSlab looks it up by assetName.
struct SlabRecipe {
    QString assetName;
    Float3 body; // width, height, depth
    // Metal visible around the front glass.
    float frameRim = 0.0008f;
    PhysicallyBasedMaterial caseMaterial;
    // Absent: the body's own back shows.
    std::optional<PhysicallyBasedMaterial> backMaterial;
    QString backPanelName = QStringLiteral("BackGlass");
    CameraLayout camera = CameraLayout::iPhonePro;
    ButtonLayout buttons = ButtonLayout::iPhone;
    bool displayCutout = false;
};

PhysicallyBasedMaterial frontGlass()
{
    return Kit::material(QStringLiteral("Glass_Black"), Color::rgba(0.015, 0.015, 0.017), 0, 0.06f);
}

PhysicallyBasedMaterial screenOff()
{
    return Kit::material(QStringLiteral("Screen_Off"), Color::rgba(0.005, 0.005, 0.006), 0, 0.04f);
}

PhysicallyBasedMaterial lensGlass()
{
    return Kit::material(QStringLiteral("Lens_Glass"), Color::rgba(0.03, 0.03, 0.035), 0.2f, 0.05f);
}

Quatf facingBack()
{
    return Quatf::axisAngle({ 0, 1, 0 }, std::numbers::pi_v<float>);
}

void addCameras(Scene3DEntity &root, const SlabRecipe &r, double ppu)
{
    const float W = r.body.x, H = r.body.y, back = -r.body.z / 2;
    float plateauW = 0, plateauH = 0, plateauRadius = 0, plateauDepth = 0, lensDepth = 0.0012f;
    Float2 plateauCentre;
    std::vector<std::pair<Float2, float>> lenses; // offset from the plateau centre, diameter
    // Seen from the back, the module sits top left: towards +x of the model.
    switch (r.camera) {
    case CameraLayout::iPhonePro: {
        // The square and its lenses scale with the body's width. A lens reaches 0.24p + 0.21p =
        // 0.45p from the centre, inside the half side of 0.5p. For the 0.0767 by 0.1599 body, p is
        // about 0.0291 and the centre lies near (0.0203, 0.0619).
        const float p = 0.38f * W, margin = 0.0035f;
        plateauW = plateauH = p;
        plateauRadius = 0.3f * p;
        plateauDepth = 0.0017f;
        plateauCentre = { W / 2 - margin - p / 2, H / 2 - margin - p / 2 };
        const float d = 0.42f * p, o = 0.24f * p;
        lenses = { { { o, o }, d }, { { o, -o }, d }, { { -o, 0 }, d } };
        break;
    }
    case CameraLayout::pixelBar: {
        // The bar leaves 4 mm of the body's width free at either end. At a width of 0.072 it is
        // 0.064 long and the lenses sit at x = 0.020, 0.003 and -0.012, with gaps of 3 and 4 mm
        // between them.
        plateauW = W - 0.008f;
        plateauH = 0.024f;
        plateauRadius = plateauH / 2;
        plateauDepth = 0.0025f;
        lensDepth = 0.0008f;
        plateauCentre = { 0, H / 2 - 0.016f - plateauH / 2 };
        lenses = { { { plateauW / 2 - 0.012f, 0 }, 0.015f }, { { plateauW / 2 - 0.029f, 0 }, 0.013f },
            { { plateauW / 2 - 0.044f, 0 }, 0.009f } };
        break;
    }
    case CameraLayout::iPadPro: {
        const float p = 0.032f, margin = 0.008f;
        plateauW = plateauH = p;
        plateauRadius = 0.009f;
        plateauDepth = 0.0015f;
        plateauCentre = { W / 2 - margin - p / 2, H / 2 - margin - p / 2 };
        lenses = { { { 0.0075f, 0.0075f }, 0.011f }, { { -0.0075f, -0.0075f }, 0.011f } };
        break;
    }
    }
    // The plateau's inner face is sunk 0.1 mm into the body, so no gap opens and the two faces do
    // not coincide.
    root.addChild(Kit::meshNode(QStringLiteral("RearCamerasMesh"),
        Kit::slab(plateauW, plateauH, plateauDepth, plateauRadius, ppu), r.caseMaterial,
        { plateauCentre.x, plateauCentre.y, back - plateauDepth / 2 + 0.0001f }));
    // Each lens starts at the plateau's outer face, which the same 0.1 mm has moved inwards, and
    // stands lensDepth proud of it.
    std::vector<Kit::Placement> placed;
    for (const auto &[offset, diameter] : lenses)
        placed.push_back({ Kit::disc(diameter, lensDepth, ppu),
            { plateauCentre.x + offset.x, plateauCentre.y + offset.y, back - plateauDepth - lensDepth / 2 + 0.0001f },
            {} });
    root.addChild(Kit::meshNode(QStringLiteral("RearCameraLenses"), Kit::merged(placed), lensGlass()));
}

void addButtons(Scene3DEntity &root, const SlabRecipe &r)
{
    const float W = r.body.x, H = r.body.y, D = r.body.z;
    const float out = 0.0006f, sink = 0.0003f, thick = 0.4f * D;
    // The box is out + sink = 0.9 mm wide and its centre lies (out - sink) / 2 = 0.15 mm beyond
    // the edge, so it spans from 0.3 mm inside the body to 0.6 mm outside. A sign of 1 is the
    // right edge seen from the front.
    auto side = [&](float sign, float y, float length) {
        return Kit::Placement { Mesh3D::makeBox({ out + sink, length, thick }),
            { sign * (W / 2 + (out - sink) / 2), y, 0 }, {} };
    };
    auto top = [&](float x, float length) {
        return Kit::Placement { Mesh3D::makeBox({ length, out + sink, thick }), { x, H / 2 + (out - sink) / 2, 0 },
            {} };
    };
    std::vector<Kit::Placement> buttons;
    switch (r.buttons) {
    case ButtonLayout::iPhone:
        buttons = { side(1, 0.2f * H, 0.12f * H), side(1, -0.12f * H, 0.09f * H), side(-1, 0.33f * H, 0.05f * H),
            side(-1, 0.21f * H, 0.08f * H), side(-1, 0.1f * H, 0.08f * H) };
        break;
    case ButtonLayout::pixel:
        buttons = { side(1, 0.22f * H, 0.09f * H), side(1, 0.06f * H, 0.14f * H) };
        break;
    case ButtonLayout::iPad:
        // Fixed distances from the top right corner, where the phones use fractions of the height.
        // The two side buttons, 0.022 long with centres 0.025 apart, leave 3 mm between them.
        buttons = { top(W / 2 - 0.03f, 0.02f), side(1, H / 2 - 0.04f, 0.022f), side(1, H / 2 - 0.065f, 0.022f) };
        break;
    }
    root.addChild(Kit::meshNode(QStringLiteral("ButtonsMesh"), Kit::merged(buttons), r.caseMaterial));
}

std::shared_ptr<Scene3DEntity> buildSlab(const SlabRecipe &r)
{
    const auto config = VXModelTransforms::overlayPlaneConfig(r.assetName);
    const Float3 screen = Kit::screenExtent(config);
    const float W = r.body.x, H = r.body.y, D = r.body.z, front = D / 2;
    // Concentric corners: the body's radius is the screen's plus the narrower bezel.
    const float bezel = std::min(W - screen.x, H - screen.y) / 2;
    // screen.z is the screen's corner radius. A screen radius of 0.008 inside a bezel of 0.002
    // gives a body radius of 0.010.
    const float radius = screen.z + bezel;

    const double ppu = DeviceTessellation::pixelsPerUnit(config);

    auto root = Scene3DEntity::make(r.assetName);
    root->addChild(Kit::meshNode(QStringLiteral("BodyMesh"), Kit::slab(W, H, D, radius, ppu), r.caseMaterial));
    addButtons(*root, r);
    addCameras(*root, r, ppu);
    if (r.backMaterial) {
        // The rim comes off both sides but only once off the radius, which keeps the visible metal
        // edge equally wide around the corners. With a rim of 0.0008, a width of 0.0767 becomes
        // 0.0751.
        const float inset = 2 * r.frameRim;
        root->addChild(Kit::meshNode(r.backPanelName, Kit::plane(W - inset, H - inset, radius - r.frameRim, ppu),
            *r.backMaterial, { 0, 0, -front - frontGlassLift }, facingBack()));
    }
    root->addChild(Kit::meshNode(QStringLiteral("FrontGlass"),
        Kit::plane(W - 2 * r.frameRim, H - 2 * r.frameRim, radius - r.frameRim, ppu), frontGlass(),
        { 0, 0, front + frontGlassLift }));
    root->addChild(Kit::meshNode(DeviceModelLibrary::screenAreaName, Kit::plane(screen.x, screen.y, screen.z, ppu),
        screenOff(), { 0, 0, front + screenAreaLift }));

    auto screenEntity = Scene3DEntity::make(DeviceModelLibrary::screenEntityName);
    Kit::placeScreen(*screenEntity, config, { 0, 0, front + screenPlaneLift }, { 0, 0, 1 }, { 0, 1, 0 });
    root->addChild(screenEntity);

    if (r.displayCutout) {
        // The camera island, drawn over the screenshot near the top of the screen.
        const float w = 0.0195f, h = 0.0058f;
        // A radius of half the height makes the ends full half circles. The centre lies 8.5 mm
        // below the screen's top edge, so the island's own top is 5.6 mm below it.
        PhysicallyBasedMaterial black = Kit::material(QStringLiteral("Cutout_Black"), Color::black(), 0, 0.3f);
        root->addChild(Kit::meshNode(QStringLiteral("DisplayCutout"), Kit::plane(w, h, h / 2, ppu), black,
            { 0, screen.y / 2 - 0.0085f, front + cutoutLift }));
    }
    return root;
}

// Fills only the name, body and fully metallic case; rim, cameras, buttons and back keep their
// defaults until the caller changes them. The tablets start from it too.
SlabRecipe phone(const char *assetName, Float3 body, const char *caseName, Color caseColor, float caseRoughness)
{
    SlabRecipe r;
    r.assetName = QString::fromLatin1(assetName);
    r.body = body;
    r.caseMaterial = Kit::material(QString::fromLatin1(caseName), caseColor, 1, caseRoughness);
    return r;
}

} // namespace

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeIPhone15ProMax()
{
    SlabRecipe r = phone(
        "iPhone15ProMax", { 0.0767f, 0.1599f, 0.00825f }, "Case_NaturalTitanium", Color::rgba(0.60, 0.58, 0.54), 0.38f);
    r.backMaterial = Kit::material(QStringLiteral("Back_NaturalTitanium"), Color::rgba(0.70, 0.68, 0.64), 0, 0.55f);
    return buildSlab(r);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeIPhone17ProMax()
{
    SlabRecipe r
        = phone("iPhone17ProMax", { 0.078f, 0.1634f, 0.00875f }, "Case_Silver", Color::rgba(0.86, 0.87, 0.88), 0.35f);
    r.backMaterial = Kit::material(QStringLiteral("Back_Silver"), Color::rgba(0.90, 0.90, 0.90), 0, 0.5f);
    return buildSlab(r);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeIPhone18ProMax()
{
    // Every part a finish repaints carries the material "Case_Black" at index 0,
    // the back panel too, which also goes by that name.
    SlabRecipe r
        = phone("iPhone18ProMax", { 0.0785f, 0.1639f, 0.00875f }, "Case_Black", Color::rgba(0.13, 0.13, 0.14), 0.4f);
    r.backMaterial = r.caseMaterial;
    r.backPanelName = QStringLiteral("Case_Black");
    r.displayCutout = true;
    return buildSlab(r);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makePixel10Pro()
{
    SlabRecipe r
        = phone("Pixel10Pro", { 0.072f, 0.1528f, 0.0086f }, "Case_Obsidian", Color::rgba(0.11, 0.11, 0.12), 0.25f);
    r.backMaterial = Kit::material(QStringLiteral("Back_Obsidian"), Color::rgba(0.14, 0.14, 0.15), 0, 0.45f);
    r.camera = CameraLayout::pixelBar;
    r.buttons = ButtonLayout::pixel;
    return buildSlab(r);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeIPadPro129()
{
    SlabRecipe r
        = phone("iPadPro129", { 0.2149f, 0.2806f, 0.0064f }, "Case_SpaceGray", Color::rgba(0.22, 0.22, 0.23), 0.45f);
    // No back material is set, so no back panel is added and the metal body itself forms the back.
    // The rim is 1.2 mm here, not the default 0.8.
    r.frameRim = 0.0012f;
    r.camera = CameraLayout::iPadPro;
    r.buttons = ButtonLayout::iPad;
    return buildSlab(r);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeIPadPro11()
{
    SlabRecipe r = phone(
        "iPadPro11-2024", { 0.1775f, 0.2497f, 0.0053f }, "Case_SpaceBlack", Color::rgba(0.16, 0.16, 0.17), 0.45f);
    r.frameRim = 0.0012f;
    r.camera = CameraLayout::iPadPro;
    r.buttons = ButtonLayout::iPad;
    return buildSlab(r);
}
