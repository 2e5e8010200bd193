/*
 * Checks which entities of a device tree a style repaints, hides or leaves alone, by comparing
 * material lists without rendering anything. Small trees are built with uniquely named materials,
 * a style is applied to the root, and the lists are compared with those held before or with copies
 * of the style's material. Exclusions reach the code under test either as an explicit set of
 * entity ids or through a board's records for one model. The generic device is covered separately,
 * because its parts are switched off and on as well as painted.
 */
#include "model/devices/VXDeviceStyle.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/LightingAndMaterials.h"
#include "render/core/RenderEngineCore.h"

#include <gtest/gtest.h>
#include <map>

namespace {

const Color clayColor = Color::rgba(0.85, 0.4, 0.3);

// The count has three meanings: nullopt gives an entity without a model, 0 a mesh with an empty
// material list, and n a mesh with n materials. Node "Body" with 3 gets "Body-0" to "Body-2", so a
// material that was replaced or moved shows up in a comparison.
Scene3DEntity::Pointer node(const Scene3DEntity::Pointer &parent, const QString &name, std::optional<int> materials)
{
    auto e = Scene3DEntity::make(name);
    if (materials) {
        e->model.emplace();
        e->model->mesh = Mesh3D::makeBox({ 0.01f, 0.01f, 0.01f });
        for (int i = 0; i < *materials; ++i) {
            PhysicallyBasedMaterial m;
            m.name = QStringLiteral("%1-%2").arg(name).arg(i);
            e->model->materials.push_back(m);
        }
    }
    if (parent)
        parent->addChild(e);
    return e;
}

// A device with a three-material body, a mesh without materials, a screen overlay plane
// (with a child) and a callout (with children) and its border.
struct Device {
    // The root has no model and is not entered in byName, so materials() does not report it.
    Scene3DEntity::Pointer root = node(nullptr, QStringLiteral("Device"), std::nullopt);
    std::map<QString, Scene3DEntity::Pointer> byName;
    // Holds the ids of the callout, its border and, when present, the overlay. Their children are
    // deliberately not listed, so the tests show whether a walk stops at an excluded entity or
    // continues below it.
    RenderEngineCore::EntityIDSet excluded;

    explicit Device(bool withOverlay)
    {
        auto body = add(root, "Body", 3);
        add(body, "Bare", 0);
        add(root, "NoModel", std::nullopt);
        if (withOverlay) {
            auto overlay = add(root, "Overlay", 1);
            add(overlay, "OverlayChild", 1);
            excluded.insert(overlay->id());
        }
        auto callout = add(root, "Callout", 0);
        add(callout, "CalloutInner", 2);
        add(callout, "CalloutInnerBare", 0);
        auto border = add(body, "CalloutBorder", 1);
        excluded.insert(callout->id());
        excluded.insert(border->id());
        // Starts switched off so that the test can see that applying a style, realistic included,
        // switches the root back on.
        root->setEnabled(false);
    }
    // Names must be unique within one device, since a second use would replace the first entry in
    // byName and drop that entity from the comparison.
    Scene3DEntity::Pointer add(const Scene3DEntity::Pointer &parent, const char *name, std::optional<int> materials)
    {
        return byName[QString::fromLatin1(name)] = node(parent, QString::fromLatin1(name), materials);
    }
    // Copies the lists, so a snapshot taken before a style is applied stays valid afterwards.
    // Entities without a model, such as "NoModel", are left out.
    std::map<QString, std::vector<Scene3DMaterial>> materials() const
    {
        std::map<QString, std::vector<Scene3DMaterial>> all;
        for (const auto &[name, e] : byName)
            if (e->model)
                all[name] = e->model->materials;
        return all;
    }
};

} // namespace

