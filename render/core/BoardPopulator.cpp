/*
 * Brings a board's scene in line with its device models, one device after another, in a coroutine
 * that may wait while pictures are read. For each model it takes a snapshot of what is wanted,
 * keeps or rebuilds the entity, places it, applies screens and callouts, and records the outcome.
 * The board's maps, keyed by model ID, are the shared state: what one pass records decides what
 * the next rebuilds. Model and board can change during a wait, so later steps compare them with
 * the snapshot and give the device up for this pass when they differ.
 */
#include "render/core/BoardPopulator.h"

#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXModelInstance.h"
#include "platform/MainThread.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/BackgroundDecode.h"
#include "render/board/BoardSceneDeviceCapture.h"
#include "render/board/BoardSceneReply.h"
#include "render/board/DeviceSceneGeometry.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/BoardDeviceEntities.h"
#include "render/core/DeviceScreenPlanes.h"
#include "render/core/EngineLifeline.h"
#include "render/core/LightingAndMaterials.h"
#include "render/devices/GenericDeviceBuilder.h"
#include "render/devices/VXCalloutRenderer.h"
#include "render/devices/VXDeviceFinishRenderer.h"
#include "render/devices/VXDuoRuntime.h"
#include "render/lighting/RenderLightingRig.h"

#include <qcoro/qcorotask.h>

