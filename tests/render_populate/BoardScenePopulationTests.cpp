/*
 * Drives passes that bring a board's entity tree in line with its list of device models, and
 * checks the tree together with the per-model records that later passes compare against. The
 * fixture owns an engine without a loop and a clock that moves when told to, so times can be
 * compared exactly. A typical test adds devices, runs a pass, edits a model or the board, and runs
 * another. Many tests install a hook that is called at the pass's waiting points and change the
 * model there, to show what a pass does when its input changes underneath it. Entity pointers
 * taken before an edit tell reuse from rebuilding.
 */
#include "model/core/VXArtboard.h"
#include "model/devices/VXCallout.h"
#include "model/devices/VXDuoConfiguration.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DDrawList.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "platform/scene3d/Scene3DTexture.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"
#include "render/devices/VXDuoRuntime.h"
#include "tests/support/SpinUntil.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Wait = RenderEngineCore::BoardSceneWait;

// Counts the entity itself as well as its descendants, so a plane left behind at a deeper level is
// found too.
int overlayPlanesUnder(const Scene3DEntity &entity)
{
    int planes = entity.name().startsWith(QStringLiteral("OverlayPlane_")) ? 1 : 0;
    for (const auto &child : entity.children())
        planes += overlayPlanesUnder(*child);
    return planes;
}

// Uses EXPECT because ASSERT needs a function returning void. If saving fails, the failure is
// recorded and the URL is still returned. The folder must outlive the passes that read the file,
// as QTemporaryDir deletes it when it is destroyed.
QUrl writeScreenshot(const QTemporaryDir &folder, const QString &name, const QColor &colour)
{
    QImage image(8, 16, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = QDir(folder.path()).filePath(name);
    EXPECT_TRUE(image.save(path));
    return QUrl::fromLocalFile(path);
}

bool receivesImageBasedLight(const Scene3DEntity &entity)
{
    if (entity.imageBasedLightReceiver)
        return true;
    for (const auto &child : entity.children())
        if (receivesImageBasedLight(*child))
            return true;
    return false;
}

// One board on an engine without a loop, on a hand-moved clock.
class BoardScenePopulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderEngineCore::Environment environment;
        // The fixture keeps its own pointer to the same clock, so clock->advance() moves the
        // engine's mediaTime().
        environment.clock = clock;
        environment.startLoop = false;
        engine = std::make_unique<RenderEngineCore>(environment);
        artboard = VXArtboard::make({ .name = QStringLiteral("Board") });
        board = std::make_shared<RegisteredBoard>(*artboard, QSize(320, 640), engine->mediaTime());
        // The image-based light arrives from a queued task.
        ASSERT_TRUE(engine->lightingRig());
        QCoreApplication::processEvents();
    }

    std::shared_ptr<VXModelInstance> addDevice(const QString &assetName)
    {
        auto model = std::make_shared<VXModelInstance>(assetName);
        board->modelInstances.push_back(model);
        return model;
    }

    // Runs one pass to its end, through the answers that come later.
    void populate()
    {
        bool done = false;
        engine->populateBoardScene(board, [&] { done = true; });
        ASSERT_TRUE(TestSupport::spinUntil([&] { return done; }));
    }

    std::shared_ptr<Scene3DEntity> entityOf(const std::shared_ptr<VXModelInstance> &model) const
    {
        // value() gives a null pointer for a model without an entity and does not insert an entry,
        // so asking does not change the map under test.
        return board->entityForModel.value(model->id());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<RenderEngineCore> engine;
    std::shared_ptr<VXArtboard> artboard;
    std::shared_ptr<RegisteredBoard> board;
};

} // namespace

TEST_F(BoardScenePopulationTest, OnePassBuildsOnePlacedTreePerDeviceAndRecordsIt)
{
    const auto phone = addDevice(QStringLiteral("iPhone15ProMax"));
    phone->setPositionOffset({ 0.1f, 0.2f, 0.3f });
    const auto generic = addDevice(QStringLiteral("Generic"));
    populate();

    for (const auto &model : { phone, generic }) {
        const auto entity = entityOf(model);
        ASSERT_TRUE(entity) << model->assetName().toStdString();
        EXPECT_EQ(entity->parent(), board->renderRoot);
        EXPECT_EQ(entity->transform(), DeviceSceneGeometry::targetTransform(*model));
        // The recorded target has to equal the transform exactly after a first pass. A later pass
        // uses the record to decide whether the device is settled.
        EXPECT_EQ(board->lastTargetForModel.value(model->id()), entity->transform());
        EXPECT_EQ(board->lastAssetNameForModel.value(model->id()), model->assetName());
        EXPECT_EQ(board->lastStyleForModel.value(model->id()), VXDeviceStyle::realistic);
        EXPECT_FALSE(board->lastFinishForModel.contains(model->id()));
        const auto plane = board->overlayForModel.value(model->id());
        ASSERT_TRUE(plane);
        // The name ends in the first eight hex digits of the model id in capitals, so an id
        // starting 1a2b3c4d gives "OverlayPlane_1A2B3C4D".
        EXPECT_EQ(plane->name(),
            QStringLiteral("OverlayPlane_") + model->id().toString(QUuid::WithoutBraces).left(8).toUpper());
        // The image-based light reaches every device.
        EXPECT_TRUE(receivesImageBasedLight(*entity));
    }
    EXPECT_EQ(board->renderRoot->children().size(), 2u);
    // The x offset changes sign on its way into the scene: 0.1 becomes -0.1, while y and z are
    // taken over as they are.
    EXPECT_EQ(entityOf(phone)->transform().translation, (Float3 { -0.1f, 0.2f, 0.3f }));
    EXPECT_TRUE(board->lastGenericOverlayConfigForModel.contains(generic->id()));
}

