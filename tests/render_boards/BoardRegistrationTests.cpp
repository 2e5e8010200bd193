/*
 * Follows a board's record in the render engine from registration through edits and screen image
 * changes to its removal. An artboard supplies the values, the engine copies them into the record,
 * and the tests read the record, the dirty queue and the set of early marks to see what changed.
 * Several tests write textures or counters straight into the record first, so that a later call
 * has something to release or raise. Registering already queues a board, which is why some tests
 * empty the queue before the step they measure.
 */
#include "BoardsTestSupport.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/ModelComponent.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/core/BoardRegistry.h"
#include "render/core/OffscreenRenderPass.h"

namespace {

// The board roots under the render volume, through the groups that hold them.
std::size_t hungRoots(RenderEngineCore &engine)
{
    // Board roots are grandchildren of the volume, so the groups themselves are not counted and an
    // empty group adds nothing.
    std::size_t roots = 0;
    for (const auto &group : engine.renderVolume()->children())
        roots += group->children().size();
    return roots;
}

TEST_F(BoardsTest, MarkBeforeRegistrationIsKeptUntilRegistrationQueuesTheBoardOnce)
{
    auto artboard = makeArtboard(1290, 2796);
    const QUuid id = artboard->id();
    // The id is unknown to the engine at this point, so the mark goes to the pending set and not
    // to the queue.
    engine->markDirty(id);
    EXPECT_EQ(pendingPreRegistration(), QSet<QUuid> { id });
    EXPECT_TRUE(dirtyQueue().isEmpty());

    const QUuid documentID = QUuid::createUuid();
    // Moves the time away from its start, so the animation deadline checked below has to be
    // measured from the moment of registration.
    clock->advance(std::chrono::seconds(5));
    engine->registerBoard(*artboard, documentID);

    EXPECT_TRUE(pendingPreRegistration().isEmpty());
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });
    EXPECT_TRUE(engine->isWakeRequested());
    const auto b = board(id);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->documentID, documentID);
    // The clock stands still after registration, so the deadline is exactly one second past the
    // time read here.
    EXPECT_DOUBLE_EQ(b->animatingUntil, engine->mediaTime() + 1);
    EXPECT_EQ(b->textureSize, QSize(1290, 2796));
    EXPECT_EQ(b->renderRoot->name(), QStringLiteral("OffscreenRoot-Board"));
    EXPECT_FALSE(b->renderRoot->isEnabled());
    ASSERT_TRUE(b->renderRoot->parent());
    // The root hangs two levels down: volume, then a group, then the board's root, which starts
    // disabled.
    EXPECT_EQ(b->renderRoot->parent()->parent(), engine->renderVolume());

    // A second registration keeps the first board.
    artboard->setName(QStringLiteral("Renamed"));
    engine->registerBoard(*artboard, std::nullopt);
    // Compares pointers, so the record must be the same object and not an equal copy. The missing
    // document id of the second call does not erase the first one either, and the queue gains no
    // duplicate.
    EXPECT_EQ(board(id), b);
    EXPECT_EQ(b->documentID, documentID);
    EXPECT_EQ(hungRoots(*engine), 1u);
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });
}

TEST_F(BoardsTest, NewRecordCopiesTheArtboardAndStartsFromRest)
{
    auto model = std::make_shared<VXModelInstance>(QStringLiteral("iPhone15ProMax"));
    VXArtboard::Init init;
    init.name = QStringLiteral("Deutsch");
    init.size = { 0.5f, 1.25f };
    init.variation = VXVariation { VXVariationKind::language, QStringLiteral("de-DE") };
    init.sequenceIndex = 3;
    init.models = { model };
    auto artboard = VXArtboard::make(std::move(init));
    artboard->setCameraProjection(VXCameraProjection::orthographic);
    artboard->setOrthoHeight(0.5f);
    artboard->setShadowStyle(std::nullopt);

    // The quality setting is static and outlives this engine; the fixture's TearDown puts it back
    // to high for the next test.
    RenderEngineCore::setHighRenderQuality(false);
    engine->registerBoard(*artboard, std::nullopt);
    const auto b = board(artboard->id());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, QStringLiteral("Deutsch"));
    // 0.5 by 1.25 at 800 a unit is 400 by 1000 pixels, halved on each side because high quality is
    // off.
    EXPECT_EQ(b->textureSize, QSize(200, 500));
    // The nominal size ignores the preview quality.
    EXPECT_EQ(b->basePixelSize, QSizeF(400, 1000));
    // The artboard carries a language variation, de-DE, so the record does not count as the base
    // language.
    EXPECT_FALSE(b->isBaseLanguage);
    EXPECT_EQ(b->sequenceIndex, 3);
    EXPECT_EQ(b->cameraProjection, CameraProjectionMode::orthographic);
    EXPECT_FLOAT_EQ(b->orthoHeight, 0.5f);
    EXPECT_FALSE(b->shadow.has_value());
    ASSERT_EQ(b->modelInstances.size(), 1u);
    EXPECT_EQ(b->modelInstances.front(), model);
    // The camera does not follow the projection.
    EXPECT_EQ(b->cameraDesc, (CameraDescriptor { 0.3f, Float3 { 0, 0, 0 } }));
    // From here on the values are those of a record that has not been rendered, scaled or given
    // neighbours.
    EXPECT_EQ(b->settlePassesRemaining, 0);
    EXPECT_EQ(b->textureGeneration, 0u);
    EXPECT_DOUBLE_EQ(b->renderScaleOverride, 1);
    EXPECT_EQ(b->spanLeftPx, 0);
    EXPECT_FALSE(b->spanLeftNeighborAspect.has_value());
    EXPECT_FALSE(b->spanRightSourceID.has_value());
    EXPECT_FALSE(b->cachedOverlay.has_value());
    EXPECT_FALSE(b->isPresetAnimating);
}