TEST(DeviceStyleMaterials, EachStylePaintsTheDeviceAndLeavesItsScreenAndCalloutsAlone)
{
    // What each entity holds afterwards: "same" (as before), or n copies of the style's material.
    struct Case {
        const char *what;
        VXDeviceStyle style;
        // Decides whether the tree has an overlay and is also passed on as the last argument, so
        // the two agree in each case.
        bool withOverlay;
        std::map<QString, int> painted; // entities not listed keep their materials
    };
    // "Bare" goes from no materials to one, while "Body" keeps its three slots. Clay leaves the
    // callout's children alone with or without an overlay. The UI-only style without one repaints
    // them, although the callout itself and its border stay untouched by their ids.
    const Case cases[] = {
        { "realistic", VXDeviceStyle::realistic, true, {} },
        { "clay", VXDeviceStyle::clay, true, { { "Body", 3 }, { "Bare", 1 } } },
        { "clay without overlay", VXDeviceStyle::clay, false, { { "Body", 3 }, { "Bare", 1 } } },
        { "UI only", VXDeviceStyle::uiOnly, true, { { "Body", 3 }, { "Bare", 1 } } },
        // The flat walk reaches below the callout but keeps each list's length.
        { "UI only without overlay", VXDeviceStyle::uiOnly, false,
            { { "Body", 3 }, { "Bare", 1 }, { "CalloutInner", 2 }, { "CalloutInnerBare", 0 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Device device(c.withOverlay);
        const auto before = device.materials();
        LightingAndMaterials::applyDeviceStyleMaterials(
            c.style, *device.root, clayColor, device.excluded, c.withOverlay);
        EXPECT_TRUE(device.root->isEnabled());
        // The realistic case also lands on the UI-only material here, but its painted list is
        // empty, so the value is not compared.
        const Scene3DMaterial styleMaterial = c.style == VXDeviceStyle::clay
            ? LightingAndMaterials::clayMaterial(clayColor)
            : LightingAndMaterials::uiOnlyMaterial();
        for (const auto &[name, materials] : device.materials()) {
            SCOPED_TRACE(name.toStdString());
            const auto painted = c.painted.find(name);
            if (painted == c.painted.end())
                EXPECT_EQ(materials, before.at(name));
            else
                EXPECT_EQ(materials, std::vector<Scene3DMaterial>(std::size_t(painted->second), styleMaterial));
        }
    }
}

TEST(DeviceStyleMaterials, ClayAndUIOnlyMaterialsAreTheDocumentedOnes)
{
    const PhysicallyBasedMaterial clay = LightingAndMaterials::clayMaterial(clayColor);
    EXPECT_EQ(clay.baseColor, clayColor);
    EXPECT_FALSE(clay.baseColorTexture);
    EXPECT_EQ(clay.metallic, 0);
    EXPECT_EQ(clay.roughness, 1);
    EXPECT_EQ(clay.specular, 0);
    EXPECT_EQ(clay.faceCulling, Scene3DFaceCulling::none);
    EXPECT_EQ(clay.blending, Scene3DBlending::transparent);
    EXPECT_EQ(clay.opacity, 1);

    // Built from a default material with three changes, so a difference in another field that
    // equality compares fails the test too.
    PhysicallyBasedMaterial expectedClear;
    expectedClear.baseColor = Color::clear();
    expectedClear.blending = Scene3DBlending::transparent;
    expectedClear.opacity = 0;
    EXPECT_EQ(LightingAndMaterials::uiOnlyMaterial(), expectedClear);
}

TEST(DeviceStyleMaterials, TheGenericDeviceHidesItsPartsInUIOnlyAndShowsThemAgain)
{
    for (const bool rootIsBody : { true, false }) {
        SCOPED_TRACE(rootIsBody ? "root named GenericDeviceBody" : "body found below the root");
        // When the root is the body itself, the bezel and the back plate are both its children.
        // Otherwise the body is one level down, with the bezel below it and the back plate beside
        // it.
        auto root = node(nullptr, rootIsBody ? QStringLiteral("GenericDeviceBody") : QStringLiteral("Generic"), 1);
        auto body = rootIsBody ? root : node(root, QStringLiteral("GenericDeviceBody"), 1);
        auto bezel = node(body, QStringLiteral("GenericDeviceBezel"), 1);
        auto back = node(root, QStringLiteral("GenericDeviceBackPlate"), 2);
        // No "GenericDeviceBody_Fallback": a missing part is skipped.
        const std::vector<Scene3DMaterial> bezelBefore = bezel->model->materials;

        // Here the parts are hidden by disabling them, and the bezel's materials stay as they
        // were. That is what lets the realistic style bring it back by enabling alone.
        LightingAndMaterials::applyDeviceStyleMaterials(VXDeviceStyle::uiOnly, *root, clayColor, {}, false);
        EXPECT_TRUE(body->isEnabled());
        EXPECT_FALSE(bezel->isEnabled());
        EXPECT_FALSE(back->isEnabled());
        EXPECT_EQ(bezel->model->materials, bezelBefore);

        LightingAndMaterials::applyDeviceStyleMaterials(VXDeviceStyle::realistic, *root, clayColor, {}, false);
        EXPECT_TRUE(bezel->isEnabled());
        EXPECT_TRUE(back->isEnabled());
        EXPECT_EQ(bezel->model->materials, bezelBefore);

        // The realistic step has just enabled the parts, so they are switched off again first.
        // Otherwise the checks after clay would pass even if clay enabled nothing.
        LightingAndMaterials::setGenericDevicePartsEnabled(false, *root);
        LightingAndMaterials::applyDeviceStyleMaterials(VXDeviceStyle::clay, *root, clayColor, {}, false);
        EXPECT_TRUE(bezel->isEnabled());
        EXPECT_TRUE(back->isEnabled());
        const Scene3DMaterial clay = LightingAndMaterials::clayMaterial(clayColor);
        EXPECT_EQ(back->model->materials, std::vector<Scene3DMaterial>(2, clay));
        EXPECT_EQ(body->model->materials, std::vector<Scene3DMaterial>(1, clay));
    }
}

TEST(DeviceStyleMaterials, TheBoardsOverlayPlaneAndCalloutsOfTheDeviceAreExcluded)
{
    RegisteredBoard board;
    const QUuid modelID = QUuid::createUuid();
    // The overlay, callout and border all hang directly below the painted root with one material
    // each, so nothing but the board's records can keep clay off them.
    auto root = node(nullptr, QStringLiteral("Device"), 1);
    auto overlay = node(root, QStringLiteral("Overlay"), 1);
    auto callout = node(root, QStringLiteral("Callout"), 1);
    auto border = node(root, QStringLiteral("CalloutBorder"), 1);
    const auto before = overlay->model->materials;
    board.overlayForModel.insert(modelID, overlay);
    const QUuid calloutID = QUuid::createUuid();
    board.calloutStateForModel[modelID].entities.insert(calloutID, callout);
    board.calloutStateForModel[modelID].borderEntities.insert(calloutID, border);
    // Another device's entries say nothing about this one.
    board.overlayForModel.insert(QUuid::createUuid(), root);

    LightingAndMaterials::applyDeviceStyleMaterials(VXDeviceStyle::clay, *root, clayColor, board, modelID);
    EXPECT_EQ(overlay->model->materials, before);
    // The name given by node() serves as proof that the material was not replaced. std::get throws
    // if the slot holds another kind of material.
    EXPECT_EQ(std::get<PhysicallyBasedMaterial>(callout->model->materials[0]).name, QStringLiteral("Callout-0"));
    EXPECT_EQ(std::get<PhysicallyBasedMaterial>(border->model->materials[0]).name, QStringLiteral("CalloutBorder-0"));
    EXPECT_EQ(root->model->materials, std::vector<Scene3DMaterial>(1, LightingAndMaterials::clayMaterial(clayColor)));
}
