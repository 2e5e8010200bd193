/*
 * Builds a watch from a WatchRecipe: each make method fills one in, and buildWatch arranges the
 * parts around a case centred at the origin, lengths in metres, with the screen facing +z. The
 * screen's size comes from the device tables by asset name, while case, corner radius and band
 * come from the recipe. Crown, buttons, sensor and straps each reach a little into the case, so no
 * gap opens at the joints.
 */
#include "platform/scene3d/Mesh3D.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/DeviceModelLibraryKit.h"
#include "render/devices/DeviceTessellation.h"

#include <numbers>

// Watches: a rounded case with the screen under a black front glass, the crown and side
// button on the right, a sensor on the back, and the band's two straps above and below.

namespace {

using Kit = DeviceModelLibraryKit;

// caseRadius is stated here, not derived from the screen, and the front glass takes its own radius
// from it.
struct WatchRecipe {
    QString assetName;
    Float3 caseSize; // width, height, depth
    float caseRadius = 0.0105f;
    float crownDiameter = 0.007f;
    float bandWidth = 0.024f;
    PhysicallyBasedMaterial caseMaterial;
    PhysicallyBasedMaterial bandMaterial;
    // The Ultra's orange button on the left.
    std::optional<PhysicallyBasedMaterial> actionButton;
};

std::shared_ptr<Scene3DEntity> buildWatch(const WatchRecipe &r)
{
    constexpr float pi = std::numbers::pi_v<float>;
    const auto config = VXModelTransforms::overlayPlaneConfig(r.assetName);
    const Float3 screen = Kit::screenExtent(config);
    const float W = r.caseSize.x, H = r.caseSize.y, D = r.caseSize.z, front = D / 2;
    const double ppu = DeviceTessellation::pixelsPerUnit(config);

    auto root = Scene3DEntity::make(r.assetName);
    root->addChild(Kit::meshNode(QStringLiteral("CaseMesh"), Kit::slab(W, H, D, r.caseRadius, ppu), r.caseMaterial));

    // A disc's axis runs along z; the quarter turn about y points it along x, out of the case's
    // side.
    const Quatf alongX = Quatf::axisAngle({ 0, 1, 0 }, pi / 2);
    // The crown spans from 0.3 mm inside the case to 2.7 mm outside, the flat button from 0.4 mm
    // inside to 1.2 mm outside. Merged, they share the case's material.
    const std::vector<Kit::Placement> crown {
        { Kit::disc(r.crownDiameter, 0.003f, ppu), { W / 2 + 0.0012f, 0.006f, 0 }, alongX },
        { Mesh3D::makeBox({ 0.0016f, 0.011f, 0.004f }), { W / 2 + 0.0004f, -0.009f, 0 }, {} },
    };
    root->addChild(Kit::meshNode(QStringLiteral("CrownMesh"), Kit::merged(crown), r.caseMaterial));
    if (r.actionButton)
        root->addChild(Kit::meshNode(QStringLiteral("ActionButtonMesh"), Mesh3D::makeBox({ 0.0016f, 0.012f, 0.005f }),
            *r.actionButton, { -W / 2 - 0.0004f, 0.007f, 0 }));

    const PhysicallyBasedMaterial sensor
        = Kit::material(QStringLiteral("Sensor_Glass"), Color::rgba(0.04, 0.04, 0.045), 0, 0.1f);
    // Sunk 0.1 mm into the back and standing 1.9 mm proud of it.
    root->addChild(Kit::meshNode(
        QStringLiteral("SensorMesh"), Kit::disc(0.6f * W, 0.002f, ppu), sensor, { 0, 0, -front - 0.0009f }));

    // Straps leave the case a little behind its middle and run away from it.
    const float strap = 0.055f, strapThickness = 0.0032f, tuck = 0.004f;
    const float strapZ = -front + 0.004f;
    const auto strapMesh = Kit::slab(r.bandWidth, strap, strapThickness, 0.003f, ppu);
    // tuck hides each strap's near end in the case and, being longer than the 3 mm corner radius,
    // its rounded corners too. For a case height of 0.049 the upper strap is centred at 0.0245 +
    // 0.0275 - 0.004 = 0.048 and spans 0.0205 to 0.0755.
    const std::vector<Kit::Placement> band {
        { strapMesh, { 0, H / 2 + strap / 2 - tuck, strapZ }, {} },
        { strapMesh, { 0, -(H / 2 + strap / 2 - tuck), strapZ }, {} },
    };
    root->addChild(Kit::meshNode(QStringLiteral("BandMesh"), Kit::merged(band), r.bandMaterial));

    // Glass, screen surface and screen plane stand 0.1, 0.2 and 0.4 mm ahead of the case. That
    // order must hold for each to show in front of the one before.
    const float rim = 0.0015f;
    const PhysicallyBasedMaterial glass
        = Kit::material(QStringLiteral("Glass_Black"), Color::rgba(0.015, 0.015, 0.017), 0, 0.06f);
    root->addChild(Kit::meshNode(QStringLiteral("FrontGlass"),
        Kit::plane(W - 2 * rim, H - 2 * rim, r.caseRadius - rim, ppu), glass, { 0, 0, front + 0.0001f }));
    const PhysicallyBasedMaterial screenOff
        = Kit::material(QStringLiteral("Screen_Off"), Color::rgba(0.005, 0.005, 0.006), 0, 0.04f);
    root->addChild(Kit::meshNode(DeviceModelLibrary::screenAreaName, Kit::plane(screen.x, screen.y, screen.z, ppu),
        screenOff, { 0, 0, front + 0.0002f }));
    auto screenEntity = Scene3DEntity::make(DeviceModelLibrary::screenEntityName);
    Kit::placeScreen(*screenEntity, config, { 0, 0, front + 0.0004f }, { 0, 0, 1 }, { 0, 1, 0 });
    root->addChild(screenEntity);
    return root;
}

} // namespace

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeAppleWatchUltra()
{
    WatchRecipe r;
    r.assetName = QStringLiteral("AppleWatchUltra");
    r.caseSize = { 0.044f, 0.049f, 0.0145f };
    r.crownDiameter = 0.0085f;
    r.bandWidth = 0.026f;
    r.caseMaterial = Kit::material(QStringLiteral("Case_NaturalTitanium"), Color::rgba(0.62, 0.60, 0.56), 1, 0.4f);
    r.bandMaterial = Kit::material(QStringLiteral("Band_Orange"), Color::rgba(0.93, 0.42, 0.12), 0, 0.85f);
    // buildWatch adds the left button only when this material is set.
    r.actionButton = Kit::material(QStringLiteral("Button_Orange"), Color::rgba(0.95, 0.38, 0.08), 0, 0.5f);
    return buildWatch(r);
}

std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeAppleWatchSeries11()
{
    WatchRecipe r;
    r.assetName = QStringLiteral("AppleWatchSeries11");
    r.caseSize = { 0.039f, 0.046f, 0.0097f };
    r.crownDiameter = 0.0068f;
    r.bandWidth = 0.022f;
    r.caseMaterial = Kit::material(QStringLiteral("Case_JetBlack"), Color::rgba(0.05, 0.05, 0.055), 1, 0.2f);
    r.bandMaterial = Kit::material(QStringLiteral("Band_Black"), Color::rgba(0.06, 0.06, 0.07), 0, 0.7f);
    return buildWatch(r);
}
