/*
 * Brings a board's 3D scene in line with its model instances, one device after the other, in a
 * coroutine pass. For a device, the pass captures name, finish, foldable configuration and target,
 * decides whether the present entity can stay, loads a new one if not, then places it, paints its
 * screens and updates its callouts. What was built is recorded on the board last, and the next
 * pass compares against those records. Waits let the model change, so captured values are checked
 * again afterwards, and a mismatch ends that device's turn unrecorded. Devices that left the board
 * are pruned at the end.
 */
#include "model/devices/VXDeviceFinishCatalog.h"
#include "render/VXDuoRuntime.h"
#include "model/devices/VXModelInstance.h"
#include "platform/MainThread.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/BoardSceneDeviceCapture.h"
#include "render/BoardSceneReply.h"
#include "render/GenericDeviceBuilder.h"
#include "render/RegisteredBoard.h"
#include "render/RenderEngineCore.h"
#include "render/RenderLightingRig.h"
#include "render/VXCalloutRenderer.h"
#include "render/VXDeviceFinishRenderer.h"

#include <cmath>
#include <qcoro/qcorotask.h>

namespace {

using EntityPointer = std::shared_ptr<Scene3DEntity>;

const QString genericAssetName = QStringLiteral("Generic");

// Only the values that shape the generic device's body; the rest does not rebuild it.
bool sameGenericGeometry(const VXModelTransforms::OverlayPlaneConfig &a, const VXModelTransforms::OverlayPlaneConfig &b)
{
    return a.size == b.size && a.positionOffset == b.positionOffset && a.zOffset == b.zOffset
        && a.bezelSize == b.bezelSize;
}

// Reduces a finish to its id, so that no finish and a chosen one can be compared directly.
std::optional<QString> finishID(const std::optional<VXDeviceFinishCatalog::Finish> &finish)
{
    return finish ? std::optional(finish->id) : std::nullopt;
}

// A missing entry means the device was built without a finish, because recordDevice removes the
// entry in that case. The result therefore compares directly with finishID.
std::optional<QString> recordedFinish(const RegisteredBoard &board, const QUuid &id)
{
    const auto it = board.lastFinishForModel.constFind(id);
    return it == board.lastFinishForModel.cend() ? std::nullopt : std::optional(*it);
}

float distance(Float3 a, Float3 b)
{
    const Float3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Over all four components: a quaternion and its negation count as far apart.
float distance(const Quatf &a, const Quatf &b)
{
    // For the identity (0, 0, 0, 1) and its negation (0, 0, 0, -1) this gives 2, far above the
    // limit in isClose, although both describe the same rotation. The cost is one more placement,
    // not a wrong one.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

// Decides whether placeDevice may leave a device alone. The limits absorb rounding from transforms
// that were computed again from unchanged values.
bool isClose(const Scene3DTransform &a, const Scene3DTransform &b)
{
    return distance(a.translation, b.translation) < 0.0001f && distance(a.rotation, b.rotation) < 0.001f
        && distance(a.scale, b.scale) < 0.0001f;
}

// Whether the device and its entity are still those this iteration began with.
bool isSameIteration(const RegisteredBoard &board, const VXModelInstance &model,
    const BoardSceneDeviceCapture &captured, const EntityPointer &entity)
{
    // The entity is compared by pointer, which also catches a device that was rebuilt with the
    // same asset and finish during a wait.
    return model.assetName() == captured.assetName && finishID(model.selectedFinish()) == finishID(captured.finish)
        && board.entityForModel.value(model.id()) == entity;
}

// The operations of the neighbouring engine parts, as the pass waits for them: each
// answers through a callback, at once or later on the main thread.

// Why a device cannot be had is not shown: the red box says enough.
EntityPointer loadDeviceEntity(RenderEngineCore &engine, const QString &assetName, const std::optional<QUrl> &customURL)
{
    const auto result = engine.loadDeviceModel(assetName, customURL);
    const auto *entity = std::get_if<EntityPointer>(&result);
    return entity ? *entity : nullptr;
}

// A finish that cannot be loaded leaves the asset's own look; no message.
std::optional<VXDeviceFinishRenderer::Textures> loadFinishTextures(
    RenderEngineCore &engine, const VXDeviceFinishCatalog::Finish &finish, const QString &roughnessName)
{
    const auto result = engine.deviceFinishRenderer().textures(finish, roughnessName);
    const auto *textures = std::get_if<std::optional<VXDeviceFinishRenderer::Textures>>(&result);
    return textures ? *textures : std::nullopt;
}

BoardSceneReply<bool> setFoldableScreenImages(
    const std::shared_ptr<VXDuoRuntime> &runtime, const std::optional<QUrl> &primary, const std::optional<QUrl> &cover)
{
    // The runtime's callback carries no result, so true merely says that it has answered, not that
    // the images could be read. The captured pointer keeps the runtime alive for as long as the
    // reply holds this function.
    return BoardSceneReply<bool>(
        [runtime, primary, cover](auto reply) { runtime->setScreenImages(primary, cover, [reply] { reply(true); }); });
}

// The foldable runtime around a freshly loaded model; none when the model lacks what the
// runtime needs or its calibration cannot be read.
std::shared_ptr<VXDuoRuntime> makeFoldableRuntime(const EntityPointer &loaded, const VXDuoRuntime::Source &source)
{
    try {
        return std::make_shared<VXDuoRuntime>(loaded, source);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Ids that the search for unlit materials must pass over. The overlay plane is unlit itself, so
// without this set a realistic device would look altered in every pass and be rebuilt every time.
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

// Does nothing for a device without callout state, so callers need not check first.
void removeCalloutEntities(RegisteredBoard &board, const QUuid &id)
{
    const auto state = board.calloutStateForModel.find(id);
    if (state == board.calloutStateForModel.end())
        return;
    // The state leaves the map before its entities are removed, so the board no longer lists
    // callouts that are being taken down.
    auto removed = std::move(*state);
    board.calloutStateForModel.erase(state);
    removed.removeAllEntities();
}

} // namespace

// Starts a pass and calls the completion, if there is one, once the whole pass is through. As
// devices may suspend, that can be after this function has returned.
void RenderEngineCore::populateBoardScene(
    const std::shared_ptr<RegisteredBoard> &board, std::function<void()> completion)
{
    GM_ASSERT_MAIN_THREAD();
    populateBoard(board).then([completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

// Takes the board pointer by value: the coroutine frame then owns a share, which keeps valid the
// plain references to the board handed on to the steps below during their waits.
QCoro::Task<void> RenderEngineCore::populateBoard(std::shared_ptr<RegisteredBoard> board)
{
    // A model added while the pass waits joins the next pass; one removed meanwhile is
    // still handled by this one.
    const auto models = board->modelInstances;
    QSet<QUuid> seen;
    for (const auto &model : models) {
        // Before anything else, so that a model skipped further on is not pruned.
        seen.insert(model->id());
        co_await populateDevice(board, model);
    }
    // Runs after the last wait, against the ids of the copied list. A model removed from the board
    // during the pass is still in that set, so its entity goes in the next pass.
    pruneDepartedDevices(*board, seen);
    // The offscreen renderer clears every frame to transparent black, so the board's
    // background is never drawn by it and there is no camera background to reset.
    for (const auto &model : board->modelInstances) {
        // This loop reads the live list, where a model added during the pass may not have an
        // entity yet.
        if (const auto entity = board->entityForModel.value(model->id()))
            lightingRig()->addIBLReceivers(*entity);
    }
}

// Takes one device through acquire, place, paint, callouts and record. An early return leaves the
// records of the last finished turn in place, so the next pass still sees the difference and tries
// again.
QCoro::Task<void> RenderEngineCore::populateDevice(
    std::shared_ptr<RegisteredBoard> board, std::shared_ptr<VXModelInstance> model)
{
    // A snapshot of what this turn works towards. The later steps compare the live model with it
    // after their waits.
    BoardSceneDeviceCapture captured;
    captured.assetName = model->assetName();
    captured.finish = model->selectedFinish();
    captured.configuration = VXDuoConfiguration::forDevice(*model);
    captured.target = targetTransform(*model);

    if (!co_await acquireDeviceEntity(*board, model, captured))
        co_return;
    // Read again from the board, because the entity may have been replaced or removed while the
    // overlay plane was being made.
    const auto entity = board->entityForModel.value(model->id());
    if (!entity)
        co_return;
    placeDevice(*board, model->id(), *entity, captured.target);
    if (!co_await applyScreenImages(*board, model, captured, entity))
        co_return;
    // Stored state alone is enough to run the update: when the last callout was deleted, the
    // renderer must still see the empty list to bring its entities up to date.
    if (!model->callouts().empty() || board->calloutStateForModel.contains(model->id()))
        updateCallouts(*board, *model, entity);
    recordDevice(*board, *model, captured);
}

// Compares the captured values with the records of the last finished turn, from the most drastic
// change to the mildest: asset or generic body, finish, foldable source, then style. The first
// difference that needs a new entity decides. For the generic device it also writes the overlay
// configuration, so it is not a pure query: a second call in the same pass would no longer see a
// changed body.
RenderEngineCore::DeviceRebuild RenderEngineCore::deviceRebuild(
    RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured)
{
    const QUuid id = model.id();
    const auto recordedAsset = board.lastAssetNameForModel.constFind(id);
    // No record counts as a change, which covers a device that is new to the board.
    bool assetChanged = recordedAsset == board.lastAssetNameForModel.cend() || *recordedAsset != captured.assetName;
    if (captured.assetName == genericAssetName) {
        const auto config = model.effectiveOverlayConfig();
        const auto recorded = board.lastGenericOverlayConfigForModel.constFind(id);
        if (recorded == board.lastGenericOverlayConfigForModel.cend() || !sameGenericGeometry(*recorded, config))
            assetChanged = true;
        // Stored here and not in recordDevice, since the comparison above needs the former value
        // first.
        board.lastGenericOverlayConfigForModel.insert(id, config);
    }
    if (assetChanged)
        return DeviceRebuild::rebuildWithScreenReset;

    // Two absent finishes are equal. Going from a finish to none is a difference and needs a fresh
    // copy, as applying no finish would leave the old textures on the entity.
    if (finishID(captured.finish) != recordedFinish(board, id))
        return DeviceRebuild::rebuild;
    const auto runtime = board.duoForModel.value(id);
    const auto runtimeSource = runtime ? std::optional(runtime->source()) : std::nullopt;
    const auto wantedSource = captured.configuration ? std::optional(captured.configuration->source) : std::nullopt;
    // Differs when a device becomes foldable, stops being so, or uses another source. It also
    // differs when no runtime could be made last time, so a foldable that failed is tried again in
    // the next pass.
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
        // The runtime is passed along so that its own unlit screen slots do not count as
        // leftovers; it is null for an ordinary device.
        findUnlitMaterial(*entity, found, deviceExclusions(board, id), runtime.get());
        return found ? DeviceRebuild::rebuild : DeviceRebuild::keep;
    }
    if (style == VXDeviceStyle::realistic)
        return DeviceRebuild::rebuild;
    // A foldable takes its new look from applyStyle on the runtime, so leaving realistic needs no
    // new copy here. The way back to realistic was already settled above.
    if (captured.configuration)
        return DeviceRebuild::keep;
    // Example for an ordinary device: realistic to clay rebuilds, while clay to UI only keeps the
    // entity and just swaps materials.
    const bool wasRealistic
        = recordedStyle != board.lastStyleForModel.cend() && *recordedStyle == VXDeviceStyle::realistic;
    return wasRealistic ? DeviceRebuild::rebuild : DeviceRebuild::keep;
}

// Takes down the entity and what hangs on it, but leaves the records and the cached screenshot,
// since a successor for the same model follows. pruneDepartedDevices clears those records as well.
void RenderEngineCore::removeDeviceEntity(RegisteredBoard &board, const QUuid &id)
{
    if (const auto entity = board.entityForModel.take(id))
        entity->removeFromParent();
    board.duoForModel.remove(id);
    board.displayCutoutForModel.remove(id);
    removeCalloutEntities(board, id);
    if (const auto overlay = board.overlayForModel.take(id))
        overlay->removeFromParent();
}

// Leaves the board with an entity for the model, either kept, new or a red placeholder, and
// returns true. False means that the selection or the board changed meanwhile; the fresh entity is
// then dropped and the caller must stop without recording.
QCoro::Task<bool> RenderEngineCore::acquireDeviceEntity(
    RegisteredBoard &board, std::shared_ptr<VXModelInstance> model, BoardSceneDeviceCapture &captured)
{
    const QUuid id = model->id();
    const DeviceRebuild decision = deviceRebuild(board, *model, captured);
    // A texture cached while no screenshot is set is the placeholder picture of the former asset,
    // so it must go. A user's own screenshot stays cached, as it does not depend on the device.
    if (decision == DeviceRebuild::rebuildWithScreenReset) {
        // The new entity prepares its screen texture and overlay again.
        if (!model->screenImageURL())
            board.userTextureForModel.remove(id);
        // Without a stored signature applyScreenTexture cannot take its shortcut, so the new plane
        // is painted in any case.
        board.lastOverlaySignatureForModel.remove(id);
    }
    if (decision != DeviceRebuild::keep) {
        if (const auto old = board.entityForModel.value(id)) {
            // Read before the removal, so that the successor can start from this spot.
            captured.previous = old->transform();
            removeDeviceEntity(board, id);
        }
    }
    // Asked of the map and not of the decision: after a turn that ended early, the decision can be
    // to keep while no entity is there, and then one is loaded after all.
    if (board.entityForModel.contains(id))
        co_return true;

    std::shared_ptr<Scene3DEntity> fresh;
    if (captured.configuration) {
        const auto loaded = loadDeviceEntity(*this, captured.assetName, captured.configuration->source.assetURL);
        notifyBoardSceneWait(BoardSceneWait::deviceLoad, board, *model);
        if (const auto runtime = loaded ? makeFoldableRuntime(loaded, captured.configuration->source) : nullptr) {
            // Kept even when the entity is dropped below; the next pass compares its source.
            board.duoForModel.insert(id, runtime);
            fresh = runtime->root();
        }
    } else if (captured.assetName != genericAssetName) {
        fresh = loadDeviceEntity(*this, captured.assetName, std::nullopt);
        notifyBoardSceneWait(BoardSceneWait::deviceLoad, board, *model);
    } else {
        fresh = GenericDeviceBuilder::makeGenericDeviceEntity(model->effectiveOverlayConfig());
    }
    // The placeholder counts as the device for the rest of the turn, hence the true below. It has
    // no child named like a screen, so the overlay plane is attached to the box itself.
    if (!fresh) {
        installPlaceholder(board, id, captured.target);
        if (!captured.configuration) {
            co_await syncOverlayPlane(model, board.entityForModel.value(id), board);
            notifyBoardSceneWait(BoardSceneWait::overlayPlane, board, *model);
        }
        co_return true;
    }

    // The finish goes on before the entity joins the scene, so the device does not show up first
    // in the asset's own look.
    if (!applyDeviceFinish(board, *model, captured, fresh))
        co_return false;
    // The model or the board may have moved on while the pass waited.
    if (model->assetName() != captured.assetName || finishID(model->selectedFinish()) != finishID(captured.finish)
        || board.entityForModel.contains(id))
        co_return false;

    installDeviceEntity(board, id, captured, fresh);

    // The foldable device shows its screens through its runtime.
    if (!captured.configuration) {
        co_await syncOverlayPlane(model, fresh, board);
        notifyBoardSceneWait(BoardSceneWait::overlayPlane, board, *model);
    }
    co_return true;
}

// Adds the entity to the scene and the maps. Recording the target here lets placeDevice judge by
// the entity's transform: a first device already stands at the target and counts as settled, while
// a replacement that starts elsewhere does not and is moved.
void RenderEngineCore::installDeviceEntity(RegisteredBoard &board, const QUuid &id,
    const BoardSceneDeviceCapture &captured, const std::shared_ptr<Scene3DEntity> &entity)
{
    // A replacement starts where its predecessor stood, so that placement can glide or jump.
    entity->setTransform(captured.previous.value_or(captured.target));
    board.renderRoot->addChild(entity);
    board.entityForModel.insert(id, entity);
    registerDisplayCutout(board, id, captured.assetName, *entity);
    board.lastTargetForModel.insert(id, captured.target);
}

std::shared_ptr<Scene3DEntity> RenderEngineCore::makePlaceholderEntity()
{
    PhysicallyBasedMaterial material;
    // The system red.
    material.baseColor = Color::rgba(1.0, 59.0 / 255.0, 48.0 / 255.0);
    // Both sides of the faces are drawn, so the box shows from any angle.
    material.faceCulling = Scene3DFaceCulling::none;
    auto entity = Scene3DEntity::make();
    entity->model
        = ModelComponent { Mesh3D::makeBox({ placeholderEdge, placeholderEdge, placeholderEdge }), { material }, {} };
    return entity;
}

// Unlike a loaded device, the box stands at the target at once, even when it replaces an entity
// that stood elsewhere. placeDevice then finds it settled and does not move it.
void RenderEngineCore::installPlaceholder(RegisteredBoard &board, const QUuid &id, const Scene3DTransform &target)
{
    const auto placeholder = makePlaceholderEntity();
    placeholder->setTransform(target);
    board.renderRoot->addChild(placeholder);
    board.entityForModel.insert(id, placeholder);
    board.lastTargetForModel.insert(id, target);
}

// Writes what deviceRebuild compares in the next pass. It must come last in a turn: recording
// earlier would make an abandoned turn look finished.
void RenderEngineCore::recordDevice(
    RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured)
{
    const QUuid id = model.id();
    board.lastAssetNameForModel.insert(id, captured.assetName);
    board.lastStyleForModel.insert(id, model.deviceStyle());
    // An old entry must not survive a change to no finish, or the next pass would see a difference
    // and rebuild the device again.
    if (captured.finish)
        board.lastFinishForModel.insert(id, captured.finish->id);
    else
        board.lastFinishForModel.remove(id);
}

void RenderEngineCore::pruneDepartedDevices(RegisteredBoard &board, const QSet<QUuid> &seen)
{
    // A copy of the keys, because the loop removes entries from the same map.
    const auto ids = board.entityForModel.keys();
    for (const QUuid &id : ids) {
        if (seen.contains(id))
            continue;
        if (const auto entity = board.entityForModel.take(id))
            entity->removeFromParent();
        board.duoForModel.remove(id);
        board.displayCutoutForModel.remove(id);
        board.lastTargetForModel.remove(id);
        board.lastAssetNameForModel.remove(id);
        if (const auto overlay = board.overlayForModel.take(id))
            overlay->removeFromParent();
        board.lastStyleForModel.remove(id);
        board.lastFinishForModel.remove(id);
        board.lastGenericOverlayConfigForModel.remove(id);
        board.userTextureForModel.remove(id);
        board.lastOverlaySignatureForModel.remove(id);
        removeCalloutEntities(board, id);
        // Keeps the board rendering while the device vanishes.
        board.animatingUntil = mediaTime() + 0.15;
    }
}

// Returns false solely when asset or finish changed while the textures were fetched. A finish
// without a catalog entry or without textures counts as done, and the asset keeps its own look.
bool RenderEngineCore::applyDeviceFinish(RegisteredBoard &board, const VXModelInstance &model,
    const BoardSceneDeviceCapture &captured, const std::shared_ptr<Scene3DEntity> &entity)
{
    if (!captured.finish)
        return true;
    const auto finishSet = VXDeviceFinishCatalog::finishes(captured.assetName);
    if (!finishSet)
        return true;
    const auto textures = loadFinishTextures(*this, *captured.finish, finishSet->roughnessTextureName);
    notifyBoardSceneWait(BoardSceneWait::finishTextures, board, model);
    if (!textures)
        return true;
    // The live selection is read after the textures have arrived, so an outdated finish is not
    // applied to the entity.
    const auto current = model.selectedFinish();
    if (model.assetName() != captured.assetName || !current || current->id != captured.finish->id)
        return false;
    VXDeviceFinishRenderer::apply(*textures, *entity, VXDeviceFinishRenderer::finishSlots(captured.assetName));
    return true;
}

// Remembers the part that shows the cutout, if the asset names one and the loaded entity contains
// it. Otherwise nothing is stored and updateDisplayCutoutVisibility has nothing to do.
void RenderEngineCore::registerDisplayCutout(
    RegisteredBoard &board, const QUuid &id, const QString &assetName, const Scene3DEntity &entity)
{
    const auto name = VXModelTransforms::displayCutoutAssetName(assetName);
    if (!name)
        return;
    if (const auto cutout = entity.findEntity(*name))
        board.displayCutoutForModel.insert(id, cutout);
}

void RenderEngineCore::updateDisplayCutoutVisibility(RegisteredBoard &board, const VXModelInstance &model)
{
    const auto cutout = board.displayCutoutForModel.value(model.id());
    if (!cutout)
        return;
    // An unset preference counts as shown. UI only overrides it: unset or true with that style
    // still hides the cutout.
    cutout->setEnabled(model.showsDisplayCutout().value_or(true) && model.deviceStyle() != VXDeviceStyle::uiOnly);
}

// Moves a device to its target by a glide or a jump. It glides while a preset change is animating
// and this board is the one last rendered visibly; in other cases it jumps.
void RenderEngineCore::placeDevice(
    RegisteredBoard &board, const QUuid &id, Scene3DEntity &entity, const Scene3DTransform &target)
{
    const auto last = board.lastTargetForModel.constFind(id);
    // Both tests are needed: the entity must stand at the target, and that target must be the one
    // recorded last. If just one holds, the device is placed again and the record renewed.
    const bool settled
        = isClose(entity.transform(), target) && last != board.lastTargetForModel.cend() && isClose(*last, target);
    if (settled)
        return;
    const double now = mediaTime();
    if (board.isPresetAnimating && lastVisibleRenderRootID == board.artboardID) {
        // One glide per device and preset change; later passes only record the target.
        if (!board.presetAnimationIssuedModelIDs.contains(id)) {
            entity.animateTransform(target, nullptr, presetAnimationDuration);
            board.animatingUntil = now + presetAnimationDuration;
            board.presetAnimationIssuedModelIDs.insert(id);
        }
    } else {
        entity.setTransform(target);
        // A jump needs no frames beyond the present moment, whereas a glide keeps the board
        // rendering for its whole duration.
        board.animatingUntil = now;
    }
    board.lastTargetForModel.insert(id, target);
}

// Paints the screens in one of two ways: a foldable hands its images, hinge angle and style to its
// runtime, an ordinary device uses the overlay plane. False means that something changed during a
// wait, so the caller must not record this turn.
QCoro::Task<bool> RenderEngineCore::applyScreenImages(RegisteredBoard &board, std::shared_ptr<VXModelInstance> model,
    const BoardSceneDeviceCapture &captured, std::shared_ptr<Scene3DEntity> entity)
{
    const QUuid id = model->id();
    // A foldable whose runtime could not be made takes the ordinary path with its placeholder box.
    // It gets no overlay plane there, so applyScreenTexture returns at once.
    if (const auto runtime = board.duoForModel.value(id); runtime && captured.configuration) {
        const auto primary = model->screenImageURL();
        co_await setFoldableScreenImages(runtime, primary, captured.configuration->coverImageURL);
        notifyBoardSceneWait(BoardSceneWait::foldableScreens, board, *model);
        // The images were requested for the captured values. If screenshot, configuration or
        // entity is another by now, hinge and style are left to a later pass.
        if (model->assetName() != captured.assetName || model->screenImageURL() != primary
            || VXDuoConfiguration::forDevice(*model) != captured.configuration
            || board.entityForModel.value(id) != entity)
            co_return false;
        runtime->applyHingeAngle(captured.configuration->angle);
        runtime->applyStyle(model->deviceStyle(), model->clayColor(), captured.configuration->showsCutout);
        co_return true;
    }

    // A plane given up because the screen image changed while it was being made is
    // made again here, so the device never stays without one.
    if (!captured.configuration && !board.overlayForModel.contains(id)) {
        co_await syncOverlayPlane(model, entity, board);
        notifyBoardSceneWait(BoardSceneWait::overlayPlane, board, *model);
        if (!isSameIteration(board, *model, captured, entity))
            co_return false;
    }
    // The style comes before the screen texture: if the plane's material is no longer unlit
    // afterwards, applyScreenTexture notices and paints it again.
    applyDeviceStyleMaterials(model->deviceStyle(), *entity, model->clayColor(), board, id);
    co_await applyScreenTexture(model, board);
    notifyBoardSceneWait(BoardSceneWait::screenTexture, board, *model);
    if (!isSameIteration(board, *model, captured, entity))
        co_return false;
    updateDisplayCutoutVisibility(board, *model);
    co_return true;
}

// Hands the callouts to the renderer together with the entities they hang on. A foldable offers
// several anchors and two screen planes, an ordinary device just its screen entity and one overlay
// configuration.
void RenderEngineCore::updateCallouts(
    RegisteredBoard &board, const VXModelInstance &model, const std::shared_ptr<Scene3DEntity> &entity)
{
    const QUuid id = model.id();
    const auto runtime = board.duoForModel.value(id);
    // Worked on apart from the board and stored whole afterwards.
    auto state = board.calloutStateForModel.value(id);
    if (runtime) {
        const auto anchorForCallout = [runtime](const VXCallout &callout) {
            if (callout.screenRole == VXScreenRole::cover)
                return runtime->coverAnchor();
            // The centre of the source rectangle picks the half of the inner screen: 0.3 and
            // exactly 0.5 go left, 0.7 goes right.
            return callout.sourceRect.center().x() <= 0.5 ? runtime->leftAnchor() : runtime->rightAnchor();
        };
        const auto configForCallout = [](const VXCallout &callout) {
            return callout.screenRole == VXScreenRole::cover ? VXDuoConfiguration::coverScreenPlane()
                                                             : VXDuoConfiguration::innerScreenPlane();
        };
        board.calloutRenderer->update(
            model, runtime->rig(), VXDuoConfiguration::innerScreenPlane(), anchorForCallout, configForCallout, state);
    } else {
        // The two empty functions tell the renderer that no callout has an anchor or plane of its
        // own.
        board.calloutRenderer->update(model, screenEntity(entity), model.effectiveOverlayConfig(), {}, {}, state);
    }
    board.calloutStateForModel.insert(id, std::move(state));
}

// Reports the end of a wait to the hook, if one is set. Where a check of the captured values
// follows, the call stands before it, so changes made by the hook are noticed like those made
// during the wait.
void RenderEngineCore::notifyBoardSceneWait(
    BoardSceneWait wait, const RegisteredBoard &board, const VXModelInstance &model) const
{
    if (m_boardSceneWaitHook)
        m_boardSceneWaitHook(wait, board, model);
}
