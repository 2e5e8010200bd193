/*
 * Checks the device models against what the rest of the program needs from them: parts found by
 * name, physically based materials, a limited triangle count and a screen surface that the
 * screenshot plane fits. A parameterised suite runs the geometry and naming checks over a table of
 * devices, and single tests take up finishes, the cutout, load errors and registered models.
 * Positions are compared after between() has mapped them into the space of one part, so the pose
 * of the device drops out. The last tests cover the generic device, which is built from a plane
 * configuration and has a box as its fallback.
 */
#include "DeviceTreeSupport.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/GenericDeviceBuilder.h"

#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>

using namespace DeviceTreeSupport;

namespace {

// Drops the kind of error and does not fail the test by itself, so callers have to assert on the
// pointer before they use it.
Scene3DEntity::Pointer loadOrFail(const QString &name)
{
    auto result = DeviceModelLibrary::load(name);
    auto *entity = std::get_if<std::shared_ptr<Scene3DEntity>>(&result);
    return entity ? *entity : nullptr;
}

// The pointer leads into the entity's own material list, so it holds only while the entity lives
// and the list is unchanged. Null means no model, no materials, or a first material of another
// type.
const PhysicallyBasedMaterial *firstPbr(const Scene3DEntity &e)
{
    if (!e.model || e.model->materials.empty())
        return nullptr;
    return std::get_if<PhysicallyBasedMaterial>(&e.model->materials.front());
}

struct DeviceCase {
    const char *asset;
    // Entities the engine, the finishes or the style materials look for by name.
    std::vector<const char *> parts;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay next to
// DeviceCase. Failure messages then show the asset name instead of raw bytes.
void PrintTo(const DeviceCase &c, std::ostream *os)
{
    *os << c.asset;
}

// Holds no state of its own; TEST_P needs a fixture class that carries the parameter.
class DeviceModelTable : public ::testing::TestWithParam<DeviceCase>
{
};

} // namespace

TEST_P(DeviceModelTable, ScreenPlaneLiesOnTheScreenReadingUprightAndUnmirrored)
{
    const QString asset = QString::fromLatin1(GetParam().asset);
    auto device = loadOrFail(asset);
    ASSERT_TRUE(device);
    // Devices are placed by the target transform; a leaning or turned pose must not matter.
    device->setTransform({ { 0.1f, -0.2f, 0.05f }, Quatf::fromEulerRadians(0.3f, -0.5f, 0.2f), { 0.6f, 0.6f, 0.6f } });

    const auto screen = screenEntity(device);
    // screenEntity() gives back the device itself when it finds no screen entity, so this
    // comparison, not a null check, tells whether one was found.
    ASSERT_NE(screen, device) << "no screen entity";
    const auto area = device->findEntity(DeviceModelLibrary::screenAreaName);
    ASSERT_TRUE(area && area->model);

    const auto config = VXModelTransforms::overlayPlaneConfig(asset);
    const auto plane = attachScreenPlane(screen, config);

    // In the screen surface's own space the plane must cover it edge to edge, a hair in front.
    const Float4x4 toArea = between(*plane, *area);
    // Plane and surface both hang below the device, so its shift, turn and 0.6 scale cancel out in
    // toArea and the limits below hold unscaled.
    const Scene3DBounds surface = area->model->mesh->bounds();
    const Scene3DBounds covered = plane->model->mesh->bounds().transformed(toArea);
    // Leaves room for float rounding through the chain of transforms, yet stays below the smallest
    // gap of 0.00005 asked for in z.
    constexpr float tolerance = 2e-5f;
    EXPECT_NEAR(covered.min.x, surface.min.x, tolerance);
    EXPECT_NEAR(covered.max.x, surface.max.x, tolerance);
    EXPECT_NEAR(covered.min.y, surface.min.y, tolerance);
    EXPECT_NEAR(covered.max.y, surface.max.y, tolerance);
    // At equal depth the picture and the surface would compete in the depth test and flicker, so a
    // gap is required. The upper limit keeps the picture from floating visibly off the glass.
    EXPECT_GT(covered.min.z, 0.00005f);
    EXPECT_LT(covered.max.z, 0.0005f);

    // The picture's right and top (u and v growing) point to the surface's right and top.
    const Float3 right = toArea.transformVector({ 1, 0, 0 });
    const Float3 up = toArea.transformVector({ 0, 1, 0 });
    // Dividing by the length removes scale and leaves the cosine of the angle between the axes.
    // 0.999 allows about 2.6 degrees, while a mirrored picture would give about -1 and one on its
    // side about 0.
    EXPECT_GT(right.x / right.length(), 0.999f);
    EXPECT_GT(up.y / up.length(), 0.999f);

    // Unposed, the device shows its screen to a camera looking down -z.
    const Float3 front = between(*area, *device).transformVector({ 0, 0, 1 });
    // Mapping into the device's own space leaves out the transform set above, hence unposed. 0.95
    // allows about 18 degrees, so a screen that leans a little still passes.
    EXPECT_GT(front.z / front.length(), 0.95f);
}

TEST_P(DeviceModelTable, CarriesTheNamedEntitiesAndStaysLowPoly)
{
    const QString asset = QString::fromLatin1(GetParam().asset);
    auto device = loadOrFail(asset);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->name(), asset);
    for (const char *name : GetParam().parts)
        EXPECT_TRUE(device->findEntity(QString::fromLatin1(name))) << name;