// The renderer draws equal lists once for every board that asks for one: boards holding
// the same device the same way must come to equal lists, and any other pose may not.
TEST_F(BoardScenePopulationTest, BoardsHoldingTheSameDeviceTheSameWayAreDrawnFromEqualLists)
{
    const auto camera = Scene3DEntity::make(QStringLiteral("Camera"));
    camera->camera = CameraComponent {};
    camera->look({ 0, 0, 0 }, { 0, 0, 1 });
    // Enables the root before building, so that the compared lists are made in the same state.
    // std::get throws if the build returns something other than a draw list.
    const auto drawList = [&](const RegisteredBoard &drawn) {
        drawn.renderRoot->setEnabled(true);
        return std::get<Scene3DDrawList>(Scene3DDrawList::build(*drawn.renderRoot, *camera, QSize(320, 640)));
    };
    // Each call makes a new artboard and a new model with their own ids and name. Two boards can
    // therefore give equal lists only if none of that identity reaches the list.
    const auto boardWith = [&](const QString &name, Float3 rotation) {
        VXArtboard::Init init;
        init.name = name;
        auto other = std::make_shared<RegisteredBoard>(
            *VXArtboard::make(std::move(init)), QSize(320, 640), engine->mediaTime());
        auto model = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
        model->setRotationEuler(rotation);
        other->modelInstances.push_back(model);
        bool done = false;
        engine->populateBoardScene(other, [&] { done = true; });
        EXPECT_TRUE(TestSupport::spinUntil([&] { return done; }));
        return other;
    };
    const auto first = boardWith(QStringLiteral("First"), {});
    const auto second = boardWith(QStringLiteral("Second"), {});
    const auto turned = boardWith(QStringLiteral("Turned"), { 0, 0.2f, 0 });
    const Scene3DDrawList firstList = drawList(*first);
    // Two empty lists would also be equal, which would make the comparison below meaningless.
    ASSERT_FALSE(firstList.items.empty());
    EXPECT_TRUE(firstList == drawList(*second));
    EXPECT_FALSE(firstList == drawList(*turned));
}

TEST_F(BoardScenePopulationTest, AnUnchangedBoardRebuildsNothing)
{
    const auto phone = addDevice(QStringLiteral("iPhone15ProMax"));
    const auto generic = addDevice(QStringLiteral("Generic"));
    populate();
    const auto phoneEntity = entityOf(phone);
    const auto genericEntity = entityOf(generic);
    const auto phonePlane = board->overlayForModel.value(phone->id());
    const double animatingUntil = board->animatingUntil;
    // Moves time on so that placing a device again would write a different animatingUntil. Without
    // this step the last check could pass by coincidence.
    clock->advance(std::chrono::seconds(5));

    populate();
    EXPECT_EQ(entityOf(phone), phoneEntity);
    EXPECT_EQ(entityOf(generic), genericEntity);
    EXPECT_EQ(board->overlayForModel.value(phone->id()), phonePlane);
    EXPECT_EQ(board->renderRoot->children().size(), 2u);
    // A settled device is not placed again, so no animation time is written.
    EXPECT_EQ(board->animatingUntil, animatingUntil);
}

