/*
 * Exercises how a phone finish gets its textures and how they are put on a model. The loading
 * tests point a renderer at a private folder of textures and delete or damage files between
 * requests, so that a cached answer can be told from a fresh read. The applying tests build a
 * small entity tree with known materials and compare whole materials before and after. A slot ties
 * the two halves to the model: it names an entity, a material index and the material name expected
 * there. The last test runs the catalog's slots against the device the library really builds.
 */
#include "platform/FileLocations.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/devices/DeviceModelLibrary.h"
#include "render/devices/VXDeviceFinishRenderer.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Names carry no extension; FinishResources::path adds ".png".
const QString roughnessName = QStringLiteral("iPhone18ProMax-Finish-Roughness");
const QString burgundyBase = QStringLiteral("iPhone18ProMax-Burgundy-BaseColor");

// An unknown id records a failure and returns an empty finish. ASSERT cannot be used in a function
// that returns a value, and value_or avoids reading an empty optional.
VXDeviceFinishCatalog::Finish finish(const char *id)
{
    const auto found = VXDeviceFinishCatalog::finish(QString::fromLatin1(id), QStringLiteral("iPhone18ProMax"));
    EXPECT_TRUE(found);
    return found.value_or(VXDeviceFinishCatalog::Finish {});
}

// Flattens the result: both an error and a finish without textures come back as nullopt. Only the
// error also records a failure, so a test that needs to tell them apart must look at the variant
// itself.
std::optional<VXDeviceFinishRenderer::Textures> texturesOf(const VXDeviceFinishRenderer::TexturesResult &result)
{
    if (const auto *error = std::get_if<VXDeviceFinishError>(&result)) {
        ADD_FAILURE() << deviceFinishErrorDescription(*error).toStdString();
        return std::nullopt;
    }
    return std::get<std::optional<VXDeviceFinishRenderer::Textures>>(result);
}

// A private copy of the shipped finish textures that a test may break.
class FinishResources
{
public:
    // Copies through restore() because the ASSERT macros cannot be used in a constructor. The
    // folder and its files disappear with the object, so it has to outlive the renderer's reads.
    FinishResources()
    {
        for (const QString &name : names())
            restore(name);
    }
    static QStringList names()
    {
        return { burgundyBase, QStringLiteral("iPhone18ProMax-Glacier-BaseColor"),
            QStringLiteral("iPhone18ProMax-Silver-BaseColor"), roughnessName };
    }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".png")); }
    void restore(const QString &name)
    {
        // QFile::copy does not overwrite, so a damaged file must go first. The result is ignored
        // because on the first call there is nothing to remove.
        QFile::remove(path(name));
        ASSERT_TRUE(
            QFile::copy(FileLocations::resources() + QLatin1Char('/') + name + QStringLiteral(".png"), path(name)));
    }
    void remove(const QString &name) { ASSERT_TRUE(QFile::remove(path(name))); }
    // The file stays in place with content that is no image, which separates the unreadable case
    // from the missing one.
    void corrupt(const QString &name)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(VXDeviceFinishRenderer, EveryShippedFinishLoadsItsTexturesAndTheDefaultFinishHasNone)
{
    VXDeviceFinishRenderer renderer;
    const auto &set = VXDeviceFinishCatalog::iPhone18ProMaxFinishes();
    for (const auto &f : set.finishes) {
        SCOPED_TRACE(f.id.toStdString());
        const auto textures = texturesOf(renderer.textures(f, set.roughnessTextureName));
        // A finish has textures exactly when it has a resource prefix. A missing file would
        // surface as a failure in texturesOf, not as a finish without textures.
        ASSERT_EQ(textures.has_value(), f.resourcePrefix.has_value());
        if (textures) {
            EXPECT_FALSE(textures->baseColor->image().isNull());
            EXPECT_FALSE(textures->roughness->image().isNull());
        }
    }
    // A device without finishes has an empty slot list, which apply() then refuses.
    EXPECT_TRUE(VXDeviceFinishRenderer::finishSlots(QStringLiteral("iPhone15ProMax")).empty());
}

