/*
 * Checks how a device's screenshot gets from a file onto its overlay plane. Loading fills the
 * board's texture and URL maps, syncOverlayPlane makes the plane under the "screen" entity, and
 * applyScreenTexture later updates that plane, using a stored signature to tell whether anything
 * changed. Several tests change the model while a task is still waiting, to prove that a late
 * answer is dropped. The last tests cover the material probes and the search that must skip
 * overlay and callout entities.
 */
#include "ScreenTestSupport.h"
#include "platform/scene3d/ModelComponent.h"
#include "platform/scene3d/PhysicallyBasedMaterial.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/UnlitMaterial.h"
#include "render/core/DeviceScreenPlanes.h"
#include "render/core/LightingAndMaterials.h"
#include "render/devices/ScreenTextureLoader.h"
#include "render/devices/VXCalloutRenderer.h"

#include <QFile>

using namespace ScreenTest;

namespace {

// Gives null for a missing plane, a plane without a model, a material count other than one, or
// another kind of material. The pointer leads into the plane's own material list, so fetch it
// again after any call that may rewrite the materials.
const UnlitMaterial *screenMaterial(const Scene3DEntity::Pointer &plane)
{
    if (!plane || !plane->model || plane->model->materials.size() != 1)
        return nullptr;
    return std::get_if<UnlitMaterial>(&plane->model->materials.front());
}

// Without a placeholder name there is no picture to fall back on, which lets a test reach the
// plain white plane.
VXModelTransforms::OverlayPlaneConfig withoutPlaceholder(const QString &assetName)
{
    auto config = VXModelTransforms::overlayPlaneConfig(assetName);
    config.placeholderImageAssetName.reset();
    return config;
}

// One fixed format lets pixels be compared with qRgb values whatever format the texture holds. A
// null texture gives a null image, so assert the texture before reading a pixel.
QImage pixelsOf(const Texture &texture)
{
    return texture ? texture->image().convertToFormat(QImage::Format_RGB32) : QImage();
}

class ScreenTextures : public Fixture
{
protected:
    // A device entity with a "screen" child, as installed in the board.
    Scene3DEntity::Pointer makeDevice()
    {
        // "screen" sits below "body", not directly below the device, so the engine has to search
        // deeper than the first level.
        auto device = Scene3DEntity::make("device");
        device->addChild(Scene3DEntity::make("body"));
        device->children().front()->addChild(Scene3DEntity::make("screen"));
        return device;
    }

    Scene3DEntity::Pointer syncPlane(const std::shared_ptr<VXModelInstance> &model)
    {
        // Each call makes a new device, which lives until run has returned. Tests that need the
        // same device twice call the engine themselves.
        EXPECT_TRUE(run(engine->syncOverlayPlane(model, makeDevice(), *board)));
        // Null when no plane was recorded for the model.
        return board->overlayForModel.value(model->id());
    }

    void apply(const std::shared_ptr<VXModelInstance> &model)
    {
        EXPECT_TRUE(run(engine->applyScreenTexture(model, *board)));
    }
};

} // namespace