namespace {

// One edit and its expected effect. The edit runs between two passes and also receives the board,
// because one case changes the entity tree itself rather than the model.
struct RebuildCase {
    const char *name;
    QString assetName;
    // Brings the device to the state before the edit; run before the first pass.
    std::function<void(VXModelInstance &)> before;
    std::function<void(VXModelInstance &, RegisteredBoard &)> edit;
    // True when the second pass must replace the entity with a new one, false when the very same
    // entity must still be in place.
    bool rebuilds;
    // The screen texture and overlay are prepared again for the new entity.
    bool resetsScreen;
};

void toStyle(VXModelInstance &model, VXDeviceStyle style)
{
    model.setDeviceStyle(style);
}

// The cases set out the rules. A changed asset or bezel size rebuilds and resets the screen, while
// a changed finish, or a step into or out of the realistic style, rebuilds but keeps it. Moving
// between clay and UI-only, a new clay colour, pose, screen image or corner radius reuses the
// entity.
std::vector<RebuildCase> rebuildCases()
{
    const auto nothing = [](VXModelInstance &) {};
    // The inner lambdas copy the style, since they are stored in the case list and run long after
    // these helpers have returned.
    const auto style = [](VXDeviceStyle s) { return [s](VXModelInstance &m) { toStyle(m, s); }; };
    const auto restyle = [](VXDeviceStyle s) { return [s](VXModelInstance &m, RegisteredBoard &) { toStyle(m, s); }; };
    const QString phone = QStringLiteral("iPhone15ProMax");
    const QString finished = QStringLiteral("iPhone18ProMax");
    const QString generic = QStringLiteral("Generic");
    // Lists the finishes that have a resource prefix. The finish cases take entries 0 and 1, and
    // at() throws if the catalog offers fewer than two.
    const auto finishIDs = [] {
        std::vector<QString> ids;
        for (const auto &finish : VXDeviceFinishCatalog::iPhone18ProMaxFinishes().finishes)
            if (finish.resourcePrefix)
                ids.push_back(finish.id);
        return ids;
    };
    // Starts from the effective configuration and writes it back with one value changed, so a case
    // tests that value and not a switch to unrelated defaults.
    const auto genericWith = [](std::function<void(VXModelTransforms::OverlayPlaneConfig &)> change) {
        return [change](VXModelInstance &m, RegisteredBoard &) {
            auto config = m.effectiveOverlayConfig();
            change(config);
            m.setDynamicOverlayConfig(config);
        };
    };
    return {
        { "asset", phone, nothing,
            [](VXModelInstance &m, RegisteredBoard &) { m.assignAssetName(QStringLiteral("iPadPro11")); }, true, true },
        { "finish", finished, [finishIDs](VXModelInstance &m) { m.setRealisticFinish(finishIDs().at(0)); },
            [finishIDs](VXModelInstance &m, RegisteredBoard &) { m.setRealisticFinish(finishIDs().at(1)); }, true,
            false },
        { "finishBackToDefault", finished, [finishIDs](VXModelInstance &m) { m.setRealisticFinish(finishIDs().at(0)); },
            [](VXModelInstance &m, RegisteredBoard &) { m.setRealisticFinish(std::nullopt); }, true, false },
        { "realisticToClay", phone, nothing, restyle(VXDeviceStyle::clay), true, false },
        { "clayToUiOnly", phone, style(VXDeviceStyle::clay), restyle(VXDeviceStyle::uiOnly), false, false },
        { "uiOnlyToClay", phone, style(VXDeviceStyle::uiOnly), restyle(VXDeviceStyle::clay), false, false },
        { "clayToRealistic", phone, style(VXDeviceStyle::clay), restyle(VXDeviceStyle::realistic), true, false },
        { "clayColour", phone, style(VXDeviceStyle::clay),
            [](VXModelInstance &m, RegisteredBoard &) { m.setClayColor(Color::rgba(0.1, 0.5, 0.9)); }, false, false },
        { "pose", phone, nothing,
            [](VXModelInstance &m, RegisteredBoard &) {
                m.setPositionOffset({ 0.05f, 0, 0 });
                m.setRotationEuler({ 0, 0.3f, 0 });
            },
            false, false },
        { "screenImage", phone, nothing,
            [](VXModelInstance &m, RegisteredBoard &) {
                // The file does not exist, so this case also shows that a picture that cannot be
                // read does not cause a rebuild.
                m.setScreenImageURL(QUrl::fromLocalFile(QStringLiteral("/nonexistent/shot.png")));
            },
            false, false },
        { "genericBezel", generic, nothing, genericWith([](auto &c) { c.bezelSize += 0.002f; }), true, true },
        { "genericCornerRadiusOnly", generic, nothing, genericWith([](auto &c) { c.cornerRadiusFactor += 0.05f; }),
            false, false },
        { "unlitMaterialLeftOnARealisticDevice", phone, nothing,
            [](VXModelInstance &m, RegisteredBoard &board) {
                // Nothing in the model changes here. The unlit mesh below a device in the
                // realistic style is by itself enough to make the next pass rebuild it.
                auto stray = Scene3DEntity::make();
                stray->model = ModelComponent { Mesh3D::makeBox({ 0.01f, 0.01f, 0.01f }), { UnlitMaterial {} }, {} };
                board.entityForModel.value(m.id())->addChild(stray);
            },
            true, false },
    };
}

class RebuildRules : public BoardScenePopulationTest, public ::testing::WithParamInterface<RebuildCase>
{
};

} // namespace

// Runs a first pass, plants a marker, makes the edit and runs a second pass. The old entity and
// plane are held throughout, so a new entity cannot reuse the old address and the pointer
// comparison is reliable.
TEST_P(RebuildRules, RebuildExactlyWhenTheRulesSay)
{
    const RebuildCase &c = GetParam();
    const auto model = addDevice(c.assetName);
    c.before(*model);
    populate();
    const auto entity = entityOf(model);
    ASSERT_TRUE(entity);
    const auto plane = board->overlayForModel.value(model->id());
    ASSERT_TRUE(plane);
    // The 42 is a marker that stands in for a real signature. What matters later is whether the
    // entry is still there, not its value.
    board->lastOverlaySignatureForModel.insert(model->id(), 42);

    // Stays empty if the second pass never reaches the plane's wait for this model, which the test
    // treats as a failure for a case that rebuilds.
    std::optional<bool> signatureKeptForNewPlane;
    // Installed after the first pass, so it sees the second one alone. The entry has to be looked
    // at during the wait, because the pass may write a new signature before it ends.
    engine->setBoardSceneWaitHook([&](Wait wait, const RegisteredBoard &b, const VXModelInstance &m) {
        if (wait == Wait::overlayPlane && m.id() == model->id())
            signatureKeptForNewPlane = b.lastOverlaySignatureForModel.contains(m.id());
    });
    c.edit(*model, *board);
    populate();
    const auto after = entityOf(model);
    ASSERT_TRUE(after);
    EXPECT_EQ(after != entity, c.rebuilds);
    EXPECT_EQ(board->renderRoot->children().size(), 1u);
    if (c.rebuilds) {
        EXPECT_FALSE(entity->parent());
        EXPECT_FALSE(plane->parent()) << "the old plane leaves with its entity";
        EXPECT_NE(board->overlayForModel.value(model->id()), plane);
    } else {
        EXPECT_EQ(board->overlayForModel.value(model->id()), plane);
    }
    EXPECT_EQ(board->lastAssetNameForModel.value(model->id()), model->assetName());
    if (c.rebuilds) {
        ASSERT_TRUE(signatureKeptForNewPlane.has_value());
        // A changed finish rebuilds with resetsScreen false, so the marker must still be there. A
        // changed asset has it true, so the marker must be gone by the time the new plane is made.
        EXPECT_EQ(*signatureKeptForNewPlane, !c.resetsScreen);
    }
}