TEST_F(BoardsTest, SyncCopiesTheArtboardAndOwesAtLeastTwoPasses)
{
    auto artboard = registerArtboard(1290, 2796);
    const QUuid id = artboard->id();
    const auto b = board(id);
    // Syncing raises the owed passes to two but never lowers them: 0 and 1 become 2, while 5 stays
    // 5 so that passes already owed are not lost.
    for (const auto &[before, after] : std::vector<std::pair<int, int>> { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 5, 5 } }) {
        b->settlePassesRemaining = before;
        engine->syncBoard(*artboard);
        EXPECT_EQ(b->settlePassesRemaining, after) << before;
    }

    // Registration and the syncs above left the id queued. Emptying the queue shows that the next
    // sync queues it by itself.
    engine->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });
    artboard->setName(QStringLiteral("Renamed"));
    artboard->setCameraProjection(VXCameraProjection::orthographic);
    artboard->setSequenceIndex(7);
    engine->syncBoard(*artboard);
    EXPECT_EQ(b->name, QStringLiteral("Renamed"));
    EXPECT_EQ(b->cameraProjection, CameraProjectionMode::orthographic);
    EXPECT_EQ(b->sequenceIndex, 7);
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });
    // The render root keeps its registration name.
    EXPECT_EQ(b->renderRoot->name(), QStringLiteral("OffscreenRoot-Board"));

    // An artboard that is not registered changes nothing.
    auto stranger = makeArtboard(10, 10);
    // Unlike markDirty, a sync for an unknown board leaves no early mark behind.
    engine->syncBoard(*stranger);
    EXPECT_FALSE(board(stranger->id()));
    EXPECT_FALSE(pendingPreRegistration().contains(stranger->id()));
}

TEST_F(BoardsTest, SyncKeepsTheRenderTargetUnlessTheSizeChanged)
{
    auto artboard = registerArtboard(1290, 2796);
    const auto b = board(artboard->id());
    // Kept in a local so the pointer can be compared after the sync, which must leave the same
    // texture in place.
    const auto target = std::make_shared<int>(1);
    b->lowLevelTexture = target;
    b->textureResource = std::make_shared<int>(2);
    b->readbackTexture = readback(1290, 2796);
    b->cachedOverlay = std::make_pair(MultiOverlayKey {}, QImage(4, 4, QImage::Format_ARGB32));

    engine->syncBoard(*artboard);
    EXPECT_EQ(b->textureGeneration, 0u);
    EXPECT_EQ(b->lowLevelTexture, target);
    EXPECT_TRUE(b->cachedOverlay.has_value());

    // Either side alone counts as a change.
    for (const Float2 size : { Float2 { 1.0f, 2796.0f / 800 }, Float2 { 1.0f, 2.0f } }) {
        // The first size changes only the width, from 1.6125 to 1.0, and the second only the
        // height, from 3.495 to 2.0. Textures are put back on each turn because the previous sync
        // released them.
        const auto generation = b->textureGeneration;
        b->lowLevelTexture = target;
        b->textureResource = std::make_shared<int>(2);
        b->readbackTexture = readback(10, 10);
        b->cachedOverlay = std::make_pair(MultiOverlayKey {}, QImage(4, 4, QImage::Format_ARGB32));
        artboard->setSize(size);
        engine->syncBoard(*artboard);
        // One step for each size change. These boards have no span neighbours, so nothing else
        // moves the generation.
        EXPECT_EQ(b->textureGeneration, generation + 1);
        EXPECT_EQ(b->sizeMeters.x, size.x);
        EXPECT_EQ(b->sizeMeters.y, size.y);
        EXPECT_FALSE(b->lowLevelTexture);
        EXPECT_FALSE(b->textureResource);
        EXPECT_FALSE(b->readbackTexture);
        EXPECT_FALSE(b->cachedOverlay.has_value());
    }
    // Released, not shelved.
    EXPECT_FALSE(engine->textureShelf().takeRenderTarget(1290, 2796).has_value());
    // The last size, 1.0 by 2.0, at 800 a unit.
    EXPECT_EQ(b->basePixelSize, QSizeF(800, 1600));
}