TEST(VXDeviceFinishRenderer, CachedTexturesAreReusedWithoutTheirFilesAndTheRoughnessIsShared)
{
    FinishResources files;
    VXDeviceFinishRenderer renderer(files.folder());
    const auto first = texturesOf(renderer.textures(finish("iphone18pro.burgundy.v1"), roughnessName));
    ASSERT_TRUE(first);

    // With both files gone only the cache can answer. They stay gone for the second finish below
    // as well, so its roughness must come from a cache entry that does not belong to a single
    // finish.
    files.remove(burgundyBase);
    files.remove(roughnessName);
    const auto again = texturesOf(renderer.textures(finish("iphone18pro.burgundy.v1"), roughnessName));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);

    // Only the base colour is read for a second finish of the same roughness.
    const auto glacier = texturesOf(renderer.textures(finish("iphone18pro.glacier.v1"), roughnessName));
    ASSERT_TRUE(glacier);
    EXPECT_EQ(glacier->roughness, first->roughness);
    EXPECT_NE(glacier->baseColor, first->baseColor);
}

TEST(VXDeviceFinishRenderer, APrefetchReadsTheTexturesOffTheMainThreadAndCachesThem)
{
    FinishResources files;
    // Held by pointer so that the renderer can be destroyed in the middle of a read further down.
    auto renderer = std::make_unique<VXDeviceFinishRenderer>(files.folder());
    // The flag is taken by reference so that each turn of the loop sees its current value. A copy
    // would stay false and the wait could never succeed.
    const auto waitFor = [](const bool &flag) { return TestSupport::spinUntil([&] { return flag; }); };
    bool read = false;
    renderer->prefetch(finish("iphone18pro.burgundy.v1"), roughnessName, [&] { read = true; });
    // Holds however fast the read is, because no events are processed between the request and this
    // check.
    EXPECT_FALSE(read) << "the answer comes from the main thread's queue";
    ASSERT_TRUE(waitFor(read));

    // Applying the finish now reads no file.
    files.remove(burgundyBase);
    files.remove(roughnessName);
    ASSERT_TRUE(texturesOf(renderer->textures(finish("iphone18pro.burgundy.v1"), roughnessName)));
    bool cached = false;
    // With everything cached the callback runs before prefetch returns. Callers must therefore be
    // ready for it both during the call and later.
    renderer->prefetch(finish("iphone18pro.burgundy.v1"), roughnessName, [&] { cached = true; });
    EXPECT_TRUE(cached) << "nothing to read: at once";

    // A renderer gone before its read ends is not called back.
    bool late = false;
    renderer->prefetch(finish("iphone18pro.glacier.v1"), roughnessName, [&] { late = true; });
    renderer.reset();
    // Lets the read finish and then delivers whatever it queued. Without these two steps the check
    // below would pass merely because nothing had run yet.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
}

TEST(VXDeviceFinishRenderer, AFinishWithoutResourcesLoadsNothing)
{
    // Any attempt to read from this empty folder would end in an error, so a result without one
    // shows that no file was looked for.
    QTemporaryDir empty;
    VXDeviceFinishRenderer renderer(empty.path());
    const auto result = renderer.textures(finish("iphone18pro.black.v1"), roughnessName);
    ASSERT_TRUE(std::holds_alternative<std::optional<VXDeviceFinishRenderer::Textures>>(result));
    // The variant holds the optional, and the optional is empty: "no textures needed" is a success
    // and differs from a failed load.
    EXPECT_FALSE(std::get<std::optional<VXDeviceFinishRenderer::Textures>>(result));
}

TEST(VXDeviceFinishRenderer, AFailedLoadCachesNothingAndALaterRequestTriesAgain)
{
    struct Case {
        const char *what;
        QString file;
        bool corrupt;
        VXDeviceFinishError expected;
    };
    const Case cases[] = {
        { "missing base colour", burgundyBase, false, VXDeviceFinishError::fileNotFound },
        { "missing roughness", roughnessName, false, VXDeviceFinishError::fileNotFound },
        { "base colour not a picture", burgundyBase, true, VXDeviceFinishError::unreadableTexture },
        { "roughness not a picture", roughnessName, true, VXDeviceFinishError::unreadableTexture },
    };
    // The folder and the renderer are new for each case, so nothing cached by an earlier case can
    // hide the failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FinishResources files;
        c.corrupt ? files.corrupt(c.file) : files.remove(c.file);
        VXDeviceFinishRenderer renderer(files.folder());
        const auto failed = renderer.textures(finish("iphone18pro.burgundy.v1"), roughnessName);
        ASSERT_TRUE(std::holds_alternative<VXDeviceFinishError>(failed));
        EXPECT_EQ(std::get<VXDeviceFinishError>(failed), c.expected);

        // The same renderer is asked again once the file is back. Had it remembered the error,
        // this request would fail too.
        files.restore(c.file);
        EXPECT_TRUE(texturesOf(renderer.textures(finish("iphone18pro.burgundy.v1"), roughnessName)));
    }
    VXDeviceFinishRenderer renderer;
    // A name that steps out of the folder gives an error, not a location.
    EXPECT_TRUE(std::holds_alternative<VXDeviceFinishError>(renderer.resourceURL(QStringLiteral("../resources/x"))));
}