TEST_F(ScreenTextures, LoadReadsTheScreenshotOnceAndServesItFromTheBoard)
{
    const QUrl red = writeImage("red.png", Qt::red);
    auto model = addModel("iPhone17ProMax", red);
    const Texture first = loadUserTexture(model);
    ASSERT_TRUE(first);
    EXPECT_EQ(pixelsOf(first).pixel(0, 0), qRgb(255, 0, 0));
    // Picture and URL are kept in two maps under the model's id. The stored URL tells whether the
    // stored picture still belongs to the model's present image.
    EXPECT_EQ(board->userTextureForModel.value(model->id()), first);
    EXPECT_EQ(board->userTextureURLForModel.value(model->id()), red);

    // Served from the cache: the file is not needed any more.
    ASSERT_TRUE(QFile::remove(red.toLocalFile()));
    EXPECT_EQ(loadUserTexture(model), first);

    // Another image no longer matches the cached one.
    const QUrl blue = writeImage("blue.png", Qt::blue);
    // The board still holds the red picture with its red URL, so the blue URL must lead to a new
    // read and replace both entries.
    model->setScreenImageURL(blue);
    const Texture second = loadUserTexture(model);
    ASSERT_TRUE(second);
    EXPECT_EQ(pixelsOf(second).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(board->userTextureURLForModel.value(model->id()), blue);
}

TEST_F(ScreenTextures, BoardsShowingTheSameFileShareOnePictureUntilTheFileChanges)
{
    const QUrl shot = writeImage("shared.png", Qt::red);
    auto model = addModel("iPhone17ProMax", shot);
    const Texture first = loadUserTexture(model);
    ASSERT_TRUE(first);

    // A second board with a device showing the same file: no second read, one GPU upload.
    const auto other = std::make_shared<RegisteredBoard>();
    other->artboardID = QUuid::createUuid();
    auto twin = std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax"));
    twin->setScreenImageURL(shot);
    other->modelInstances.push_back(twin);
    auto task = engine->loadUserTexture(twin, *other);
    ASSERT_TRUE(finish(task));
    // The same pointer, not just equal pixels: the picture is shared beyond the single board,
    // although the second board has its own id and its own model.
    EXPECT_EQ(QCoro::waitFor(task), first);

    // The file written anew is read anew, for the board that asks next.
    writeImage("shared.png", Qt::blue, { 10, 16 });
    // Only the board's own entry is cleared. With it in place the board would answer from its map,
    // as the URL has not changed, and the rewritten file would not be noticed.
    board->userTextureForModel.clear();
    const Texture rewritten = loadUserTexture(model);
    ASSERT_TRUE(rewritten);
    EXPECT_NE(rewritten, first);
    EXPECT_EQ(pixelsOf(rewritten).pixel(0, 0), qRgb(0, 0, 255));

    // A file written again at once may look unchanged: once told, it is read again too.
    ScreenTextureLoader::forget(shot);
    board->userTextureForModel.clear();
    const Texture reread = loadUserTexture(model);
    ASSERT_TRUE(reread);
    // The file still holds the same blue picture, so only a different object shows that it was
    // read again. The old texture is still held here, so its address cannot be reused by the new
    // one.
    EXPECT_NE(reread, rewritten);
}

TEST_F(ScreenTextures, ScreenshotsThatCannotBeReadGiveNoTextureAndCacheNothing)
{
    // Each row fails at a different point: no file, a PNG signature with no picture behind it, no
    // bytes at all, and a URL that names no local file.
    const struct {
        const char *name;
        QUrl url;
    } cases[] = {
        { "missing file", QUrl::fromLocalFile(folder.filePath("gone.png")) },
        { "not an image", writeBytes("broken.png", QByteArray("\x89PNG\r\n\x1a\nthis is not a picture", 30)) },
        { "empty file", writeBytes("empty.jpg", {}) },
        { "not a local file", QUrl("https://example.com/shot.png") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto model = addModel("iPhone17ProMax", c.url);
        EXPECT_EQ(loadUserTexture(model), nullptr);
        // Neither map may keep a trace, or a later call could take the failure for a stored
        // result.
        EXPECT_FALSE(board->userTextureForModel.contains(model->id()));
        EXPECT_FALSE(board->userTextureURLForModel.contains(model->id()));
    }
    // A model without any URL, and with nothing stored for it, gives null as well.
    auto none = addModel("iPhone17ProMax");
    EXPECT_EQ(loadUserTexture(none), nullptr);
}

TEST_F(ScreenTextures, ImageChangedDuringTheReadIsNeitherKeptNorShown)
{
    auto model = addModel("iPhone17ProMax", writeImage("old.png", Qt::red));
    // The test holds the task itself instead of using the helper, so that it can change the model
    // between the start of the read and its answer.
    auto task = engine->loadUserTexture(model, *board);
    ASSERT_FALSE(task.isReady()) << "the read answers later on the main thread";
    model->setScreenImageURL(writeImage("new.png", Qt::blue));
    ASSERT_TRUE(finish(task));
    // The old file was read without trouble, yet its picture is refused because the model names
    // another image by now.
    EXPECT_EQ(QCoro::waitFor(task), nullptr);
    EXPECT_FALSE(board->userTextureForModel.contains(model->id()));

    // The board's own device with this id names another image (the board was synchronised).
    const QUrl shown = writeImage("shown.png", Qt::green);
    auto captured = addModel("iPhone17ProMax", shown);
    VXModelInstance::Properties properties;
    properties.id = captured->id();
    properties.assetName = captured->assetName();
    properties.screenImageURL = writeImage("other.png", Qt::yellow);
    // The board now holds a different object with the same id and another URL, while the test
    // still holds the former one. A load for the former must be judged against what the board has,
    // so shown.png is refused although the captured model itself never changed.
    board->modelInstances.back() = std::make_shared<VXModelInstance>(properties);
    EXPECT_EQ(loadUserTexture(captured), nullptr);
    EXPECT_FALSE(board->userTextureForModel.contains(captured->id()));
}

TEST_F(ScreenTextures, PlaneIsMadeUnderTheScreenEntityWithTheScreenshot)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    auto device = makeDevice();
    ASSERT_TRUE(run(engine->syncOverlayPlane(model, device, *board)));
    const auto plane = board->overlayForModel.value(model->id());
    ASSERT_TRUE(plane);
    // The name carries the first eight hex digits of the id in upper case: an id starting
    // 1a2b3c4d-... gives OverlayPlane_1A2B3C4D.
    EXPECT_EQ(plane->name(), "OverlayPlane_" + model->id().toString(QUuid::WithoutBraces).left(8).toUpper());
    EXPECT_EQ(plane->parent(), device->findEntity("screen"));
    const auto expected = ScreenOverlayGeometry::from(model->effectiveOverlayConfig());
    EXPECT_EQ(plane->transform(), expected.transform());

    const UnlitMaterial *material = screenMaterial(plane);
    ASSERT_TRUE(material);
    EXPECT_EQ(pixelsOf(material->texture).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(material->color, Color::white());
    // Both faces are drawn. The plane's scale can be negative on an axis, which reverses the
    // winding, and culling could then hide the picture.
    EXPECT_EQ(material->faceCulling, Scene3DFaceCulling::none);
    EXPECT_EQ(material->blending, Scene3DBlending::opaque);

    // A second call makes no second plane and reads nothing.
    ASSERT_TRUE(QFile::remove(model->screenImageURL()->toLocalFile()));
    // With the file deleted and the stored picture gone, a new load could not bring the screenshot
    // back. Getting the same plane and a single child shows that the existing plane ends the work
    // early.
    board->userTextureForModel.clear();
    ASSERT_TRUE(run(engine->syncOverlayPlane(model, device, *board)));
    EXPECT_EQ(board->overlayForModel.value(model->id()), plane);
    EXPECT_EQ(device->findEntity("screen")->children().size(), 1u);
}

TEST_F(ScreenTextures, PlaneShowsThePlaceholderOrWhiteWithoutAScreenshot)
{
    // Four models cover the fallbacks in turn: a shipped placeholder, no placeholder, a
    // placeholder name that finds nothing, and a screenshot that cannot be read.
    auto placeholderDevice = addModel("iPhone17ProMax");
    const auto withPlaceholder = syncPlane(placeholderDevice);
    const UnlitMaterial *material = screenMaterial(withPlaceholder);
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->texture) << "Placeholder-iPhone is shipped with the resources";
    // Cached without a URL, so it is served while the device has no screenshot.
    EXPECT_EQ(board->userTextureForModel.value(placeholderDevice->id()), material->texture);
    EXPECT_FALSE(board->userTextureURLForModel.contains(placeholderDevice->id()));

    auto bare = addModel("iPhone17ProMax");
    bare->setDynamicOverlayConfig(withoutPlaceholder("iPhone17ProMax"));
    // The material pointer stays valid after the returned plane pointer is gone, because the
    // board's overlay map still holds the plane.
    material = screenMaterial(syncPlane(bare));
    ASSERT_TRUE(material);
    EXPECT_EQ(material->texture, nullptr);
    EXPECT_EQ(material->color, Color::white());

    auto unknownName = addModel("iPhone17ProMax");
    auto config = withoutPlaceholder("iPhone17ProMax");
    config.placeholderImageAssetName = QStringLiteral("../VXTemplates");
    unknownName->setDynamicOverlayConfig(config);
    material = screenMaterial(syncPlane(unknownName));
    ASSERT_TRUE(material);
    // A name that leads to no placeholder ends like having none: a plane is still made, but
    // without a texture.
    EXPECT_EQ(material->texture, nullptr);

    // A screenshot that fails to load shows the placeholder, which is not kept.
    auto failed = addModel("iPhone17ProMax", QUrl::fromLocalFile(folder.filePath("missing.png")));
    material = screenMaterial(syncPlane(failed));
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->texture);
    // Unlike the first model, this one has a URL. Storing the placeholder for it would stand in
    // the way of the real screenshot.
    EXPECT_FALSE(board->userTextureForModel.contains(failed->id()));
}