    std::size_t triangles = 0;
    int drawn = 0;
    forEachEntity(device, [&](const Scene3DEntity &e) {
        if (!e.model)
            return;
        ++drawn;
        triangles += e.model->mesh->triangleCount();
        // ASSERT leaves just this lambda, not the test, so the walk goes on and the remaining
        // entities are still checked.
        ASSERT_FALSE(e.model->materials.empty()) << e.name().toStdString();
        // An unlit material outside the screen plane makes the scene builder rebuild the
        // device on every pass.
        for (const auto &m : e.model->materials)
            EXPECT_TRUE(std::holds_alternative<PhysicallyBasedMaterial>(m)) << e.name().toStdString();
    });
    // Counts entities that carry a model; nodes that merely group others are left out.
    EXPECT_LE(drawn, 12);
    // Outlines are cut fine enough for export size and the laptop has its keys; the
    // render benchmark holds with this budget.
    EXPECT_LE(triangles, 10000u);

    // No part is named like a screen entity besides the one the screen plane hangs on,
    // so the engine's search cannot land on another.
    int screens = 0;
    // A match adds 1, and since an entity has one name it can match at most one of the four
    // spellings.
    forEachEntity(device, [&](const Scene3DEntity &e) {
        for (const char *name : { "display", "screen", "Screen", "Display" })
            screens += e.name() == QLatin1String(name);
    });
    EXPECT_EQ(screens, 1);
}

// Each row runs through both tests above. The part lists name what must be there, so a model may
// hold further entities without failing.
INSTANTIATE_TEST_SUITE_P(Devices, DeviceModelTable,
    ::testing::Values(DeviceCase { "iPhone15ProMax", { "BodyMesh", "ButtonsMesh", "RearCamerasMesh", "FrontGlass" } },
        DeviceCase { "iPhone17ProMax", { "BodyMesh", "ButtonsMesh", "RearCamerasMesh", "FrontGlass" } },
        DeviceCase {
            "iPhone18ProMax", { "BodyMesh", "ButtonsMesh", "RearCamerasMesh", "Case_Black", "DisplayCutout" } },
        DeviceCase { "Pixel10Pro", { "BodyMesh", "ButtonsMesh", "RearCamerasMesh" } },
        DeviceCase { "iPadPro129", { "BodyMesh", "ButtonsMesh", "RearCamerasMesh" } },
        DeviceCase { "iPadPro11-2024", { "BodyMesh", "ButtonsMesh", "RearCamerasMesh" } },
        DeviceCase { "MacbookPro16", { "Base", "BaseMesh", "KeyboardMesh", "Lid", "LidMesh" } },
        DeviceCase { "AppleWatchUltra", { "CaseMesh", "BandMesh", "CrownMesh", "ActionButtonMesh" } },
        DeviceCase { "AppleWatchSeries11", { "CaseMesh", "BandMesh", "CrownMesh" } }),
    [](const auto &info) {
        // GoogleTest accepts letters, digits and underscores in these names, so hyphens are
        // removed: iPadPro11-2024 becomes iPadPro112024. The results must stay unique within the
        // suite.
        QString name = QString::fromLatin1(info.param.asset);
        return name.remove(QLatin1Char('-')).toStdString();
    });

