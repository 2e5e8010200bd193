#include "platform/scene3d/Mesh3D.h"
#include "render/DeviceModelLibrary.h"
#include "render/DeviceModelLibraryKit.h"

#include <numbers>

// The laptop: a base lying in the x-z plane with keyboard and trackpad, and a lid opened
// a little past upright, hinged at the base's back edge, holding the screen. The whole
// device is centred on its bounding box.
std::shared_ptr<Scene3DEntity> DeviceModelLibrary::makeMacbookPro16()
{
    using Kit = DeviceModelLibraryKit;
    constexpr float pi = std::numbers::pi_v<float>;
    const auto config = VXModelTransforms::overlayPlaneConfig(QStringLiteral("MacbookPro16"));
    const Float3 screen = Kit::screenExtent(config);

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
    base->addChild(Kit::meshNode(QStringLiteral("BaseMesh"), Kit::slab(width, baseDepth, baseThickness, 0.009f),
        aluminium, { 0, -baseThickness / 2, baseDepth / 2 }, flat));
    base->addChild(Kit::meshNode(
        QStringLiteral("KeyboardMesh"), Mesh3D::makePlane(0.27f, 0.1f, 0.004f), keys, { 0, 0.0001f, 0.065f }, flat));
    base->addChild(Kit::meshNode(QStringLiteral("TrackpadMesh"), Mesh3D::makePlane(0.13f, 0.08f, 0.006f), trackpad,
        { 0, 0.0001f, 0.1675f }, flat));
    base->addChild(Kit::meshNode(QStringLiteral("HingeMesh"), Kit::disc(0.008f, width - 0.03f), aluminium,
        { 0, -0.002f, -0.001f }, Quatf::axisAngle({ 0, 1, 0 }, pi / 2)));

    // The lid's own space: the hinge at the origin, the screen face at z = 0, facing +z.
    auto lid = Scene3DEntity::make(QStringLiteral("Lid"));
    lid->setOrientation(Quatf::axisAngle({ 1, 0, 0 }, -lean));
    lid->addChild(Kit::meshNode(QStringLiteral("LidMesh"), Kit::slab(width, lidHeight, lidThickness, lidRadius),
        aluminium, { 0, lidHeight / 2, -lidThickness / 2 }));
    lid->addChild(Kit::meshNode(QStringLiteral("BezelMesh"),
        Mesh3D::makePlane(width - 0.001f, lidHeight - 0.001f, lidRadius - 0.0005f), glass,
        { 0, lidHeight / 2, 0.0001f }));
    lid->addChild(Kit::meshNode(
        screenAreaName, Mesh3D::makePlane(screen.x, screen.y, screen.z), screenOff, { 0, screenCentreY, 0.0002f }));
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