namespace {

using EntityPointer = std::shared_ptr<Scene3DEntity>;

// A device with this asset name is built from its overlay configuration instead of being loaded,
// so a change in that configuration can force a rebuild.
const QString genericAssetName = QStringLiteral("Generic");

// Only the values that shape the generic device's body; the rest does not rebuild it.
bool sameGenericGeometry(const VXModelTransforms::OverlayPlaneConfig &a, const VXModelTransforms::OverlayPlaneConfig &b)
{
    return a.size == b.size && a.positionOffset == b.positionOffset && a.zOffset == b.zOffset
        && a.bezelSize == b.bezelSize;
}

std::optional<QString> finishID(const std::optional<VXDeviceFinishCatalog::Finish> &finish)
{
    // Finishes are compared by ID alone. No finish gives nullopt, and two of those compare equal.
    return finish ? std::optional(finish->id) : std::nullopt;
}

std::optional<QString> recordedFinish(const RegisteredBoard &board, const QUuid &id)
{
    // A device without a record reads the same as one recorded without a finish.
    const auto it = board.lastFinishForModel.constFind(id);
    return it == board.lastFinishForModel.cend() ? std::nullopt : std::optional(*it);
}

// Whether the device and its entity are still those this iteration began with.
bool isSameIteration(const RegisteredBoard &board, const VXModelInstance &model,
    const BoardSceneDeviceCapture &captured, const EntityPointer &entity)
{
    // The entity is compared by pointer, so a replacement counts as a change even when it was
    // built from the same asset and finish. Style and screen image are not compared here.
    return model.assetName() == captured.assetName && finishID(model.selectedFinish()) == finishID(captured.finish)
        && board.entityForModel.value(model.id()) == entity;
}

// The operations of the neighbouring engine parts, as the pass waits for them: each
// answers through a callback, at once or later on the main thread.

// Why a device cannot be had is not shown: the red box says enough.
EntityPointer loadDeviceEntity(RenderEngineCore &engine, const QString &assetName, const std::optional<QUrl> &customURL)
{
    // Any result other than an entity becomes null, which acquireDeviceEntity answers with the
    // placeholder.
    const auto result = engine.loadDeviceModel(assetName, customURL);
    const auto *entity = std::get_if<EntityPointer>(&result);
    return entity ? *entity : nullptr;
}

// A finish that cannot be loaded leaves the asset's own look; no message.
std::optional<VXDeviceFinishRenderer::Textures> loadFinishTextures(
    LightingAndMaterials &look, const VXDeviceFinishCatalog::Finish &finish, const QString &roughnessName)
{
    // Two cases end in nullopt: the result holds no textures alternative, or it holds one that is
    // empty.
    const auto result = look.deviceFinishRenderer().textures(finish, roughnessName);
    const auto *textures = std::get_if<std::optional<VXDeviceFinishRenderer::Textures>>(&result);
    return textures ? *textures : std::nullopt;
}

// The finish's pictures are read off the main thread; applying them then reads nothing.
BoardSceneReply<bool> readFinishTextures(LightingAndMaterials &look, const VXDeviceFinishCatalog::Finish &finish,
    const QString &roughnessName, std::weak_ptr<const void> engineAlive)
{
    // The reply is true whatever became of the reading; a failure shows only when
    // loadFinishTextures asks for the textures.
    return BoardSceneReply<bool>(
        [&look, finish, roughnessName](
            auto reply) { look.deviceFinishRenderer().prefetch(finish, roughnessName, [reply] { reply(true); }); },
        std::move(engineAlive));
}

// The callouts' pictures not yet in the device's callout state, read off the main
// thread and stored there, so that building the callouts reads nothing. One that cannot
// be read is left out, and building the callouts finds it still missing.
BoardSceneReply<bool> readCalloutTextures(
    const std::shared_ptr<RegisteredBoard> &board, const VXModelInstance &model, std::weak_ptr<const void> engineAlive)
{
    // The list of wanted pictures is complete before the reply is made and is copied into it, so
    // neither this iterator nor the model reference is used after the function returns.
    const auto state = board->calloutStateForModel.constFind(model.id());
    QList<std::pair<QUuid, QUrl>> wanted;
    for (const VXCallout &callout : model.callouts()) {
        if (!callout.imageURL)
            continue;
        // A texture counts as cached only together with the URL it came from, so a callout given
        // another picture is read again although it already has a texture.
        const bool cached = state != board->calloutStateForModel.cend() && state->textures.contains(callout.id)
            && state->lastURLForTexture.value(callout.id) == *callout.imageURL;
        if (!cached)
            wanted.append({ callout.id, *callout.imageURL });
    }
    using Read = QList<std::shared_ptr<const Scene3DTexture>>;
    const QUuid modelID = model.id();
    return BoardSceneReply<bool>(
        [wanted, modelID, board](auto reply) {
            if (wanted.isEmpty()) {
                reply(true);
                return;
            }
            // The first function works on its own copy of the list and leaves the board alone; the
            // second one stores the result. A picture that fails adds a null entry, which keeps
            // both lists aligned by index.
            decodeInBackground<Read>(
                [wanted] {
                    Read textures;
                    for (const auto &[id, url] : wanted)
                        textures.append(VXCalloutRenderer::loadTexture(url));
                    return textures;
                },
                [wanted, modelID, board, reply](Read textures) {
                    // Looked up again by ID, because the map may have changed during the read. A
                    // device without callout state gets an empty one here.
                    auto &state = board->calloutStateForModel[modelID];
                    for (qsizetype i = 0; i < wanted.size(); ++i) {
                        // A failed read leaves the callout's earlier texture and URL as they were,
                        // so the new URL is not marked as loaded.
                        if (!textures.at(i))
                            continue;
                        state.textures.insert(wanted.at(i).first, textures.at(i));
                        state.lastURLForTexture.insert(wanted.at(i).first, wanted.at(i).second);
                    }
                    reply(true);
                });
        },
        std::move(engineAlive));
}

BoardSceneReply<bool> setFoldableScreenImages(const std::shared_ptr<VXDuoRuntime> &runtime,
    const std::optional<QUrl> &primary, const std::optional<QUrl> &cover, std::weak_ptr<const void> engineAlive)
{
    // The runtime is captured by shared pointer, which keeps it alive until its images are set,
    // even if the board drops it meanwhile.
    return BoardSceneReply<bool>(
        [runtime, primary, cover](auto reply) { runtime->setScreenImages(primary, cover, [reply] { reply(true); }); },
        std::move(engineAlive));
}

// Runs the pass to its end and then `completion`; a pass whose engine went while it
// waited is dropped with its completion. Holds nothing of the engine.
QCoro::Task<void> runUnlessAbandoned(QCoro::Task<void> pass, std::function<void()> completion)
{
    // The task is taken by value, so the pass is owned by this coroutine for as long as it runs.
    try {
        co_await std::move(pass);
    } catch (const BoardSceneAbandoned &) {
        co_return;
    }
    if (completion)
        completion();
}

// The foldable runtime around a freshly loaded model; none when the model lacks what the
// runtime needs or its calibration cannot be read.
std::shared_ptr<VXDuoRuntime> makeFoldableRuntime(const EntityPointer &loaded, const VXDuoRuntime::Source &source)
{
    // The constructor reports an unusable model by throwing. The null returned instead leads to
    // the placeholder.
    try {
        return std::make_shared<VXDuoRuntime>(loaded, source);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Collects the IDs of the overlay plane, the callouts and their borders. deviceRebuild leaves
// these out when it searches for unlit materials, so that what hangs on the device is not taken
// for a changed body.
QSet<std::uint64_t> deviceExclusions(const RegisteredBoard &board, const QUuid &id)
{
    QSet<std::uint64_t> excluded;
    if (const auto overlay = board.overlayForModel.value(id))
        excluded.insert(overlay->id());
    const auto state = board.calloutStateForModel.constFind(id);
    if (state != board.calloutStateForModel.cend()) {
        for (const auto &entity : state->entities)
            excluded.insert(entity->id());
        for (const auto &entity : state->borderEntities)
            excluded.insert(entity->id());
    }
    return excluded;
}

} // namespace

BoardPopulator::BoardPopulator(RenderEngineCore &core, const EngineLifeline &lifeline, BoardDeviceEntities &entities,
    DeviceScreenPlanes &screens, LightingAndMaterials &look)
    : m_core(core)
    , m_lifeline(lifeline)
    , m_entities(entities)
    , m_screens(screens)
    , m_look(look)
{
}

void BoardPopulator::populateBoardScene(const std::shared_ptr<RegisteredBoard> &board, std::function<void()> completion)
{
    GM_ASSERT_MAIN_THREAD();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. A pass that never has to wait has therefore called `completion` before this function
    // returns.
    runUnlessAbandoned(populateBoard(board), std::move(completion));
}

QCoro::Task<void> BoardPopulator::populateBoard(std::shared_ptr<RegisteredBoard> board)
{
    // A model added while the pass waits joins the next pass; one removed meanwhile is
    // still handled by this one.
    const auto models = board->modelInstances;
    QSet<QUuid> seen;
    for (const auto &model : models) {
        // Before anything else, so that a model skipped further on is not pruned.
        seen.insert(model->id());
        // Each device is finished or given up before the next one starts, so the devices of one
        // pass do not interleave.
        co_await populateDevice(board, model);
    }
    // A model removed during the pass is still in `seen`, so its device is pruned by the next
    // pass, not by this one.
    m_entities.pruneDepartedDevices(*board, seen);
    // The offscreen renderer clears every frame to transparent black, so the board's
    // background is never drawn by it and there is no camera background to reset.
    for (const auto &model : board->modelInstances) {
        // This loop goes over the current list, not the copy. A model added meanwhile has no
        // entity yet and is skipped; placeholders are included. It runs last because the pass may
        // have replaced entities.
        if (const auto entity = board->entityForModel.value(model->id()))
            m_look.lightingRig()->addIBLReceivers(*entity);
    }
}

QCoro::Task<void> BoardPopulator::populateDevice(
    std::shared_ptr<RegisteredBoard> board, std::shared_ptr<VXModelInstance> model)
{
    // Taken before the first wait. The later checks compare the live model with these values to
    // notice a change.
    BoardSceneDeviceCapture captured;
    captured.assetName = model->assetName();
    captured.finish = model->selectedFinish();
    captured.configuration = VXDuoConfiguration::forDevice(*model);
    captured.target = DeviceSceneGeometry::targetTransform(*model);

    if (!co_await acquireDeviceEntity(*board, model, captured))
        co_return;
    // Read back from the board because it may be the kept entity, a new one or the placeholder. It
    // is null if the entity was removed during the wait.
    const auto entity = board->entityForModel.value(model->id());
    if (!entity)
        co_return;
    // A rebuilt entity was hung at the pose of the one it replaced; this step brings it to the
    // target.
    m_entities.placeDevice(*board, model->id(), *entity, captured.target);
    if (!co_await applyScreenImages(*board, model, captured, entity))
        co_return;
    // Also entered when the model has no callouts left but state remains, so that the renderer
    // gets to see the empty list.
    if (!model->callouts().empty() || board->calloutStateForModel.contains(model->id())) {
        auto read = readCalloutTextures(board, *model, m_lifeline.token());
        // The entity is compared after the wait has ended; callouts must not be built on one that
        // the board has since replaced.
        if (!co_await read || board->entityForModel.value(model->id()) != entity)
            co_return;
        updateCallouts(*board, *model, entity);
    }
    // Reached only when no step gave up. The early returns skip it, so an unfinished device is not
    // recorded as built from this snapshot.
    BoardDeviceEntities::recordDevice(*board, *model, captured);
}

// Compares the snapshot with the board's records in a fixed order: asset or generic geometry,
// finish, foldable source, then style. The first difference decides. The asset must come first
// because only that result resets the screen: a device with both a new asset and a new finish gets
// rebuildWithScreenReset.
BoardPopulator::DeviceRebuild BoardPopulator::deviceRebuild(
    RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured)
{
    const QUuid id = model.id();
    const auto recordedAsset = board.lastAssetNameForModel.constFind(id);
    // A missing record counts as a change, so a device seen for the first time takes the path with
    // the screen reset.
    bool assetChanged = recordedAsset == board.lastAssetNameForModel.cend() || *recordedAsset != captured.assetName;
    if (captured.assetName == genericAssetName) {
        const auto config = model.effectiveOverlayConfig();
        const auto recorded = board.lastGenericOverlayConfigForModel.constFind(id);
        if (recorded == board.lastGenericOverlayConfigForModel.cend() || !sameGenericGeometry(*recorded, config))
            assetChanged = true;
        // Must follow the comparison, since inserting may invalidate `recorded`. Storing it this
        // early loses nothing if the pass is given up later: the old entity is removed by then,
        // and a device without an entity is built anew anyway.
        board.lastGenericOverlayConfigForModel.insert(id, config);
    }
    if (assetChanged)
        return DeviceRebuild::rebuildWithScreenReset;

    // Gaining a finish, losing it and swapping it all rebuild, because a finish is applied onto
    // the asset's own materials and only a fresh copy has those.
    if (finishID(captured.finish) != recordedFinish(board, id))
        return DeviceRebuild::rebuild;
    const auto runtime = board.duoForModel.value(id);
    const auto runtimeSource = runtime ? std::optional(runtime->source()) : std::nullopt;
    const auto wantedSource = captured.configuration ? std::optional(captured.configuration->source) : std::nullopt;
    // Covers a device that becomes foldable, one that stops being so, and one whose source
    // changes; in the first two cases one side is nullopt.
    if (runtimeSource != wantedSource)
        return DeviceRebuild::rebuild;

    const auto recordedStyle = board.lastStyleForModel.constFind(id);
    const VXDeviceStyle style = model.deviceStyle();
    if (recordedStyle != board.lastStyleForModel.cend() && *recordedStyle == style) {
        if (style != VXDeviceStyle::realistic)
            return DeviceRebuild::keep;
        // Clay or UI-only materials left on a realistic device: only a fresh copy of
        // the asset brings its own materials back.
        const auto entity = board.entityForModel.value(id);
        if (!entity)
            return DeviceRebuild::keep;
        bool found = false;
        LightingAndMaterials::findUnlitMaterial(*entity, found, deviceExclusions(board, id), runtime.get());
        return found ? DeviceRebuild::rebuild : DeviceRebuild::keep;
    }
    // Also taken when no style was recorded. Other styles overwrite materials, so the realistic
    // look needs a fresh copy.
    if (style == VXDeviceStyle::realistic)
        return DeviceRebuild::rebuild;
    // A foldable device changes to another style through its runtime's applyStyle and needs no new
    // entity. The test stands after the realistic case, which rebuilds foldables too.
    if (captured.configuration)
        return DeviceRebuild::keep;
    const bool wasRealistic
        = recordedStyle != board.lastStyleForModel.cend() && *recordedStyle == VXDeviceStyle::realistic;
    // Leaving the realistic style rebuilds; going from clay to UI-only or back keeps the entity,
    // and so does a missing record.
    return wasRealistic ? DeviceRebuild::rebuild : DeviceRebuild::keep;
}

// Leaves an entity in the board for the model: the kept one, a new one or the placeholder. It
// answers false only when model or board changed during a wait, and the fresh entity is then
// dropped without being installed. `captured` is changed here, so it has to live in the awaiting
// caller.
QCoro::Task<bool> BoardPopulator::acquireDeviceEntity(
    RegisteredBoard &board, std::shared_ptr<VXModelInstance> model, BoardSceneDeviceCapture &captured)
{
    const QUuid id = model->id();
    const DeviceRebuild decision = deviceRebuild(board, *model, captured);
    if (decision == DeviceRebuild::rebuildWithScreenReset) {
        // The new entity prepares its screen texture and overlay again.
        if (!model->screenImageURL())
            board.userTextureForModel.remove(id);
        board.lastOverlaySignatureForModel.remove(id);
    }
    if (decision != DeviceRebuild::keep) {
        if (const auto old = board.entityForModel.value(id)) {
            // The pose must be read before the removal; installDeviceEntity hangs the new entity
            // there, so the device does not jump.
            captured.previous = old->transform();
            BoardDeviceEntities::removeDeviceEntity(board, id);
        }
    }
    // Asks for the entity instead of the decision: a device to be kept may have none, for instance
    // after a pass that was given up, and is then built below.
    if (board.entityForModel.contains(id))
        co_return true;

    std::shared_ptr<Scene3DEntity> fresh;
    if (captured.configuration) {
        const auto loaded = loadDeviceEntity(m_core, captured.assetName, captured.configuration->source.assetURL);
        notifyBoardSceneWait(BoardSceneWait::deviceLoad, board, *model);
        // A failed load and a failed runtime both leave `fresh` null and end at the placeholder.
        if (const auto runtime = loaded ? makeFoldableRuntime(loaded, captured.configuration->source) : nullptr) {
            // Kept even when the entity is dropped below; the next pass compares its source.
            board.duoForModel.insert(id, runtime);
            fresh = runtime->root();
        }
    } else if (captured.assetName != genericAssetName) {
        fresh = loadDeviceEntity(m_core, captured.assetName, std::nullopt);
        notifyBoardSceneWait(BoardSceneWait::deviceLoad, board, *model);
    } else {
        // Nothing has waited since deviceRebuild on this path, so this is the same configuration
        // that was compared and stored there.
        fresh = GenericDeviceBuilder::makeGenericDeviceEntity(model->effectiveOverlayConfig());
    }
    if (!fresh) {
        // A failed load still ends in true, so the placeholder is placed, styled and recorded like
        // any other device.
        BoardDeviceEntities::installPlaceholder(board, id, captured.target);
        if (!captured.configuration) {
            co_await m_screens.syncOverlayPlane(model, board.entityForModel.value(id), board);
            notifyBoardSceneWait(BoardSceneWait::overlayPlane, board, *model);
        }
        co_return true;
    }

    // The fresh entity is not in the board yet, so nobody sees the device without its finish while
    // the pictures are read.
    if (captured.finish) {
        if (const auto finishSet = VXDeviceFinishCatalog::finishes(captured.assetName)) {
            auto read
                = readFinishTextures(m_look, *captured.finish, finishSet->roughnessTextureName, m_lifeline.token());
            co_await read;
        }
    }
    if (!applyDeviceFinish(board, *model, captured, fresh))
        co_return false;
    // The model or the board may have moved on while the pass waited.
    if (model->assetName() != captured.assetName || finishID(model->selectedFinish()) != finishID(captured.finish)
        || board.entityForModel.contains(id))
        co_return false;

    BoardDeviceEntities::installDeviceEntity(board, id, captured, fresh);

    // The foldable device shows its screens through its runtime.
    if (!captured.configuration) {
        co_await m_screens.syncOverlayPlane(model, fresh, board);
        notifyBoardSceneWait(BoardSceneWait::overlayPlane, board, *model);
    }
    co_return true;
}

// Answers false only when the model turned to another asset or finish. No finish, no catalogue
// entry or no textures gives true, and the device keeps the asset's own look.
bool BoardPopulator::applyDeviceFinish(RegisteredBoard &board, const VXModelInstance &model,
    const BoardSceneDeviceCapture &captured, const std::shared_ptr<Scene3DEntity> &entity)
{
    if (!captured.finish)
        return true;
    const auto finishSet = VXDeviceFinishCatalog::finishes(captured.assetName);
    if (!finishSet)
        return true;
    const auto textures = loadFinishTextures(m_look, *captured.finish, finishSet->roughnessTextureName);
    notifyBoardSceneWait(BoardSceneWait::finishTextures, board, model);
    if (!textures)
        return true;
    const auto current = model.selectedFinish();
    // Checked before applying, because apply changes the entity's materials in place.
    if (model.assetName() != captured.assetName || !current || current->id != captured.finish->id)
        return false;
    VXDeviceFinishRenderer::apply(*textures, *entity, VXDeviceFinishRenderer::finishSlots(captured.assetName));
    return true;
}

QCoro::Task<bool> BoardPopulator::applyScreenImages(RegisteredBoard &board, std::shared_ptr<VXModelInstance> model,
    const BoardSceneDeviceCapture &captured, std::shared_ptr<Scene3DEntity> entity)
{
    const QUuid id = model->id();
    if (const auto runtime = board.duoForModel.value(id); runtime && captured.configuration) {
        // Copied before the wait, so that a screen image changed meanwhile is noticed afterwards.
        const auto primary = model->screenImageURL();
        co_await setFoldableScreenImages(runtime, primary, captured.configuration->coverImageURL, m_lifeline.token());
        notifyBoardSceneWait(BoardSceneWait::foldableScreens, board, *model);
        // The configuration is derived from the model again and compared with the snapshot. Style
        // and clay colour need no check, since they are read from the model after the wait.
        if (model->assetName() != captured.assetName || model->screenImageURL() != primary
            || VXDuoConfiguration::forDevice(*model) != captured.configuration
            || board.entityForModel.value(id) != entity)
            co_return false;
        runtime->applyHingeAngle(captured.configuration->angle);
        runtime->applyStyle(model->deviceStyle(), model->clayColor(), captured.configuration->showsCutout);
        // A foldable with a runtime ends here. One whose runtime could not be made goes on below
        // with its placeholder, but gets no overlay plane.
        co_return true;
    }

    // A plane given up because the screen image changed while it was being made is
    // made again here, so the device never stays without one.
    if (!captured.configuration && !board.overlayForModel.contains(id)) {
        co_await m_screens.syncOverlayPlane(model, entity, board);
        notifyBoardSceneWait(BoardSceneWait::overlayPlane, board, *model);
        if (!isSameIteration(board, *model, captured, entity))
            co_return false;
    }
    LightingAndMaterials::applyDeviceStyleMaterials(model->deviceStyle(), *entity, model->clayColor(), board, id);
    co_await m_screens.applyScreenTexture(model, board);
    notifyBoardSceneWait(BoardSceneWait::screenTexture, board, *model);
    // The entity may have been replaced while the texture was applied; the cutout is then left to
    // the pass that deals with the new one.
    if (!isSameIteration(board, *model, captured, entity))
        co_return false;
    BoardDeviceEntities::updateDisplayCutoutVisibility(board, *model);
    co_return true;
}

void BoardPopulator::updateCallouts(
    RegisteredBoard &board, const VXModelInstance &model, const std::shared_ptr<Scene3DEntity> &entity)
{
    const QUuid id = model.id();
    const auto runtime = board.duoForModel.value(id);
    // Worked on apart from the board and stored whole afterwards.
    auto state = board.calloutStateForModel.value(id);
    // On a foldable each callout hangs on one anchor, chosen by screen and then by the centre of
    // its source rectangle. A rectangle from 0.2 to 0.6 has its centre at 0.4 and goes left, one
    // from 0.5 to 0.7 goes right, and a centre at exactly 0.5 goes left. A callout across the fold
    // thus follows one half as a whole.
    if (runtime) {
        const auto anchorForCallout = [runtime](const VXCallout &callout) {
            if (callout.screenRole == VXScreenRole::cover)
                return runtime->coverAnchor();
            return callout.sourceRect.center().x() <= 0.5 ? runtime->leftAnchor() : runtime->rightAnchor();
        };
        const auto configForCallout = [](const VXCallout &callout) {
            return callout.screenRole == VXScreenRole::cover ? VXDuoConfiguration::coverScreenPlane()
                                                             : VXDuoConfiguration::innerScreenPlane();
        };
        // The inner screen's plane is the general configuration; the second callback gives
        // callouts on the cover the cover's plane instead.
        board.calloutRenderer->update(
            model, runtime->rig(), VXDuoConfiguration::innerScreenPlane(), anchorForCallout, configForCallout, state);
    } else {
        // No callbacks are passed: the callouts share one screen entity and the model's overlay
        // configuration.
        board.calloutRenderer->update(
            model, DeviceSceneGeometry::screenEntity(entity), model.effectiveOverlayConfig(), {}, {}, state);
    }
    // Replaces the stored state as a whole. The copy was taken after readCalloutTextures had
    // stored its pictures, so they are kept; anything put into the board's entry during the update
    // would be overwritten.
    board.calloutStateForModel.insert(id, std::move(state));
}

void BoardPopulator::notifyBoardSceneWait(
    BoardSceneWait wait, const RegisteredBoard &board, const VXModelInstance &model) const
{
    // The hook is optional. It is called after a step that may wait and ahead of the checks that
    // follow, so a change made inside it is noticed like one made during the wait.
    if (m_boardSceneWaitHook)
        m_boardSceneWaitHook(wait, board, model);
}