TEST_F(BoardsTest, ASizeChangeThatMovesTheSpanExtentsStepsTheGenerationAgain)
{
    auto artboard = registerArtboard(1000, 1000);
    const QUuid id = artboard->id();
    // Only the left aspect is given; 0.5 on a board 1000 pixels high yields the 520 columns
    // checked below.
    engine->setSpanNeighborAspects(id, 0.5f, std::nullopt);
    const auto b = board(id);
    EXPECT_EQ(b->spanLeftPx, 520);
    const auto generation = b->textureGeneration;

    artboard->setSize({ 0.5f, 0.5f });
    engine->syncBoard(*artboard);
    // The board is now 400 pixels on each side, so the extents are worked out anew and end up
    // equal on both sides, although only the left neighbour has an aspect.
    EXPECT_EQ(b->spanLeftPx, 216);
    EXPECT_EQ(b->spanRightPx, 216);
    // One step for the new size and one for the extents, which moved from 520 to 216. Code that
    // compares generations must not expect a single step for each sync.
    EXPECT_EQ(b->textureGeneration, generation + 2);
}

TEST_F(BoardsTest, UnregisteringShelvesTexturesDetachesTheRootAndKeepsOtherBoardsQueued)
{
    // Three boards, with the middle one removed, so the queue check also shows that the order of
    // the remaining ids holds.
    auto first = registerArtboard(100, 100, QStringLiteral("First"));
    auto second = registerArtboard(100, 100, QStringLiteral("Second"));
    auto third = registerArtboard(100, 100, QStringLiteral("Third"));
    const auto b = board(second->id());
    // Wider than the artboard's 100 pixels, so the shelf key has to come from the texture size in
    // the record and not from the artboard.
    b->textureSize = QSize(140, 100);
    b->lowLevelTexture = std::make_shared<int>(1);
    b->textureResource = std::make_shared<int>(2);
    // Two spares and the current readback make the three that the shelf has to hold afterwards.
    b->readbackSpares = { readback(140, 100), readback(140, 100) };
    b->readbackTexture = readback(140, 100);
    engine->lastVisibleRenderRootID = second->id();
    // An early mark for an unrelated id, which must survive the removal of another board.
    engine->markDirty(QUuid::createUuid());
    const auto pending = pendingPreRegistration();

    engine->unregisterBoard(second->id());

    EXPECT_FALSE(board(second->id()));
    EXPECT_EQ(dirtyQueue(), (QList<QUuid> { first->id(), third->id() }));
    // The local pointer keeps the record alive after the engine has dropped it, so its root can
    // still be examined.
    EXPECT_FALSE(b->renderRoot->parent());
    EXPECT_EQ(hungRoots(*engine), 2u);
    EXPECT_FALSE(engine->lastVisibleRenderRootID.has_value());
    EXPECT_EQ(pendingPreRegistration(), pending);
    EXPECT_TRUE(engine->textureShelf().takeRenderTarget(140, 100).has_value());
    {
        // Held for the whole loop, so the three takes form one uninterrupted sequence.
        const std::lock_guard guard(engine->textureShelf().lock());
        for (int i = 0; i < 3; ++i) {
            const auto shelved = engine->textureShelf().takeReadback(140, 100, 0);
            ASSERT_TRUE(shelved) << i;
            // Asking the shelved readback for its image gives a null one, so whoever takes it next
            // must attach pixels before reading.
            EXPECT_TRUE(OffscreenRenderPass::readbackImage(*shelved).isNull())
                << i << ": shelved without its pixels, which go back to the picture pool";
        }
    }

    // Unknown and already removed identifiers are ignored.
    engine->unregisterBoard(second->id());
    // Neither call may touch the queue or the pending marks of other boards.
    engine->unregisterBoard(QUuid::createUuid());
    EXPECT_EQ(dirtyQueue(), (QList<QUuid> { first->id(), third->id() }));

    // A board marked dirty while never registered (made off screen and deleted again, as an
    // agent does over and over) leaves nothing behind.
    const QUuid offScreen = QUuid::createUuid();
    engine->markDirty(offScreen);
    ASSERT_TRUE(pendingPreRegistration().contains(offScreen));
    engine->unregisterBoard(offScreen);
    EXPECT_FALSE(pendingPreRegistration().contains(offScreen));
    EXPECT_EQ(pendingPreRegistration(), pending);
}