// The case name becomes part of the test name, so it must be unique and made of characters that
// GoogleTest accepts, which is why the names have no spaces.
INSTANTIATE_TEST_SUITE_P(BoardScenePopulation, RebuildRules, ::testing::ValuesIn(rebuildCases()),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BoardScenePopulationTest, DevicesThatLeftThePassArePruned)
{
    // Both devices use the same asset, so pruning has to go by model id. Going by asset name would
    // remove both or neither.
    const auto kept = addDevice(QStringLiteral("iPhone15ProMax"));
    const auto leaving = addDevice(QStringLiteral("iPhone15ProMax"));
    const QTemporaryDir folder;
    // The leaving device needs a picture on its screen, as its callout would otherwise not be
    // shown and there would be no callout entities to prune.
    leaving->setScreenImageURL(writeScreenshot(folder, QStringLiteral("shot.png"), Qt::green));
    VXCallout callout;
    callout.sourceRect = QRectF(0.1, 0.1, 0.3, 0.2);
    leaving->setCallouts({ callout });
    populate();
    const auto entity = entityOf(leaving);
    const auto plane = board->overlayForModel.value(leaving->id());
    ASSERT_TRUE(entity && plane);
    ASSERT_TRUE(board->calloutStateForModel.contains(leaving->id()));
    // Taken before the device leaves, because its callout state is removed from the board. These
    // copies keep the entities alive so that their parents can be checked.
    const auto calloutEntities = board->calloutStateForModel.value(leaving->id()).entities.values();
    ASSERT_FALSE(calloutEntities.isEmpty());

    board->modelInstances = { kept };
    clock->advance(std::chrono::seconds(2));
    populate();
    const QUuid id = leaving->id();
    EXPECT_FALSE(entity->parent());
    EXPECT_FALSE(plane->parent());
    for (const auto &calloutEntity : calloutEntities)
        EXPECT_FALSE(calloutEntity->parent());
    EXPECT_FALSE(board->entityForModel.contains(id));
    EXPECT_FALSE(board->overlayForModel.contains(id));
    EXPECT_FALSE(board->calloutStateForModel.contains(id));
    EXPECT_FALSE(board->lastTargetForModel.contains(id));
    EXPECT_FALSE(board->lastAssetNameForModel.contains(id));
    EXPECT_FALSE(board->lastStyleForModel.contains(id));
    EXPECT_FALSE(board->userTextureForModel.contains(id));
    EXPECT_FALSE(board->lastOverlaySignatureForModel.contains(id));
    // Removing a device keeps the board animating for 0.15 s past the current time. The clock was
    // moved by 2 s first, so this value cannot be left over from the first pass.
    EXPECT_DOUBLE_EQ(board->animatingUntil, engine->mediaTime() + 0.15);
    EXPECT_TRUE(entityOf(kept));

    // An empty model list is a valid input and must clear the last device as well, leaving the
    // root without children.
    board->modelInstances.clear();
    populate();
    EXPECT_TRUE(board->entityForModel.isEmpty());
    EXPECT_TRUE(board->renderRoot->children().empty());
}

TEST_F(BoardScenePopulationTest, ADeviceThatCannotBeLoadedShowsTheRedBoxUntilItChanges)
{
    // An asset that does not load still gets an entity, a plane and the usual records. The record
    // of its name is what later passes can compare with, so the box is kept until the name
    // changes.
    const auto model = addDevice(QStringLiteral("NoSuchDevice"));
    model->setPositionOffset({ 0.02f, 0, 0 });
    populate();
    const auto box = entityOf(model);
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->model.has_value());
    ASSERT_EQ(box->model->materials.size(), 1u);
    const auto *material = std::get_if<PhysicallyBasedMaterial>(&box->model->materials.front());
    ASSERT_TRUE(material);
    EXPECT_GT(material->baseColor.r, 0.9);
    EXPECT_LT(material->baseColor.g, 0.3);
    EXPECT_EQ(material->faceCulling, Scene3DFaceCulling::none);
    const auto bounds = box->model->mesh->bounds();
    // Compared with a small tolerance, since the size comes from subtracting two floats.
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 0.8f, 1e-6);
    EXPECT_NEAR(bounds.max.y - bounds.min.y, 0.8f, 1e-6);
    EXPECT_EQ(box->transform(), DeviceSceneGeometry::targetTransform(*model));
    EXPECT_EQ(box->parent(), board->renderRoot);
    EXPECT_TRUE(receivesImageBasedLight(*box));
    EXPECT_TRUE(board->overlayForModel.contains(model->id()));
    EXPECT_EQ(board->lastAssetNameForModel.value(model->id()), QStringLiteral("NoSuchDevice"));

    // Nothing has changed, so the same box must remain. Making it anew on each pass would give a
    // different pointer.
    populate();
    EXPECT_EQ(entityOf(model), box);

    model->assignAssetName(QStringLiteral("iPhone15ProMax"));
    populate();
    EXPECT_NE(entityOf(model), box);
    EXPECT_FALSE(box->parent());
}