namespace {

// Metallic, emissive colour, blending and opacity get recognisable values because a finish must
// leave them alone. A material rebuilt from scratch would lose them and fail the comparison.
PhysicallyBasedMaterial caseMaterial(const char *name = "Case_Black")
{
    PhysicallyBasedMaterial m;
    m.name = QString::fromLatin1(name);
    m.baseColor = Color::rgba(0.1, 0.1, 0.12);
    m.metallic = 0.9f;
    m.roughness = 0.35f;
    m.emissiveColor = Color::rgba(0.2, 0, 0);
    m.blending = Scene3DBlending::transparent;
    m.opacity = 0.95f;
    return m;
}

// The parent takes the new entity as a child, and the returned pointer lets a test reach it
// without searching the tree.
Scene3DEntity::Pointer part(
    const Scene3DEntity::Pointer &parent, const char *name, std::vector<Scene3DMaterial> materials)
{
    auto e = Scene3DEntity::make(QString::fromLatin1(name));
    e->model.emplace();
    e->model->mesh = Mesh3D::makeBox({ 0.01f, 0.01f, 0.01f });
    e->model->materials = std::move(materials);
    parent->addChild(e);
    return e;
}

// The parts of the catalog's list (the body, the back panel named after its material, the
// buttons) and one it leaves out, the camera plateau.
struct Phone {
    Scene3DEntity::Pointer root = Scene3DEntity::make(QStringLiteral("iPhone18ProMax"));
    Scene3DEntity::Pointer body, back, buttons, cameras;
    Phone()
    {
        // The parts sit below a group, not directly under the root, so finding a slot's entity
        // takes a search through the levels.
        auto group = Scene3DEntity::make(QStringLiteral("Model"));
        root->addChild(group);
        // The body has two materials, the case at index 0 and the glass at index 1. This lets
        // tests aim at a wrong index or a wrong name within one entity.
        body = part(group, "BodyMesh", { caseMaterial(), caseMaterial("Glass") });
        back = part(group, "Case_Black", { caseMaterial() });
        buttons = part(group, "ButtonsMesh", { caseMaterial() });
        cameras = part(group, "RearCamerasMesh", { caseMaterial() });
    }
    // Returns copies, so later changes to the model do not reach the snapshot. An entity without a
    // model counts as an empty list, which keeps the snapshot usable after a test has removed one.
    std::vector<std::vector<Scene3DMaterial>> materials() const
    {
        std::vector<std::vector<Scene3DMaterial>> all;
        for (const auto &e : { body, back, buttons, cameras })
            all.push_back(e->model ? e->model->materials : std::vector<Scene3DMaterial> {});
        return all;
    }
};

// Made in memory, so the tests that apply textures do not depend on loading them.
VXDeviceFinishRenderer::Textures someTextures()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return { Scene3DTexture::make(image), Scene3DTexture::make(image) };
}

// The entity must have a model. A bad index or a material of another kind throws and fails the
// test. The reference is valid only until the entity's material list is replaced.
const PhysicallyBasedMaterial &pbr(const Scene3DEntity::Pointer &e, std::size_t index)
{
    return std::get<PhysicallyBasedMaterial>(e->model->materials.at(index));
}

} // namespace

