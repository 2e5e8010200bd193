/*
 * Keeps the 3D entities of a board's devices in step with its models: it adds, moves and removes
 * them under the board's render root. The state lives in the board's maps, keyed by model id, so
 * these methods share it through the RegisteredBoard they are given. Installing an entity records
 * its target, placing compares against that record and then moves or glides the entity, and
 * pruning drops what belongs to models no longer seen.
 */
#include "render/core/BoardDeviceEntities.h"

#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "platform/scene3d/Mesh3D.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/BoardSceneDeviceCapture.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/RenderEngineCore.h"

#include <cmath>

namespace {

float distance(Float3 a, Float3 b)
{
    const Float3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Over all four components: a quaternion and its negation count as far apart.
float distance(const Quatf &a, const Quatf &b)
{
    // The identity (0, 0, 0, 1) and its negation (0, 0, 0, -1) are 2 apart here although they turn
    // a device the same way, so isClose reports a difference.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

// All three parts must be within their limits; rotation has a limit ten times looser than
// translation and scale.
bool isClose(const Scene3DTransform &a, const Scene3DTransform &b)
{
    return distance(a.translation, b.translation) < 0.0001f && distance(a.rotation, b.rotation) < 0.001f
        && distance(a.scale, b.scale) < 0.0001f;
}

void removeCalloutEntities(RegisteredBoard &board, const QUuid &id)
{
    const auto state = board.calloutStateForModel.find(id);
    if (state == board.calloutStateForModel.end())
        return;
    // Moved out before the erase, which destroys the map's entry and invalidates the iterator.
    auto removed = std::move(*state);
    board.calloutStateForModel.erase(state);
    removed.removeAllEntities();
}

} // namespace

BoardDeviceEntities::BoardDeviceEntities(RenderEngineCore &core)
    : m_core(core)
{
}

// Inserting overwrites the map entry but does not detach an entity already there, so a predecessor
// has to go through removeDeviceEntity first.
void BoardDeviceEntities::installDeviceEntity(RegisteredBoard &board, const QUuid &id,
    const BoardSceneDeviceCapture &captured, const std::shared_ptr<Scene3DEntity> &entity)
{
    // A replacement starts where its predecessor stood, so that placement can glide or jump.
    entity->setTransform(captured.previous.value_or(captured.target));
    board.renderRoot->addChild(entity);
    board.entityForModel.insert(id, entity);
    registerDisplayCutout(board, id, captured.assetName, *entity);
    board.lastTargetForModel.insert(id, captured.target);
}

std::shared_ptr<Scene3DEntity> BoardDeviceEntities::makePlaceholderEntity()
{
    PhysicallyBasedMaterial material;
    // The system red.
    material.baseColor = Color::rgba(1.0, 59.0 / 255.0, 48.0 / 255.0);
    material.faceCulling = Scene3DFaceCulling::none;
    auto entity = Scene3DEntity::make();
    entity->model
        = ModelComponent { Mesh3D::makeBox({ placeholderEdge, placeholderEdge, placeholderEdge }), { material }, {} };
    return entity;
}

// Stands at its target at once, with no glide from an earlier place, and records no asset name,
// style or finish.
void BoardDeviceEntities::installPlaceholder(RegisteredBoard &board, const QUuid &id, const Scene3DTransform &target)
{
    const auto placeholder = makePlaceholderEntity();
    placeholder->setTransform(target);
    board.renderRoot->addChild(placeholder);
    board.entityForModel.insert(id, placeholder);
    board.lastTargetForModel.insert(id, target);
}

// Leaves the last target, asset name, style and finish in place, unlike pruneDepartedDevices,
// which clears them too.
void BoardDeviceEntities::removeDeviceEntity(RegisteredBoard &board, const QUuid &id)
{
    if (const auto entity = board.entityForModel.take(id))
        entity->removeFromParent();
    board.duoForModel.remove(id);
    board.displayCutoutForModel.remove(id);
    removeCalloutEntities(board, id);
    if (const auto overlay = board.overlayForModel.take(id))
        overlay->removeFromParent();
}

// If the asset has no cutout name or the entity lacks that part, the map is left as it was; an
// older entry is not cleared here.
void BoardDeviceEntities::registerDisplayCutout(
    RegisteredBoard &board, const QUuid &id, const QString &assetName, const Scene3DEntity &entity)
{
    const auto name = VXModelTransforms::displayCutoutAssetName(assetName);
    if (!name)
        return;
    if (const auto cutout = entity.findEntity(*name))
        board.displayCutoutForModel.insert(id, cutout);
}

void BoardDeviceEntities::updateDisplayCutoutVisibility(RegisteredBoard &board, const VXModelInstance &model)
{
    const auto cutout = board.displayCutoutForModel.value(model.id());
    if (!cutout)
        return;
    // An unset choice counts as shown, but the uiOnly style hides the cutout whatever the choice.
    cutout->setEnabled(model.showsDisplayCutout().value_or(true) && model.deviceStyle() != VXDeviceStyle::uiOnly);
}

void BoardDeviceEntities::recordDevice(
    RegisteredBoard &board, const VXModelInstance &model, const BoardSceneDeviceCapture &captured)
{
    const QUuid id = model.id();
    board.lastAssetNameForModel.insert(id, captured.assetName);
    board.lastStyleForModel.insert(id, model.deviceStyle());
    if (captured.finish)
        board.lastFinishForModel.insert(id, captured.finish->id);
    else
        board.lastFinishForModel.remove(id);
}

void BoardDeviceEntities::placeDevice(
    RegisteredBoard &board, const QUuid &id, Scene3DEntity &entity, const Scene3DTransform &target)
{
    const auto last = board.lastTargetForModel.constFind(id);
    // Both the entity and the recorded target must match. A replacement just installed at its
    // previous place already has the new target recorded, yet its own transform differs, so it
    // still gets moved.
    const bool settled
        = isClose(entity.transform(), target) && last != board.lastTargetForModel.cend() && isClose(*last, target);
    if (settled)
        return;
    const double now = m_core.mediaTime();
    // Boards other than the last visible one jump to the target even during a preset change.
    if (board.isPresetAnimating && m_core.lastVisibleRenderRootID == board.artboardID) {
        // One glide per device and preset change; later passes only record the target.
        if (!board.presetAnimationIssuedModelIDs.contains(id)) {
            entity.animateTransform(target, nullptr, presetAnimationDuration);
            board.animatingUntil = now + presetAnimationDuration;
            board.presetAnimationIssuedModelIDs.insert(id);
        }
    } else {
        entity.setTransform(target);
        board.animatingUntil = now;
    }
    // Also recorded when a glide was already issued and the entity was left alone. If the target
    // changed meanwhile, the entity's own transform still differs, so a pass after the preset
    // animation sets it.
    board.lastTargetForModel.insert(id, target);
}

void BoardDeviceEntities::pruneDepartedDevices(RegisteredBoard &board, const QSet<QUuid> &seen)
{
    // A copy of the keys, since the loop takes entries out of the map.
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
        board.animatingUntil = m_core.mediaTime() + 0.15;
    }
}