// The screen plane is given up when the screenshot changes while it is being made; the
// device must not stay without one.
TEST_F(BoardScenePopulationTest, AScreenshotChangedWhileThePlaneIsMadeStillLeavesOnePlane)
{
    const auto model = addDevice(QStringLiteral("iPhone15ProMax"));
    const QTemporaryDir folder;
    model->setScreenImageURL(writeScreenshot(folder, QStringLiteral("first.png"), Qt::red));
    const QUrl second = writeScreenshot(folder, QStringLiteral("second.png"), Qt::blue);
    // The new URL is set through a queued call, not at once, so it arrives when the pass next lets
    // events run. Setting it here directly would come before the plane's picture is requested and
    // would miss the case.
    engine->setBoardSceneWaitHook([&](Wait wait, const RegisteredBoard &, const VXModelInstance &) {
        // Lands while the plane's screenshot is read, before the read is handed back.
        if (wait == Wait::deviceLoad)
            QMetaObject::invokeMethod(
                qApp, [&] { model->setScreenImageURL(second); }, Qt::QueuedConnection);
    });
    populate();
    // An abandoned plane marks the board's artboard as dirty in the engine state. The mark is read
    // first, to prove that the change landed in the intended gap.
    const bool abandoned = engine->withState(
        [&](RenderEngineState &state) { return state.pendingPreRegistrationDirty.contains(board->artboardID); });
    EXPECT_TRUE(abandoned) << "the plane was not given up, so this did not test the case";
    const auto entity = entityOf(model);
    ASSERT_TRUE(entity);
    ASSERT_TRUE(board->overlayForModel.contains(model->id()));
    // Counts planes in the tree rather than entries in the map, so a given-up plane still attached
    // beside its successor would be noticed.
    EXPECT_EQ(overlayPlanesUnder(*entity), 1);
    EXPECT_TRUE(board->lastAssetNameForModel.contains(model->id()));

    engine->setBoardSceneWaitHook({});
    populate();
    EXPECT_EQ(overlayPlanesUnder(*entity), 1);
}

TEST_F(BoardScenePopulationTest, CalloutsComeAndGoWithTheDevice)
{
    const auto plain = addDevice(QStringLiteral("iPhone15ProMax"));
    const auto model = addDevice(QStringLiteral("iPhone15ProMax"));
    // A callout shows only while its screen shows an image.
    const QTemporaryDir folder;
    model->setScreenImageURL(writeScreenshot(folder, QStringLiteral("shot.png"), Qt::green));
    VXCallout callout;
    callout.sourceRect = QRectF(0.2, 0.2, 0.4, 0.2);
    model->setCallouts({ callout });
    populate();
    // A device without callouts gets no state at all, unlike one whose callouts were removed,
    // whose emptied state stays.
    EXPECT_FALSE(board->calloutStateForModel.contains(plain->id()));
    ASSERT_TRUE(board->calloutStateForModel.contains(model->id()));
    const auto cards = board->calloutStateForModel.value(model->id()).entities.values();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards.front()->parent());

    // The model remains on the board, so its card is detached but its state is kept. When the
    // model itself leaves the board, the state goes with it.
    model->setCallouts({});
    populate();
    EXPECT_FALSE(cards.front()->parent());
    ASSERT_TRUE(board->calloutStateForModel.contains(model->id())) << "the emptied state stays";
    EXPECT_TRUE(board->calloutStateForModel.value(model->id()).entities.isEmpty());
}

TEST_F(BoardScenePopulationTest, ACalloutsPictureIsReadDuringThePassAndKeptForTheNext)
{
    const auto model = addDevice(QStringLiteral("iPhone15ProMax"));
    const QTemporaryDir folder;
    model->setScreenImageURL(writeScreenshot(folder, QStringLiteral("shot.png"), Qt::green));
    VXCallout callout;
    callout.sourceRect = QRectF(0.2, 0.2, 0.4, 0.2);
    callout.imageURL = writeScreenshot(folder, QStringLiteral("callout.png"), Qt::red);
    model->setCallouts({ callout });
    populate();
    const auto state = board->calloutStateForModel.value(model->id());
    const auto texture = state.textures.value(callout.id);
    ASSERT_TRUE(texture);
    // Reads a pixel to tell the callout's own red picture from the green screenshot on the
    // device's screen.
    EXPECT_EQ(texture->image().pixelColor(0, 0), QColor(Qt::red));
    ASSERT_TRUE(state.entities.value(callout.id));
    EXPECT_EQ(std::get<UnlitMaterial>(state.entities.value(callout.id)->model->materials.front()).texture, texture);

    // With the file gone, a second read could not succeed. The same texture pointer after the next
    // pass therefore means that the loaded one was kept.
    ASSERT_TRUE(QFile::remove(callout.imageURL->toLocalFile()));
    // Changes the callout without changing its id or its picture's URL, so the next pass has an
    // edit to handle while the texture stays valid.
    callout.magnification = 0.02f;
    model->setCallouts({ callout });
    populate();
    EXPECT_EQ(board->calloutStateForModel.value(model->id()).textures.value(callout.id), texture);
}