TEST_F(BoardsTest, ScreenImageChangesDropTheCachedTextureAndQueueSettlePasses)
{
    auto artboard = registerArtboard(100, 100);
    const QUuid id = artboard->id();
    const auto b = board(id);
    const QUuid device = QUuid::createUuid();
    // Builds the same starting point for each of the three calls: a cached texture, a plane with
    // two black materials, no owed passes and an empty queue. It returns the new plane because the
    // previous one has been replaced in the map.
    const auto freshState = [&] {
        // Only the presence of the key is tested, so a null texture is enough.
        b->userTextureForModel.insert(device, nullptr);
        auto plane = Scene3DEntity::make(QStringLiteral("Overlay"));
        plane->model = ModelComponent {};
        UnlitMaterial shown;
        // Black differs from the white of a reset material, so the colour tells whether the plane
        // was touched.
        shown.color = Color::black();
        plane->model->materials = { shown, shown };
        b->overlayForModel.insert(device, plane);
        b->settlePassesRemaining = 0;
        engine->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });
        return plane;
    };

    auto plane = freshState();
    engine->reloadScreenImage(device, id, VXScreenRole::primary);
    EXPECT_FALSE(b->userTextureForModel.contains(device));
    // The reset must keep the number of materials, since the plane had two; the front one is then
    // read to see what they were set to.
    ASSERT_EQ(plane->model->materials.size(), 2u);
    const auto *reset = std::get_if<UnlitMaterial>(&plane->model->materials.front());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->color, Color::white());
    EXPECT_FALSE(reset->texture);
    EXPECT_EQ(reset->faceCulling, Scene3DFaceCulling::none);
    // The counter was set to 0 just before, so these two passes come from the reload.
    EXPECT_EQ(b->settlePassesRemaining, 2);
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });

    // The cover screen leaves the primary texture alone.
    plane = freshState();
    engine->reloadScreenImage(device, id, VXScreenRole::cover);
    EXPECT_TRUE(b->userTextureForModel.contains(device));
    EXPECT_EQ(std::get<UnlitMaterial>(plane->model->materials.front()).color, Color::black());
    // Even though neither texture nor material changed, the board still owes its passes.
    EXPECT_EQ(b->settlePassesRemaining, 2);

    // A new picture drops the texture but leaves the plane's material to the next pass.
    plane = freshState();
    // Differs from reloadScreenImage only in what happens to the plane: here its black material
    // stays until a pass replaces it.
    engine->invalidateScreenImage(device, id, VXScreenRole::primary);
    EXPECT_FALSE(b->userTextureForModel.contains(device));
    EXPECT_EQ(std::get<UnlitMaterial>(plane->model->materials.front()).color, Color::black());
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });

    // A board that is not registered is not remembered.
    const QUuid stranger = QUuid::createUuid();
    engine->reloadScreenImage(device, stranger, VXScreenRole::primary);
    EXPECT_FALSE(pendingPreRegistration().contains(stranger));
}

