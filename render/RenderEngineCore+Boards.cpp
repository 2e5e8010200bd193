/*
 * Keeps the engine's registered boards in step with their artboards and answers picking and
 * geometry queries about the devices on them. Registering, syncing and invalidating change a
 * board's fields, extend its settle passes or its animation time, and mark it dirty. The queries
 * depend on what was recorded when a device's entity was built, and give up on a device whose
 * record no longer matches its model. Boards are looked up by identifier inside withState, and an
 * identifier with no board ends the call without effect or with an empty result.
 */
#include "render/RenderEngineCore.h"

#include "model/core/VXArtboard.h"
#include "model/devices/VXDuoRuntime.h"
#include "platform/MainThread.h"
#include "model/devices/VXModelInstance.h"
#include "platform/scene3d/Float4x4.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/CanvasDeviceMeshPicker.h"
#include "render/DeviceHitTesting.h"
#include "render/InboundSpanSource.h"
#include "render/RegisteredBoard.h"
#include "render/SpanCompositeLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The floor of 1 keeps a small scale from giving an empty size: 101 at 0.5 is 50.5 and becomes 51,
// while 3 at 0.1 rounds to 0 and becomes 1.
int scaledSide(int side, double scale)
{
    // std::round rounds halves away from zero.
    return std::max(1, int(std::round(side * scale)));
}

void raiseSettlePasses(RegisteredBoard &board)
{
    // A larger count still pending is kept: 5 stays 5, while 0 or 1 becomes 2.
    board.settlePassesRemaining = std::max(board.settlePassesRemaining, 2);
}

// Shown at once in place of a screen image that is being replaced.
UnlitMaterial plainScreenMaterial()
{
    UnlitMaterial material;
    material.color = Color::white();
    material.blending = Scene3DBlending::opaque;
    material.faceCulling = Scene3DFaceCulling::none;
    return material;
}

} // namespace

QSize RenderEngineCore::effectivePixelSize(const RegisteredBoard &board)
{
    double scale = 1;
    Float2 meters;
    // Scale and size are copied in one call so that they belong to the same moment; the arithmetic
    // then runs outside it.
    withState([&](RenderEngineState &) {
        scale = board.renderScaleOverride;
        meters = board.sizeMeters;
    });
    const QSize base = pixelSize(meters);
    if (scale == 1)
        return base;
    return {scaledSide(base.width(), scale), scaledSide(base.height(), scale)};
}

void RenderEngineCore::setRenderScaleOverride(RenderEngineState &state, double scale, const QList<QUuid> &artboardIDs)
{
    // Only the factor is stored, for effectivePixelSize to apply when it is next called. No board
    // is marked dirty here, and unknown identifiers are skipped.
    for (const QUuid &id : artboardIDs) {
        if (const auto board = state.registered.value(id))
            board->renderScaleOverride = scale;
    }
}

// Works on the state the caller passes in, so it queues the board itself. Name and size are not
// taken over; syncBoard does that, because a new size also means dropping the render target.
void RenderEngineCore::syncPreset(RenderEngineState &state, const VXArtboard &artboard, bool disableAnimation)
{
    const auto board = state.registered.value(artboard.id());
    if (!board)
        return;
    board->background = artboard.backgroundStyle();
    board->shadow = artboard.shadowStyle();
    board->modelInstances = artboard.models();
    board->textBlocks = artboard.textBlocks();
    board->imageBlocks = artboard.imageBlocks();
    board->cameraProjection = artboard.cameraProjection();
    board->perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    board->orthoHeight = artboard.orthoHeight();
    board->isPresetAnimating = !disableAnimation;
    board->presetAnimationIssuedModelIDs.clear();
    raiseSettlePasses(*board);
    // The check keeps a board that is synced repeatedly from being queued twice.
    if (!state.dirtyQueue.contains(artboard.id()))
        state.dirtyQueue.append(artboard.id());
}