TEST_F(ScreenTextures, UiOnlyPlaneBlendsAtFullOpacity)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    model->setDeviceStyle(VXDeviceStyle::uiOnly);
    const UnlitMaterial *material = screenMaterial(syncPlane(model));
    ASSERT_TRUE(material);
    EXPECT_EQ(material->blending, Scene3DBlending::transparent);
    // Transparent blending lets the picture's own alpha count, while opacity 1 adds no fading of
    // its own.
    EXPECT_EQ(material->opacity, 1);
}

// The screen image changed while the plane was being made: no plane, the board is drawn
// again, and the next call makes the plane, so the device does not stay without one.
TEST_F(ScreenTextures, PlaneAbandonedForANewImageIsMadeByTheNextCall)
{
    auto model = addModel("iPhone17ProMax", writeImage("old.png", Qt::red));
    auto device = makeDevice();
    auto task = engine->syncOverlayPlane(model, device, *board);
    // Guards the scenario: had the task already ended, the change below would come too late to
    // test anything.
    ASSERT_FALSE(task.isReady());
    model->setScreenImageURL(writeImage("new.png", Qt::blue));
    ASSERT_TRUE(finish(task));
    // The abandoned call leaves nothing half done: no entry on the board and no child under
    // "screen". The dirty mark is what asks for another pass.
    EXPECT_FALSE(board->overlayForModel.contains(model->id()));
    EXPECT_TRUE(device->findEntity("screen")->children().empty());
    EXPECT_TRUE(isMarkedDirty());

    ASSERT_TRUE(run(engine->syncOverlayPlane(model, device, *board)));
    const UnlitMaterial *material = screenMaterial(board->overlayForModel.value(model->id()));
    ASSERT_TRUE(material);
    EXPECT_EQ(pixelsOf(material->texture).pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(ScreenTextures, CallsWaitingAtOnceMakeOnePlane)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    auto device = makeDevice();
    auto first = engine->syncOverlayPlane(model, device, *board);
    // Both calls start before either has a plane to find, so a check made only at the start would
    // let each add one. The second to finish has to notice the plane the first made.
    auto second = engine->syncOverlayPlane(model, device, *board);
    ASSERT_FALSE(first.isReady());
    ASSERT_TRUE(finish(first));
    ASSERT_TRUE(finish(second));
    EXPECT_EQ(device->findEntity("screen")->children().size(), 1u);
    // The board's entry and the child in the scene must be the same entity, or later updates would
    // go to a plane that is not shown.
    EXPECT_EQ(board->overlayForModel.value(model->id()), device->findEntity("screen")->children().front());
}

TEST_F(ScreenTextures, ApplyWritesOnlyWhatChanged)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    const auto plane = syncPlane(model);
    ASSERT_TRUE(plane);
    // Making the plane stores no signature, so the first apply finds nothing to compare with and
    // does its full work.
    EXPECT_FALSE(board->lastOverlaySignatureForModel.contains(model->id()));

    apply(model);
    ASSERT_TRUE(board->lastOverlaySignatureForModel.contains(model->id()));
    const auto config = model->effectiveOverlayConfig();
    // Unflipped is -1 in x and 1 in y, and each flag reverses its own axis. A config with only
    // flipHorizontal set gives (1, 1, 1).
    EXPECT_EQ(plane->transform().scale,
        (Float3 { config.flipHorizontal ? 1.0f : -1.0f, config.flipVertical ? -1.0f : 1.0f, 1 }));

    // Unchanged: the material is left as it stands (a mark on it survives).
    std::get<UnlitMaterial>(plane->model->materials.front()).name = QStringLiteral("mark");
    const auto mesh = plane->model->mesh;
    apply(model);
    // A rewritten material would have lost the mark, so its survival proves that the second apply
    // skipped the write.
    EXPECT_EQ(screenMaterial(plane)->name, "mark");
    EXPECT_EQ(plane->model->mesh, mesh);

    // The style alone changes the blending on the next pass.
    model->setDeviceStyle(VXDeviceStyle::uiOnly);
    apply(model);
    EXPECT_EQ(screenMaterial(plane)->blending, Scene3DBlending::transparent);
    // Back to another style, to show that blending is switched in both directions and does not
    // stick at transparent.
    model->setDeviceStyle(VXDeviceStyle::clay);
    apply(model);
    EXPECT_EQ(screenMaterial(plane)->blending, Scene3DBlending::opaque);

    // Geometry: a new corner radius makes a new mesh.
    auto rounder = config;
    rounder.cornerRadiusFactor = 0.3f;
    model->setDynamicOverlayConfig(rounder);
    apply(model);
    // Only the corner radius differs from the config used before, and that alone must replace the
    // mesh.
    EXPECT_NE(plane->model->mesh, mesh);

    // A new screenshot reaches the plane.
    model->setScreenImageURL(writeImage("blue.png", Qt::blue));
    apply(model);
    EXPECT_EQ(pixelsOf(screenMaterial(plane)->texture).pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(ScreenTextures, ApplyFlipsFollowTheConfiguration)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    const auto plane = syncPlane(model);
    auto config = model->effectiveOverlayConfig();
    // Each row expects x = 1 if h is set and -1 if not, and y = -1 if v is set and 1 if not.
    const struct {
        bool h, v;
        Float3 scale;
    } cases[] = { { false, false, { -1, 1, 1 } }, { true, false, { 1, 1, 1 } }, { false, true, { -1, -1, 1 } },
        { true, true, { 1, -1, 1 } } };
    for (const auto &c : cases) {
        config.flipHorizontal = c.h;
        config.flipVertical = c.v;
        model->setDynamicOverlayConfig(config);
        // All rows use the same plane, so the scale must be set afresh and not multiplied onto the
        // last one. Going from (1, 1, 1) to (-1, -1, 1) changes both axes in a single pass.
        apply(model);
        EXPECT_EQ(plane->transform().scale, c.scale) << c.h << c.v;
    }
}

TEST_F(ScreenTextures, ApplyWithoutScreenshotOrPlaceholderShowsWhiteAndDropsTheCache)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    const auto plane = syncPlane(model);
    model->setDynamicOverlayConfig(withoutPlaceholder("iPhone17ProMax"));
    // Both sources have to go: with the placeholder still configured, the plane would have a
    // picture to fall back on.
    model->setScreenImageURL(std::nullopt);
    apply(model);
    EXPECT_EQ(screenMaterial(plane)->texture, nullptr);
    EXPECT_EQ(screenMaterial(plane)->color, Color::white());
    // Making the plane had stored the red picture. It must be dropped, or it could be served for a
    // model that has no screenshot any more.
    EXPECT_FALSE(board->userTextureForModel.contains(model->id()));
}