TEST_F(BoardsTest, PixelSizesRoundHalfAwayFromZeroAndNeverFallBelowOne)
{
    struct Case {
        Float2 meters;
        QSize high;
        QSize regular;
    };
    // High quality uses 800 pixels a unit and regular half of that. For 0.0012 this gives 0.96 and
    // 0.48; the latter would round to 0 and is raised to 1. For 0.015625 it gives 12.5, which goes
    // up to 13, and 6.25, which goes down to 6. Negative sizes also end at 1.
    const Case cases[] = {
        { { 0, 0 }, { 1, 1 }, { 1, 1 } },
        { { 0.0012f, 0.0012f }, { 1, 1 }, { 1, 1 } },
        { { 0.5f, 0.5f }, { 400, 400 }, { 200, 200 } },
        { { 1.6125f, 3.495f }, { 1290, 2796 }, { 645, 1398 } },
        // Exact halves: 12.5 and 37.5 px at 800 a metre.
        { { 0.015625f, 0.046875f }, { 13, 38 }, { 6, 19 } },
        { { -1, -0.015625f }, { 1, 1 }, { 1, 1 } },
        { { 0.01f, 0.01f }, { 8, 8 }, { 4, 4 } },
    };
    for (const Case &c : cases) {
        // Set explicitly before both checks, because the regular setting from the previous case is
        // still in force.
        RenderEngineCore::setHighRenderQuality(true);
        EXPECT_EQ(RenderEngineCore::pixelSize(c.meters), c.high) << c.meters.x << " × " << c.meters.y;
        RenderEngineCore::setHighRenderQuality(false);
        EXPECT_EQ(RenderEngineCore::pixelSize(c.meters), c.regular) << c.meters.x << " × " << c.meters.y;
    }
}

TEST_F(BoardsTest, EffectivePixelSizeAppliesTheRenderScaleOverride)
{
    auto artboard = registerArtboard(1290, 2796);
    auto other = registerArtboard(10, 10);
    const auto b = board(artboard->id());
    // Registration queued both boards; without this the final check could not show that an
    // override queues nothing.
    engine->withState([](RenderEngineState &state) { state.dirtyQueue.clear(); });

    struct Case {
        double scale;
        QSize expected;
    };
    // Both sides are scaled and kept at one pixel or more. At 1/2796 the height comes to exactly 1
    // while the width is only about 0.46, and still counts as 1.
    for (const Case &c : { Case { 1, { 1290, 2796 } }, Case { 2, { 2580, 5592 } }, Case { 0.5, { 645, 1398 } },
             Case { 1.0 / 2796, { 1, 1 } }, Case { 0.0005, { 1, 1 } } }) {
        engine->withState([&](RenderEngineState &state) {
            // The unknown id comes first on purpose: it must be passed over without stopping the
            // ids after it.
            BoardRegistry::setRenderScaleOverride(state, c.scale, { QUuid::createUuid(), artboard->id() });
        });
        EXPECT_EQ(engine->effectivePixelSize(*b), c.expected) << c.scale;
    }
    // Only listed boards are changed, so the other one keeps its scale of 1.
    EXPECT_DOUBLE_EQ(board(other->id())->renderScaleOverride, 1);
    EXPECT_TRUE(dirtyQueue().isEmpty());
}

TEST_F(BoardsTest, PresetSyncRestartsThePresetAnimationAndQueuesOnce)
{
    auto artboard = registerArtboard(100, 100);
    const QUuid id = artboard->id();
    const auto b = board(id);
    for (const auto &[before, after] : std::vector<std::pair<int, int>> { { 0, 2 }, { 1, 2 }, { 5, 5 } }) {
        b->settlePassesRemaining = before;
        // An id left from an earlier animation. The sync has to clear it, otherwise that model
        // would still count as issued in the new run.
        b->presetAnimationIssuedModelIDs = { QUuid::createUuid() };
        // With false as the last argument the sync starts an animation; with true, further down,
        // it ends with none running.
        engine->withState([&](RenderEngineState &state) { BoardRegistry::syncPreset(state, *artboard, false); });
        EXPECT_EQ(b->settlePassesRemaining, after);
        EXPECT_TRUE(b->isPresetAnimating);
        EXPECT_TRUE(b->presetAnimationIssuedModelIDs.isEmpty());
    }
    // Registration had queued the board already, so three more syncs must not add a second entry.
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });

    // Size and projection change together to show that this sync takes over the projection but not
    // the size.
    artboard->setSize({ 1, 1 });
    artboard->setCameraProjection(VXCameraProjection::orthographic);
    engine->withState([&](RenderEngineState &state) { BoardRegistry::syncPreset(state, *artboard, true); });
    EXPECT_FALSE(b->isPresetAnimating);
    EXPECT_EQ(b->cameraProjection, CameraProjectionMode::orthographic);
    // The size follows through the edit sync.
    EXPECT_FLOAT_EQ(b->sizeMeters.x, 100.0f / 800);

    auto stranger = makeArtboard(10, 10);
    engine->withState([&](RenderEngineState &state) { BoardRegistry::syncPreset(state, *stranger, false); });
    EXPECT_EQ(dirtyQueue(), QList<QUuid> { id });
    EXPECT_FALSE(pendingPreRegistration().contains(stranger->id()));
}

} // namespace