void RenderEngineCore::registerBoard(const VXArtboard &artboard, const std::optional<QUuid> &documentID)
{
    GM_ASSERT_MAIN_THREAD();
    const QUuid id = artboard.id();
    // A second registration changes nothing, so new content for a known board has to come through
    // syncBoard or syncPreset.
    if (withState([&](RenderEngineState &state) { return state.registered.contains(id); }))
        return;

    const double now = mediaTime();
    auto board = std::make_shared<RegisteredBoard>(artboard, pixelSize(artboard.size()), now);
    board->documentID = documentID;
    board->renderRoot->setName(QStringLiteral("OffscreenRoot-") + board->name);
    // Disabled before it joins the volume, so the new scene cannot show up there among the others
    // in between.
    board->renderRoot->setEnabled(false);
    renderVolume()->addChild(board->renderRoot);
    // A new board draws continuously for its first second.
    board->animatingUntil = now + 1;

    // The insert comes after the setup because from here on anyone with the state can find the
    // board. The pending mark goes in the same step, since markDirty below takes its place.
    withState([&](RenderEngineState &state) {
        state.registered.insert(id, board);
        state.pendingPreRegistrationDirty.remove(id);
    });
    markDirty(id);
}

void RenderEngineCore::syncBoard(const VXArtboard &artboard)
{
    GM_ASSERT_MAIN_THREAD();
    const QUuid id = artboard.id();
    // The copied shared pointer keeps the board alive after withState returns, even if it leaves
    // the map meanwhile.
    const auto board = withState([&](RenderEngineState &state) { return state.registered.value(id); });
    if (!board)
        return;

    const Float2 size = artboard.size();
    bool sizeChanged = false;
    withState([&](RenderEngineState &) {
        board->name = artboard.name();
        board->background = artboard.backgroundStyle();
        board->shadow = artboard.shadowStyle();
        board->modelInstances = artboard.models();
        board->textBlocks = artboard.textBlocks();
        board->imageBlocks = artboard.imageBlocks();
        board->basePixelSize =
            QSizeF(double(pixelsFromSceneUnits(size.x)), double(pixelsFromSceneUnits(size.y)));
        if (size.x != board->sizeMeters.x || size.y != board->sizeMeters.y) {
            sizeChanged = true;
            board->sizeMeters = size;
            // Released, not shelved: nothing else will want a target of the old size soon.
            board->lowLevelTexture.reset();
            // Has to move in the same withState call as the reset of the target, or a readback of
            // the old size could pass for a current one.
            ++board->textureGeneration;
            board->readbackTexture.reset();
            board->textureResource.reset();
            board->cachedOverlay.reset();
        }
    });
    if (sizeChanged)
        refreshSpanExtents(*board, id);

    withState([&](RenderEngineState &) {
        board->cameraProjection = artboard.cameraProjection();
        board->perspectiveFOVDeg = artboard.perspectiveFOVDeg();
        board->orthoHeight = artboard.orthoHeight();
        board->sequenceIndex = artboard.sequenceIndex();
        board->isBaseLanguage = !artboard.variation().has_value();
        raiseSettlePasses(*board);
    });
    markDirty(id);
}

void RenderEngineCore::unregisterBoard(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    auto board = withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (!board)
        return;
    if (board->renderRoot)
        board->renderRoot->removeFromParent();
    if (lastVisibleRenderRootID == artboardID)
        lastVisibleRenderRootID.reset();
    // The local pointer still holds the board here, so its destruction waits for the reset below
    // instead of happening inside withState.
    withState([&](RenderEngineState &state) { removeRegisteredBoard(state, artboardID); });
    // Let go before pruning, as a board still alive would hold on to its entities.
    board.reset();
    // The board's meshes are no longer drawn by it; keep only those still in use elsewhere.
    if (m_deviceMeshPicker)
        m_deviceMeshPicker->pruneUnusedMeshes();
}

CanvasDeviceMeshPicker &RenderEngineCore::deviceMeshPicker()
{
    GM_ASSERT_MAIN_THREAD();
    // Made on first use; unregisterBoard tests the pointer directly and so creates no picker just
    // to prune it.
    if (!m_deviceMeshPicker)
        m_deviceMeshPicker = std::make_shared<CanvasDeviceMeshPicker>();
    return *m_deviceMeshPicker;
}