TEST(DeviceModelLibrary, EveryDeviceOfTheTablesHasAModel)
{
    // The foldable among them: the library must know it whether or not its runtime is linked in.
    ASSERT_TRUE(VXModelTransforms::knownAssetNames().contains(QStringLiteral("iPhoneDuo")));
    const QStringList shipped = DeviceModelLibrary::resourceNames();
    for (const QString &name : VXModelTransforms::knownAssetNames()) {
        // Listing and loading are checked apart, because a name in the list does not prove that
        // its model can be built.
        EXPECT_TRUE(shipped.contains(name)) << name.toStdString();
        EXPECT_TRUE(std::holds_alternative<std::shared_ptr<Scene3DEntity>>(DeviceModelLibrary::load(name)))
            << name.toStdString();
    }
}

TEST(DeviceModelLibrary, FinishTargetsBearTheFinishMaterial)
{
    auto device = loadOrFail(QStringLiteral("iPhone18ProMax"));
    ASSERT_TRUE(device);
    for (const char *name : { "BodyMesh", "ButtonsMesh", "RearCamerasMesh", "Case_Black" }) {
        // Case_Black is the name of an entity here and, below, of the material that all four parts
        // must bear.
        const auto part = device->findEntity(QString::fromLatin1(name));
        ASSERT_TRUE(part) << name;
        const PhysicallyBasedMaterial *m = firstPbr(*part);
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(m->name, QStringLiteral("Case_Black")) << name;
        // A finish texture needs coordinates to land on.
        EXPECT_EQ(part->model->mesh->uvs.size(), part->model->mesh->positions.size()) << name;
    }
}

TEST(DeviceModelLibrary, DisplayCutoutSitsOverTheTopOfTheScreenPlane)
{
    auto device = loadOrFail(QStringLiteral("iPhone18ProMax"));
    ASSERT_TRUE(device);
    const auto cutout = device->findEntity(QStringLiteral("DisplayCutout"));
    const auto area = device->findEntity(DeviceModelLibrary::screenAreaName);
    ASSERT_TRUE(cutout && area);
    const auto plane = attachScreenPlane(
        screenEntity(device), VXModelTransforms::overlayPlaneConfig(QStringLiteral("iPhone18ProMax")));
    const Scene3DBounds cut = cutout->model->mesh->bounds().transformed(between(*cutout, *area));
    const Scene3DBounds pic = plane->model->mesh->bounds().transformed(between(*plane, *area));
    // Even the rearmost point of the cutout must lie in front of the foremost point of the
    // picture, or the screenshot would cover it.
    EXPECT_GT(cut.min.z, pic.max.z);
    EXPECT_GT(cut.min.x, pic.min.x);
    EXPECT_LT(cut.max.x, pic.max.x);
    // The lowest edge is above the surface's origin, so the whole cutout lies on the upper side
    // and not just its centre.
    EXPECT_GT(cut.min.y, 0);
    EXPECT_LT(cut.max.y, pic.max.y);
}