TEST_F(ScreenTextures, ApplyAbandonsAWriteWhenTheImageChangesDuringTheLoad)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    const auto plane = syncPlane(model);
    apply(model);
    const qint64 signature = board->lastOverlaySignatureForModel.value(model->id());
    const Texture shown = screenMaterial(plane)->texture;
    // Clearing the stored picture and naming a new file makes the next apply wait for a read,
    // which opens the gap the test needs.
    board->userTextureForModel.clear();
    model->setScreenImageURL(writeImage("blue.png", Qt::blue));

    auto task = engine->applyScreenTexture(model, *board);
    ASSERT_FALSE(task.isReady());
    model->setScreenImageURL(writeImage("green.png", Qt::green));
    ASSERT_TRUE(finish(task));
    // Three images are in play: red is on the plane, blue is being read, green is wanted at the
    // end. The late blue must not be written, so red stays until another pass.
    EXPECT_EQ(screenMaterial(plane)->texture, shown);
    // The signature must still describe what the plane really shows. If it moved on without a
    // write, a later pass could take the plane for up to date.
    EXPECT_EQ(board->lastOverlaySignatureForModel.value(model->id()), signature);
    EXPECT_FALSE(board->userTextureForModel.contains(model->id()));
    EXPECT_TRUE(isMarkedDirty());
}