namespace {

// Adds dx to the x translation and dqx straight to the quaternion's x component, without
// normalising it again. The rotation tolerances below are thus tested on a raw component, not on
// an angle.
Scene3DTransform shifted(Scene3DTransform t, float dx, float dqx = 0)
{
    t.translation.x += dx;
    t.rotation.x += dqx;
    return t;
}

struct PlacementCase {
    const char *name;
    // Where the entity stands and what was last recorded, relative to the target.
    std::function<Scene3DTransform(const Scene3DTransform &)> current;
    // An empty optional means that no target has been recorded, as for a device that was not
    // placed before.
    std::optional<std::function<Scene3DTransform(const Scene3DTransform &)>> recorded;
    bool settled;
};

// Calls placeDevice directly with an entity and an id of its own, so these cases need no loaded
// device and no full pass.
class PlacementRules : public BoardScenePopulationTest, public ::testing::WithParamInterface<PlacementCase>
{
};

Scene3DTransform same(const Scene3DTransform &t)
{
    return t;
}

} // namespace

TEST_P(PlacementRules, OnlyADeviceAwayFromItsTargetIsPlaced)
{
    const PlacementCase &c = GetParam();
    Scene3DTransform target;
    target.translation = { 0.1f, 0.2f, 0 };
    target.rotation = Quatf::fromEulerRadians(0.2f, 0.4f, 0.1f);
    target.scale = { 0.6f, 0.6f, 0.6f };
    auto entity = Scene3DEntity::make();
    const QUuid id = QUuid::createUuid();
    const Scene3DTransform start = c.current(target);
    entity->setTransform(start);
    if (c.recorded)
        board->lastTargetForModel.insert(id, (*c.recorded)(target));
    // A marker that placing would overwrite. After the clock has moved, the engine's time differs
    // from -1, so an unwanted write is visible.
    board->animatingUntil = -1;
    clock->advance(std::chrono::seconds(3));

    engine->placeDevice(*board, id, *entity, target);
    if (c.settled) {
        // Compared with the start and not with the target: a device within tolerance keeps its
        // small deviation and is not snapped into place.
        EXPECT_EQ(entity->transform(), start);
        EXPECT_EQ(board->animatingUntil, -1);
    } else {
        EXPECT_EQ(entity->transform(), target);
        EXPECT_EQ(board->lastTargetForModel.value(id), target);
        // Placing directly sets the end of the animation to the current time, so it adds no
        // duration of its own.
        EXPECT_DOUBLE_EQ(board->animatingUntil, engine->mediaTime());
    }
}