void RenderEngineCore::reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    GM_ASSERT_MAIN_THREAD();
    const auto board = withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (!board)
        return;
    if (role == VXScreenRole::primary) {
        // The old image disappears at once rather than at the next pass.
        const auto overlay = board->overlayForModel.value(modelID);
        if (overlay && overlay->model) {
            // An empty list gets its first material here, because front() needs at least one
            // element. Materials after the first are left alone.
            if (overlay->model->materials.empty())
                overlay->model->materials.push_back(plainScreenMaterial());
            else
                overlay->model->materials.front() = plainScreenMaterial();
        }
    }
    // Both roles come through here, though only the primary one gets the plain material first.
    invalidateScreenImage(modelID, artboardID, role);
}

void RenderEngineCore::invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    GM_ASSERT_MAIN_THREAD();
    const auto board = withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (!board)
        return;
    // The user texture kept per model belongs to the primary role; for another role it stays, and
    // only a duo runtime, if the model has one, is told.
    if (role == VXScreenRole::primary)
        board->userTextureForModel.remove(modelID);
    if (const auto duo = board->duoForModel.value(modelID))
        duo->invalidateScreen(role == VXScreenRole::primary ? VXDuoRuntime::Screen::inner
                                                            : VXDuoRuntime::Screen::cover);
    withState([&](RenderEngineState &) { raiseSettlePasses(*board); });
    markDirty(artboardID);
}

namespace {

struct PickCandidate {
    std::shared_ptr<RegisteredBoard> board;
    CanvasDeviceProjection projection;
};

// The board's devices whose scene is up to date; the others are not pickable.
std::vector<PickableDevice> pickableDevices(const RegisteredBoard &board)
{
    std::vector<PickableDevice> devices;
    for (const auto &model : board.modelInstances) {
        const QUuid id = model->id();
        const auto entity = board.entityForModel.value(id);
        // The contains() checks matter: value() gives a default for a missing key, which could
        // equal the model's own value and pass for a match.
        if (!entity || !board.lastAssetNameForModel.contains(id) || !board.lastStyleForModel.contains(id))
            continue;
        if (board.lastAssetNameForModel.value(id) != model->assetName()
            || board.lastStyleForModel.value(id) != model->deviceStyle())
            continue;
        // The entity pointer is not owning: the board's hash keeps the entity alive, so the list
        // must be used before the board is repopulated or released.
        devices.push_back({id, entity.get(), RenderEngineCore::targetTransform(*model).matrix()});
    }
    return devices;
}

} // namespace