TEST_F(ScreenTextures, ApplyLeavesADeviceWithoutPlaneAlone)
{
    auto model = addModel("iPhone17ProMax", writeImage("red.png", Qt::red));
    apply(model);
    // The empty map shows that no picture was loaded for a device that has no plane to put it on.
    EXPECT_FALSE(board->userTextureForModel.contains(model->id()));
    // The second case has an entry on the board, but the entity has no model component and so no
    // material to write to. It is passed over too.
    board->overlayForModel.insert(model->id(), Scene3DEntity::make("bare plane"));
    apply(model);
    EXPECT_FALSE(board->userTextureForModel.contains(model->id()));
}

TEST(UnlitMaterialProbes, ReportTheKindAndBlendingOfTheFirstMaterial)
{
    ModelComponent component;
    // A component without materials still needs an unlit one, and it does not count as
    // transparent.
    EXPECT_TRUE(DeviceScreenPlanes::needsUnlitMaterial(component));
    EXPECT_FALSE(DeviceScreenPlanes::isTransparentUnlit(component));
    // Only the first slot decides: the unlit material in second place does not satisfy the probe.
    component.materials = { PhysicallyBasedMaterial {}, UnlitMaterial {} };
    EXPECT_TRUE(DeviceScreenPlanes::needsUnlitMaterial(component));
    EXPECT_FALSE(DeviceScreenPlanes::isTransparentUnlit(component));
    UnlitMaterial clear;
    clear.blending = Scene3DBlending::transparent;
    clear.opacity = 0;
    component.materials = { clear };
    EXPECT_FALSE(DeviceScreenPlanes::needsUnlitMaterial(component));
    EXPECT_TRUE(DeviceScreenPlanes::isTransparentUnlit(component));
}