INSTANTIATE_TEST_SUITE_P(BoardScenePopulation, PlacementRules,
    ::testing::Values(PlacementCase { "atTargetAndRecorded", same, same, true },
        PlacementCase { "atTargetNotRecorded", same, std::nullopt, false },
        PlacementCase { "translationWithinTolerance", [](auto &t) { return shifted(t, 0.00005f); }, same, true },
        PlacementCase { "translationBeyondTolerance", [](auto &t) { return shifted(t, 0.0002f); }, same, false },
        PlacementCase { "rotationWithinTolerance", [](auto &t) { return shifted(t, 0, 0.0005f); }, same, true },
        PlacementCase { "rotationBeyondTolerance", [](auto &t) { return shifted(t, 0, 0.002f); }, same, false },
        PlacementCase { "recordBehindTheTarget", same, [](auto &t) { return shifted(t, 0.01f); }, false },
        PlacementCase { "negatedRotationIsAChange",
            [](auto &t) {
                // A quaternion and its negation describe the same orientation. The comparison goes
                // by components, though, so this counts as a change and the device is placed.
                auto n = t;
                n.rotation = { -t.rotation.x, -t.rotation.y, -t.rotation.z, -t.rotation.w };
                return n;
            },
            same, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BoardScenePopulationTest, APresetChangeGlidesEachDeviceOnceOnTheShownBoard)
{
    const auto first = addDevice(QStringLiteral("iPhone15ProMax"));
    const auto second = addDevice(QStringLiteral("Generic"));
    populate();
    board->isPresetAnimating = true;
    // The glide needs both conditions: a preset animation in progress and this board being the one
    // shown. The next test takes the second away and gets direct placement.
    engine->lastVisibleRenderRootID = board->artboardID;
    first->setPositionOffset({ 0.05f, 0, 0 });
    second->setPositionOffset({ -0.05f, 0, 0 });
    const Scene3DTransform firstBefore = entityOf(first)->transform();
    clock->advance(std::chrono::seconds(1));

    populate();
    // This set remembers which devices have started their glide, so that later passes in the same
    // animation do not start another.
    EXPECT_EQ(board->presetAnimationIssuedModelIDs, (QSet<QUuid> { first->id(), second->id() }));
    EXPECT_DOUBLE_EQ(board->animatingUntil, engine->mediaTime() + 0.6);
    // The new target is recorded as soon as the glide starts, while the entity still stands at its
    // old place. The record therefore says where a device is going, not where it is.
    EXPECT_EQ(board->lastTargetForModel.value(first->id()), DeviceSceneGeometry::targetTransform(*first));
    EXPECT_EQ(entityOf(first)->transform(), firstBefore) << "the glide starts from where the device stood";
    EXPECT_TRUE(entityOf(first)->isAnimatingTransform());

    // A second change during the same animation starts nothing new but is recorded.
    first->setPositionOffset({ 0.08f, 0, 0 });
    const double until = board->animatingUntil;
    // If the second change started a new glide, its end would be 0.1 s later than the saved value,
    // so the equality below would fail.
    clock->advance(std::chrono::milliseconds(100));
    populate();
    EXPECT_EQ(board->animatingUntil, until);
    EXPECT_EQ(board->lastTargetForModel.value(first->id()), DeviceSceneGeometry::targetTransform(*first));

    // Once the animation has ended the device jumps to its newest target.
    board->isPresetAnimating = false;
    // Cleared along with the flag, so that a later preset animation would find no device marked as
    // already started.
    board->presetAnimationIssuedModelIDs.clear();
    populate();
    // The record already held this target from the previous pass. The device is still placed,
    // because the entity itself is away from it.
    EXPECT_EQ(entityOf(first)->transform(), DeviceSceneGeometry::targetTransform(*first));
}

TEST_F(BoardScenePopulationTest, APresetChangeOnABoardNotShownPlacesDirectly)
{
    const auto model = addDevice(QStringLiteral("iPhone15ProMax"));
    populate();
    board->isPresetAnimating = true;
    engine->lastVisibleRenderRootID = std::nullopt;
    model->setPositionOffset({ 0.05f, 0, 0 });
    populate();
    EXPECT_EQ(entityOf(model)->transform(), DeviceSceneGeometry::targetTransform(*model));
    EXPECT_FALSE(entityOf(model)->isAnimatingTransform());
    EXPECT_TRUE(board->presetAnimationIssuedModelIDs.isEmpty());
}

TEST_F(BoardScenePopulationTest, AnAssetChangedDuringItsLoadIsBuiltByTheNextPass)
{
    const auto model = addDevice(QStringLiteral("iPhone15ProMax"));
    const auto other = addDevice(QStringLiteral("iPhone15ProMax"));
    // Changes the asset of one device while that device loads. The result no longer fits the
    // model, so the pass must drop it without leaving an entity or records.
    engine->setBoardSceneWaitHook([&](Wait wait, const RegisteredBoard &, const VXModelInstance &m) {
        if (wait == Wait::deviceLoad && m.id() == model->id())
            model->assignAssetName(QStringLiteral("iPadPro11"));
    });
    populate();
    EXPECT_FALSE(board->entityForModel.contains(model->id()));
    EXPECT_FALSE(board->lastAssetNameForModel.contains(model->id()));
    EXPECT_FALSE(board->lastStyleForModel.contains(model->id()));
    EXPECT_TRUE(entityOf(other)) << "the other devices are still handled";
    // The one child belongs to the other device. Two would mean that the outdated entity had been
    // attached after all.
    EXPECT_EQ(board->renderRoot->children().size(), 1u);

    engine->setBoardSceneWaitHook({});
    populate();
    ASSERT_TRUE(entityOf(model));
    EXPECT_EQ(board->lastAssetNameForModel.value(model->id()), QStringLiteral("iPadPro11"));
}

TEST_F(BoardScenePopulationTest, AFinishSwitchedWhileItsTexturesLoadDropsTheNewEntity)
{
    std::vector<QString> ids;
    for (const auto &finish : VXDeviceFinishCatalog::iPhone18ProMaxFinishes().finishes)
        if (finish.resourcePrefix)
            ids.push_back(finish.id);
    ASSERT_GE(ids.size(), 2u);
    const auto model = addDevice(QStringLiteral("iPhone18ProMax"));
    model->setRealisticFinish(ids[0]);
    // Lets the hook switch the finish once. It stays installed for the second pass, which would
    // otherwise be disturbed as well.
    bool waited = false;
    engine->setBoardSceneWaitHook([&](Wait wait, const RegisteredBoard &, const VXModelInstance &) {
        if (wait == Wait::finishTextures && !waited) {
            waited = true;
            model->setRealisticFinish(ids[1]);
        }
    });
    populate();
    ASSERT_TRUE(waited);
    // The entity built for the first finish is neither recorded nor attached, so for the moment
    // the board shows nothing for this model.
    EXPECT_FALSE(entityOf(model));
    EXPECT_TRUE(board->renderRoot->children().empty());

    populate();
    ASSERT_TRUE(entityOf(model));
    EXPECT_EQ(board->lastFinishForModel.value(model->id()), ids[1]);
}

TEST_F(BoardScenePopulationTest, AnEntityReplacedDuringTheScreenTextureWaitEndsTheIteration)
{
    const auto model = addDevice(QStringLiteral("iPhone15ProMax"));
    VXCallout callout;
    callout.sourceRect = QRectF(0.2, 0.2, 0.4, 0.2);
    model->setCallouts({ callout });
    // Puts an unrelated entity in the map during the wait, as another pass might. The rest of the
    // work for this device would then act on an entity that is no longer current.
    engine->setBoardSceneWaitHook([&](Wait wait, const RegisteredBoard &, const VXModelInstance &) {
        if (wait == Wait::screenTexture)
            board->entityForModel.insert(model->id(), Scene3DEntity::make());
    });
    populate();
    EXPECT_FALSE(board->calloutStateForModel.contains(model->id())) << "no callout step";
    // Without this record the board does not claim that the device is finished.
    EXPECT_FALSE(board->lastAssetNameForModel.contains(model->id())) << "no records";
}

TEST_F(BoardScenePopulationTest, TheFoldableDeviceRunsThroughItsRuntimeWithoutAScreenPlane)
{
    const auto model = addDevice(QStringLiteral("iPhoneDuo"));
    // Skips when there is no foldable configuration for the device, since the checks below depend
    // on its runtime being created.
    if (!VXDuoConfiguration::forDevice(*model))
        GTEST_SKIP() << "the foldable device's source does not ship in this tree";
    model->setHingeAngleDeg(90.0f);
    populate();
    const auto runtime = board->duoForModel.value(model->id());
    ASSERT_TRUE(runtime);
    // For this device the entity on the board is the runtime's own root, and the screens belong to
    // the runtime, so no overlay plane is recorded.
    EXPECT_EQ(entityOf(model), runtime->root());
    EXPECT_FALSE(board->overlayForModel.contains(model->id()));
    EXPECT_FLOAT_EQ(runtime->angle(), 90.0f);
    EXPECT_EQ(board->lastAssetNameForModel.value(model->id()), QStringLiteral("iPhoneDuo"));

    // A screen image set while the screens load ends the iteration before the hinge.
    model->setHingeAngleDeg(30.0f);
    engine->setBoardSceneWaitHook([&](Wait wait, const RegisteredBoard &, const VXModelInstance &) {
        if (wait == Wait::foldableScreens)
            model->setScreenImageURL(QUrl::fromLocalFile(QStringLiteral("/nonexistent/inner.png")));
    });
    // Style and hinge angle are both pending when the pass is cut short. The angle must stay at 90
    // and the recorded style at realistic, so that the next pass still sees both as outstanding.
    model->setDeviceStyle(VXDeviceStyle::clay);
    populate();
    EXPECT_EQ(entityOf(model), runtime->root()) << "a foldable device keeps its entity going to clay";
    EXPECT_FLOAT_EQ(runtime->angle(), 90.0f);
    EXPECT_EQ(board->lastStyleForModel.value(model->id()), VXDeviceStyle::realistic) << "no records";

    engine->setBoardSceneWaitHook({});
    // With the hook gone and the model unchanged since, this pass catches up: the hinge reaches 30
    // and clay is recorded.
    populate();
    EXPECT_FLOAT_EQ(runtime->angle(), 30.0f);
    EXPECT_EQ(board->lastStyleForModel.value(model->id()), VXDeviceStyle::clay);
}

TEST_F(BoardScenePopulationTest, TheDisplayCutoutFollowsItsFlagOutsideTheUiOnlyStyle)
{
    const auto model = addDevice(QStringLiteral("iPhone18ProMax"));
    populate();
    const auto cutout = board->displayCutoutForModel.value(model->id());
    ASSERT_TRUE(cutout);
    EXPECT_EQ(entityOf(model)->findEntity(QStringLiteral("DisplayCutout")), cutout);

    // An unset flag behaves like true. The UI-only style hides the cutout whatever the flag says,
    // so { true, uiOnly } expects it disabled.
    struct Case {
        std::optional<bool> shows;
        VXDeviceStyle style;
        bool enabled;
    };
    const Case cases[] = {
        { std::nullopt, VXDeviceStyle::realistic, true },
        { true, VXDeviceStyle::realistic, true },
        { false, VXDeviceStyle::realistic, false },
        { true, VXDeviceStyle::clay, true },
        { std::nullopt, VXDeviceStyle::uiOnly, false },
        { true, VXDeviceStyle::uiOnly, false },
    };
    for (const Case &c : cases) {
        model->setShowsDisplayCutout(c.shows);
        model->setDeviceStyle(c.style);
        populate();
        // Looked up again in each round, because the cases share one model and going from
        // realistic to clay rebuilds the entity, which would leave an earlier pointer outdated.
        const auto current = board->displayCutoutForModel.value(model->id());
        ASSERT_TRUE(current);
        EXPECT_EQ(current->isEnabled(), c.enabled)
            << "shows " << (c.shows ? int(*c.shows) : -1) << ", style " << toString(c.style).toStdString();
    }
}

// Closing a window drops its engine while boards it populates still wait for files.
TEST_F(BoardScenePopulationTest, AnEngineGoneWhileThePassWaitsForAScreenshotIsLeftAlone)
{
    const auto model = addDevice(QStringLiteral("Generic"));
    const QTemporaryDir folder;
    model->setScreenImageURL(writeScreenshot(folder, QStringLiteral("shot.png"), Qt::red));
    bool ended = false;
    // Calls the engine directly, since the fixture's populate() would wait for the end. Here the
    // pass has to be left hanging on the file read.
    engine->populateBoardScene(board, [&] { ended = true; });
    ASSERT_FALSE(ended) << "the pass waits for the screenshot";
    engine.reset();

    // The read finishes on its thread and answers on this one.
    for (int round = 0; round < 3; ++round) {
        // Waits for the worker threads first and then delivers what they posted. This is repeated
        // because handling one answer can start further work that posts again.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    // The completion callback must not be called for a pass whose engine is gone. The board
    // outlives the engine here, so the checks that follow can show that the late answer did not
    // write to it.
    EXPECT_FALSE(ended);
    EXPECT_FALSE(board->userTextureForModel.contains(model->id())) << "the abandoned pass took the picture in";
    EXPECT_FALSE(board->overlayForModel.contains(model->id()));
}