std::vector<CanvasDeviceHit> RenderEngineCore::hitTestDevices(QPointF point, const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    const double x = point.x();
    const double y = point.y();
    // The point is a fraction of the board's width and height, both ends included. Written as a
    // negated test, it also turns away NaN, which fails every comparison.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
        return {};
    QSize textureSize;
    const auto board = withState([&](RenderEngineState &state) {
        auto found = state.registered.value(artboardID);
        // Clears only the local copy: a board without a readback is treated as not found but stays
        // registered.
        if (found && !found->readbackTexture)
            found.reset();
        if (found)
            textureSize = found->textureSize;
        return found;
    });
    if (!board)
        return {};

    const int width = textureSize.width();
    const int height = textureSize.height();
    const SpanCompositeLayout layout = spanCompositeLayout(*board, width, height);
    const double content = layout.contentWidth;
    const double px = content * x;

    std::vector<PickCandidate> candidates;
    // Candidates are gathered from the right neighbour, then the left, then the board itself, and
    // the hits come back in that order.
    for (const bool fromRight : {true, false}) {
        const auto source =
            inboundStripPlacement(fromRight ? board->spanRightSourceID : board->spanLeftSourceID, fromRight,
                                  layout.contentWidth, height);
        if (!source)
            continue;
        const InboundStripPlacement &p = source->placement;
        const double offset = fromRight ? content : 0;
        // The source's seam column lands on the board's edge. With content 1000, seam 50, crop 20
        // to 50 and scale 2, a right strip covers 1000 + (20 - 50) * 2 = 940 to 1000, so a point
        // at 950 falls inside it.
        const double start = offset + (p.cropX - p.seamSourceX) * p.scaleX;
        const double end = offset + (p.cropX + p.cropWidth - p.seamSourceX) * p.scaleX;
        if (px < start || px > end)
            continue;
        // Keeps a zero or negative scale out of the division below.
        const double scale = std::max(p.scaleX, std::numeric_limits<double>::min());
        const double cropWidth = content / scale;
        // The crop is stretched to the full content width so that the same x serves the neighbour
        // too. In the example above it is 500 wide and starts at -450; x = 0.95 then gives source
        // column 25, which is drawn at 1000 + (25 - 50) * 2 = 950.
        const double cropX = fromRight ? p.seamSourceX - cropWidth : p.seamSourceX;
        candidates.push_back({source->source, deviceProjection(*source->source, cropX, cropWidth)});
    }
    candidates.push_back({board, layout.centerCrop
                                     ? deviceProjection(*board, layout.centerCrop->x, layout.centerCrop->width)
                                     : deviceProjection(*board, 0, width)});

    std::vector<CanvasDeviceHit> hits;
    for (const PickCandidate &candidate : candidates) {
        // Picking uses each model's target transform, which an animated device may not have
        // reached, so such a board is passed over while the others are still tested.
        if (withState([&](RenderEngineState &) { return candidate.board->isPresetAnimating; }))
            continue;
        auto found = hitTestCandidate(deviceMeshPicker(), candidate.board->artboardID, candidate.projection, x, y,
                                      pickableDevices(*candidate.board));
        hits.insert(hits.end(), found.begin(), found.end());
    }
    return hits;
}

std::optional<CanvasDeviceGeometry> RenderEngineCore::deviceGeometry(const QUuid &modelID, const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    QSize textureSize;
    const auto board = withState([&](RenderEngineState &state) {
        auto found = state.registered.value(artboardID);
        if (found)
            textureSize = found->textureSize;
        return found;
    });
    if (!board)
        return std::nullopt;
    const auto it = std::find_if(board->modelInstances.begin(), board->modelInstances.end(),
                                 [&](const auto &model) { return model->id() == modelID; });
    if (it == board->modelInstances.end())
        return std::nullopt;
    const VXModelInstance &model = **it;
    const auto entity = board->entityForModel.value(modelID);
    // Only the asset name has to match here, not the style as in pickableDevices, so a device with
    // a style change pending can still be measured.
    if (!entity || !board->lastAssetNameForModel.contains(modelID)
        || board->lastAssetNameForModel.value(modelID) != model.assetName())
        return std::nullopt;
    if (textureSize.width() <= 0 || textureSize.height() <= 0)
        return std::nullopt;

    const SpanCompositeLayout layout = spanCompositeLayout(*board, textureSize.width(), textureSize.height());
    const CanvasDeviceProjection projection =
        layout.centerCrop ? deviceProjection(*board, layout.centerCrop->x, layout.centerCrop->width)
                          : deviceProjection(*board, 0, textureSize.width());

    // Callouts and borders are listed by entity id so that they are not measured as part of the
    // device.
    QSet<std::uint64_t> excluded;
    if (const auto state = board->calloutStateForModel.constFind(modelID);
        state != board->calloutStateForModel.constEnd()) {
        for (const auto &callout : state->entities)
            excluded.insert(callout->id());
        for (const auto &border : state->borderEntities)
            excluded.insert(border->id());
    }

    const auto overlay = board->overlayForModel.value(modelID);
    // A uiOnly device is measured by its overlay, falling back to the whole entity while it has
    // none.
    const Scene3DEntity &measured = model.deviceStyle() == VXDeviceStyle::uiOnly && overlay ? *overlay : *entity;
    // The leading :: selects the free function; the bare name would find this method instead.
    return ::deviceGeometry(deviceMeshPicker(), measured, *entity, excluded, projection,
                            targetTransform(model).matrix(), model.positionOffset());
}