TEST(DeviceModelLibrary, UnknownNamesAndFilesFailWithTheirError)
{
    struct Row {
        DeviceModelLoadResult result;
        DeviceModelLoadError expected;
    };
    // The kind of argument decides the error: an unknown name gives resourceNotFound, a URL that
    // cannot be used gives fileUnreadable. The https row ends in the base name of a model that
    // does exist, so it fails because the URL is not a local file, not because the name is
    // unknown.
    const Row rows[] = {
        { DeviceModelLibrary::load(QStringLiteral("NoSuchPhone")), DeviceModelLoadError::resourceNotFound },
        // The legacy watch name resolves to a model that was never shipped.
        { DeviceModelLibrary::load(QStringLiteral("AppleWatch7")), DeviceModelLoadError::resourceNotFound },
        { DeviceModelLibrary::load(QString()), DeviceModelLoadError::resourceNotFound },
        // Names are exact.
        { DeviceModelLibrary::load(QStringLiteral("iphone15promax")), DeviceModelLoadError::resourceNotFound },
        { DeviceModelLibrary::load(QUrl::fromLocalFile(QStringLiteral("/tmp/NoSuchPhone.usdz"))),
            DeviceModelLoadError::fileUnreadable },
        { DeviceModelLibrary::load(QUrl(QStringLiteral("https://example.com/iPhone15ProMax.usdz"))),
            DeviceModelLoadError::fileUnreadable },
        { DeviceModelLibrary::load(QUrl()), DeviceModelLoadError::fileUnreadable },
    };
    for (const Row &row : rows) {
        const auto *error = std::get_if<DeviceModelLoadError>(&row.result);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, row.expected);
        EXPECT_FALSE(deviceModelLoadErrorDescription(*error).isEmpty());
    }
}

TEST(DeviceModelLibrary, AModelFileNamesARegisteredModelByItsBaseName)
{
    int built = 0;
    // The registry is reached without an object and outlives this test, while the builder refers
    // to the local counter. The model therefore has to be unregistered before the test returns.
    DeviceModelLibrary::registerModel(QStringLiteral("TestFoldable"), [&] {
        ++built;
        return Scene3DEntity::make(QStringLiteral("TestFoldableRoot"));
    });
    const auto result = DeviceModelLibrary::load(QUrl::fromLocalFile(QStringLiteral("/opt/res/TestFoldable.usdz")));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<Scene3DEntity>>(result));
    // The root's name differs from the registered one, which shows that the entity came from the
    // builder. The folder in the path plays no part.
    EXPECT_EQ(std::get<std::shared_ptr<Scene3DEntity>>(result)->name(), QStringLiteral("TestFoldableRoot"));
    EXPECT_TRUE(DeviceModelLibrary::resourceNames().contains(QStringLiteral("TestFoldable")));

    DeviceModelLibrary::unregisterModel(QStringLiteral("TestFoldable"));
    EXPECT_TRUE(std::holds_alternative<DeviceModelLoadError>(DeviceModelLibrary::load(QStringLiteral("TestFoldable"))));
    // The load by URL ran the builder once. Registering, listing the names and the failed load
    // after unregistering must not run it.
    EXPECT_EQ(built, 1);
}