TEST(UnlitMaterialSearch, FindsAnUnlitSlotOutsideTheExcludedSubtrees)
{
    auto root = Scene3DEntity::make("device");
    auto body = Scene3DEntity::make("body");
    body->model = ModelComponent { nullptr, { PhysicallyBasedMaterial {}, PhysicallyBasedMaterial {} }, {} };
    auto plane = Scene3DEntity::make("OverlayPlane");
    plane->model = ModelComponent { nullptr, { UnlitMaterial {} }, {} };
    auto planeChild = Scene3DEntity::make("under the plane");
    planeChild->model = ModelComponent { nullptr, { UnlitMaterial {} }, {} };
    plane->addChild(planeChild);
    root->addChild(body);
    body->addChild(plane);

    bool found = false;
    // Only the plane's id is excluded, yet the child below it carries an unlit material as well.
    // The result stays false only if the search does not go below an excluded entity.
    LightingAndMaterials::findUnlitMaterial(*root, found, { plane->id() }, nullptr);
    EXPECT_FALSE(found) << "the excluded plane's subtree is skipped";
    LightingAndMaterials::findUnlitMaterial(*root, found, {}, nullptr);
    EXPECT_TRUE(found);

    body->model->materials[1] = UnlitMaterial {};
    // The flag is passed in and written by the search, so it must be reset or the true from the
    // last search would hide a miss.
    found = false;
    LightingAndMaterials::findUnlitMaterial(*root, found, { plane->id() }, nullptr);
    EXPECT_TRUE(found) << "a later slot counts too";
}

TEST(DeviceExclusionSet, HoldsTheOverlayPlaneAndTheCalloutEntitiesOfThatDeviceOnly)
{
    RegisteredBoard board;
    const QUuid device = QUuid::createUuid(), other = QUuid::createUuid();
    // A device the board knows nothing about gives an empty set.
    EXPECT_TRUE(LightingAndMaterials::deviceExclusionSet(board, device).isEmpty());

    const auto plane = Scene3DEntity::make("plane");
    const auto card = Scene3DEntity::make("callout");
    const auto border = Scene3DEntity::make("border");
    board.overlayForModel.insert(device, plane);
    // A second device's plane on the same board, which must stay out of the result.
    board.overlayForModel.insert(other, Scene3DEntity::make("other plane"));
    VXCalloutRenderer::CalloutState state;
    state.entities.insert(QUuid::createUuid(), card);
    state.borderEntities.insert(QUuid::createUuid(), border);
    // The map stores a copy of the state, so both entity maps must be filled before this line.
    board.calloutStateForModel.insert(device, state);
    // Comparing whole sets proves that the three ids are there and that nothing else is.
    EXPECT_EQ(LightingAndMaterials::deviceExclusionSet(board, device),
        (QSet<std::uint64_t> { plane->id(), card->id(), border->id() }));
}