TEST(VXDeviceFinishRenderer, ApplyingChangesOnlyBaseColourAndRoughnessOfEveryNamedSlot)
{
    Phone phone;
    const auto textures = someTextures();
    ASSERT_TRUE(
        VXDeviceFinishRenderer::apply(textures, *phone.root, VXDeviceFinishRenderer::finishSlots("iPhone18ProMax")));
    for (const auto &e : { phone.body, phone.back, phone.buttons }) {
        // Starts from the untouched case material and changes just four fields, so comparing the
        // whole material also proves that the rest is unchanged. The dark tint and the roughness
        // of 0.35 give way to white and 1, leaving the textures to carry the values.
        PhysicallyBasedMaterial expected = caseMaterial();
        expected.baseColor = Color::white();
        expected.baseColorTexture = textures.baseColor;
        expected.roughness = 1;
        expected.roughnessTexture = textures.roughness;
        EXPECT_EQ(pbr(e, 0), expected) << e->name().toStdString();
    }
    EXPECT_EQ(pbr(phone.body, 1), caseMaterial("Glass"));
    EXPECT_EQ(pbr(phone.cameras, 0), caseMaterial()) << "a part the catalog does not list keeps its material";

    // Two slots of one entity add up.
    Phone other;
    // Both slots write to the same material list. If each started from a copy of the original
    // list, the second would undo the first.
    ASSERT_TRUE(VXDeviceFinishRenderer::apply(
        textures, *other.root, { { "BodyMesh", 0, "Case_Black" }, { "BodyMesh", 1, "Glass" } }));
    EXPECT_EQ(pbr(other.body, 0).baseColorTexture, textures.baseColor);
    EXPECT_EQ(pbr(other.body, 1).baseColorTexture, textures.baseColor);
}

// Applying is all or nothing. Several cases put a valid slot first and the bad one after it, so
// painting slot by slot while checking would leave the first part changed.
TEST(VXDeviceFinishRenderer, ASlotThatDoesNotMatchTheModelChangesNothing)
{
    using Slots = std::vector<VXDeviceFinishRenderer::Slot>;
    const Slots all = VXDeviceFinishRenderer::finishSlots("iPhone18ProMax");
    struct Case {
        const char *what;
        Slots targets;
        std::function<void(Phone &)> change;
    };
    // An empty slot list counts as a failure too. ButtonsMesh has one material, so index 1 is just
    // past its end. BodyMesh does have an index 1, but the material there is named Glass, not
    // Case_Black. A case without a change function tests the unmodified phone.
    const Case cases[] = {
        { "no slots", {}, {} },
        { "second slot's entity missing", { all[0], { "NoSuchMesh", 0, "Case_Black" }, all[2] }, {} },
        { "no model component", all, [](Phone &p) { p.back->model.reset(); } },
        { "index past the materials", { all[0], { "ButtonsMesh", 1, "Case_Black" } }, {} },
        { "negative index", { { "BodyMesh", -1, "Case_Black" } }, {} },
        { "material not physically based", all,
            [](Phone &p) {
                // Carries the expected name, so the kind of the material has to be checked as well
                // as its name.
                UnlitMaterial unlit;
                unlit.name = QStringLiteral("Case_Black");
                p.buttons->model->materials = { unlit };
            } },
        { "unnamed material", all, [](Phone &p) { p.back->model->materials = { caseMaterial("") }; } },
        { "material of another name", { all[0], { "BodyMesh", 1, "Case_Black" } }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone phone;
        if (c.change)
            c.change(phone);
        // Taken after the case has altered the phone, so the comparison sees only what apply()
        // did.
        const auto before = phone.materials();
        EXPECT_FALSE(VXDeviceFinishRenderer::apply(someTextures(), *phone.root, c.targets));
        EXPECT_EQ(phone.materials(), before);
    }
}

// The parts a finish repaints are the ones the catalog names, and the device the library
// builds has every one of them, with the case material first.
TEST(VXDeviceFinishRenderer, TheFinishSlotsAreTheCatalogsPartsOfTheBuiltDevice)
{
    const auto targets = VXDeviceFinishRenderer::finishSlots(QStringLiteral("iPhone18ProMax"));
    std::vector<QString> parts;
    for (const auto &slot : targets) {
        parts.push_back(slot.entityName);
        EXPECT_EQ(slot.materialIndex, 0);
    }
    // Compares the order as well as the names.
    EXPECT_EQ(parts, VXDeviceFinishCatalog::iPhone18ProMaxFinishes().meshNames);
    const auto loaded = DeviceModelLibrary::load(QStringLiteral("iPhone18ProMax"));
    // get_if gives null when the load ended in an error, and the entity pointer inside could be
    // null too, so both are checked before use.
    const auto *device = std::get_if<std::shared_ptr<Scene3DEntity>>(&loaded);
    ASSERT_TRUE(device && *device);
    EXPECT_TRUE(VXDeviceFinishRenderer::apply(someTextures(), **device, targets));
}