TEST(GenericDeviceBuilder, BuildsTheNamedEntitiesAroundAnOpeningTheSizeOfTheScreenPlane)
{
    const auto config = VXModelTransforms::overlayPlaneConfig(QStringLiteral("Generic"));
    const auto device = GenericDeviceBuilder::makeGenericDeviceEntity(config);
    EXPECT_EQ(device->name(), QStringLiteral("GenericDeviceBody"));
    EXPECT_FALSE(device->model);
    // Half of the 0.015 depth that is checked on the bezel below.
    EXPECT_EQ(device->transform().translation, (Float3 { 0, 0, 0.0075f }));
    ASSERT_EQ(device->children().size(), 1u);
    EXPECT_EQ(device->children().front()->name(), QStringLiteral("GenericDevice"));

    const auto bezel = device->findEntity(QStringLiteral("GenericDeviceBezel"));
    const auto back = device->findEntity(QStringLiteral("GenericDeviceBackPlate"));
    ASSERT_TRUE(bezel && back);
    EXPECT_FALSE(device->findEntity(QStringLiteral("GenericDeviceBody_Fallback")));
    EXPECT_EQ(bezel->transform().translation, (Float3 { 0, 0, 0.0075f }));
    EXPECT_EQ(back->transform().translation, (Float3 { 0, 0, 0 }));

    const Scene3DBounds outer = bezel->model->mesh->bounds();
    // The opening plus 0.007 of bezel on both sides: 0.3006 + 0.014 = 0.3146 across and 0.169338 +
    // 0.014 = 0.183338 in height.
    EXPECT_NEAR(outer.extents().x, 0.3146f, 1e-4f);
    EXPECT_NEAR(outer.extents().y, 0.183338f, 1e-4f);
    EXPECT_NEAR(outer.extents().z, 0.015f, 1e-6f);

    // Nothing of the ring covers the opening where the screen plane goes: the plane, which
    // hangs on the device itself (it has no screen entity), fits the opening exactly.
    EXPECT_EQ(screenEntity(device), device);
    const auto plane = attachScreenPlane(device, config);
    const Scene3DBounds pic = plane->model->mesh->bounds().transformed(between(*plane, *bezel));
    EXPECT_NEAR(pic.extents().x, 0.3006f, 1e-5f);
    EXPECT_NEAR(pic.extents().y, 0.169338f, 1e-5f);
    const float halfW = pic.max.x, halfH = pic.max.y, corner = 0.0136f; // the screen corner radius
    // The two boxes form a cross that fills the opening except for its four corner squares, where
    // the rounded edge of the ring may run. The 1e-5 margin lets vertices on the straight edges
    // pass: at x = 0.1503, y = 0 the limits are 0.15029 and 0.1367, so neither box contains the
    // point.
    for (const Float3 &p : bezel->model->mesh->positions) {
        const bool inWide = std::abs(p.x) < halfW - 1e-5f && std::abs(p.y) < halfH - corner;
        const bool inTall = std::abs(p.x) < halfW - corner && std::abs(p.y) < halfH - 1e-5f;
        EXPECT_FALSE(inWide || inTall) << p.x << ", " << p.y;
    }
    // The plane sits within the ring's depth, in front of the back plate.
    EXPECT_GT(pic.min.z, -0.0075f);
    EXPECT_LT(pic.max.z, 0.0075f);

    const PhysicallyBasedMaterial *m = firstPbr(*bezel);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->baseColor, Color::black());
    EXPECT_EQ(m->metallic, 1);
    EXPECT_FLOAT_EQ(m->roughness, 0.3f);
    EXPECT_EQ(m->faceCulling, Scene3DFaceCulling::none);
    // Compares the whole material, so the values checked on the bezel hold for the back plate too.
    EXPECT_EQ(*firstPbr(*back), *m);
}

TEST(GenericDeviceBuilder, FallsBackToABoxWhenTheRingCannotBeExtruded)
{
    auto noBezel = VXModelTransforms::overlayPlaneConfig(QStringLiteral("Generic"));
    noBezel.bezelSize = 0;
    // Two separate causes are tried: a bezel of zero width leaves no ring, and a NaN width gives
    // no usable outline. The copy gets its bezel of 0.007 back, so that NaN alone is to blame in
    // the second case.
    auto broken = noBezel;
    broken.size = { std::nanf(""), 0.1f };
    broken.bezelSize = 0.007f;
    for (const auto &config : { noBezel, broken }) {
        const auto device = GenericDeviceBuilder::makeGenericDeviceEntity(config);
        EXPECT_FALSE(device->findEntity(QStringLiteral("GenericDeviceBezel")));
        const auto box = device->findEntity(QStringLiteral("GenericDeviceBody_Fallback"));
        ASSERT_TRUE(box && box->model);
        // The box takes the bezel's place at the same offset, and the back plate is built as
        // usual.
        EXPECT_EQ(box->transform().translation, (Float3 { 0, 0, 0.0075f }));
        EXPECT_TRUE(device->findEntity(QStringLiteral("GenericDeviceBackPlate")));
    }
    const auto box = GenericDeviceBuilder::makeGenericDeviceEntity(noBezel)->findEntity(
        QStringLiteral("GenericDeviceBody_Fallback"));
    // With no bezel the box is as wide as the opening, 0.3006 + 2 * 0, and it keeps the ring's
    // depth of 0.015. The other configuration has no finite width to compare.
    EXPECT_NEAR(box->model->mesh->bounds().extents().x, 0.3006f, 1e-5f);
    EXPECT_NEAR(box->model->mesh->bounds().extents().z, 0.015f, 1e-6f);
}
