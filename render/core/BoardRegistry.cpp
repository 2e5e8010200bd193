#include "render/core/BoardRegistry.h"

#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "platform/MainThread.h"
#include "platform/scene3d/Scene3DEntity.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/TextureShelf.h"
#include "render/core/BoardHitTester.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/devices/CanvasDeviceMeshPicker.h"
#include "render/devices/ScreenTextureLoader.h"
#include "render/devices/VXDuoRuntime.h"
#include "render/overlay/OverlayRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int scaledSide(int side, double scale)
{
    // std::round rounds halves away from zero.
    return std::max(1, int(std::round(side * scale)));
}

void raiseSettlePasses(RegisteredBoard &board)
{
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

BoardRegistry::BoardRegistry(RenderEngineCore &core, BoardHitTester &hitTester)
    : m_core(core)
    , m_hitTester(hitTester)
{
}

QSize BoardRegistry::effectivePixelSize(const RegisteredBoard &board)
{
    double scale = 1;
    Float2 meters;
    m_core.withState([&](RenderEngineState &) {
        scale = board.renderScaleOverride;
        meters = board.sizeMeters;
    });
    const QSize base = RenderEngineCore::pixelSize(meters);
    if (scale == 1)
        return base;
    return { scaledSide(base.width(), scale), scaledSide(base.height(), scale) };
}

void BoardRegistry::setRenderScaleOverride(RenderEngineState &state, double scale, const QList<QUuid> &artboardIDs)
{
    for (const QUuid &id : artboardIDs) {
        if (const auto board = state.registered.value(id))
            board->renderScaleOverride = scale;
    }
}

std::vector<VXTextBlock> BoardRegistry::shownTextBlocks(const RenderEngineState &state, const VXArtboard &artboard)
{
    const auto hidden = state.hiddenTextBlocks.constFind(artboard.id());
    if (hidden == state.hiddenTextBlocks.constEnd())
        return artboard.textBlocks();
    // An export draws every block the artboard has.
    if (const auto board = state.registered.value(artboard.id()); board && board->exportHolds > 0)
        return artboard.textBlocks();
    std::vector<VXTextBlock> shown;
    for (const VXTextBlock &block : artboard.textBlocks())
        if (block.id != *hidden)
            shown.push_back(block);
    return shown;
}

void BoardRegistry::syncPreset(RenderEngineState &state, const VXArtboard &artboard, bool disableAnimation)
{
    const auto board = state.registered.value(artboard.id());
    if (!board)
        return;
    board->background = artboard.backgroundStyle();
    board->shadow = artboard.shadowStyle();
    board->modelInstances = artboard.models();
    board->textBlocks = shownTextBlocks(state, artboard);
    board->imageBlocks = artboard.imageBlocks();
    board->cameraProjection = artboard.cameraProjection();
    board->perspectiveFOVDeg = artboard.perspectiveFOVDeg();
    board->orthoHeight = artboard.orthoHeight();
    board->isPresetAnimating = !disableAnimation;
    board->presetAnimationIssuedModelIDs.clear();
    raiseSettlePasses(*board);
    if (state.holdsUnasked)
        state.askedWhileHeld.insert(artboard.id());
    if (!state.dirtyQueue.contains(artboard.id()))
        state.dirtyQueue.append(artboard.id());
}

void BoardRegistry::registerBoard(const VXArtboard &artboard, const std::optional<QUuid> &documentID)
{
    GM_ASSERT_MAIN_THREAD();
    const QUuid id = artboard.id();
    bool takenOver = false;
    bool hasPicture = false;
    const bool known = m_core.withState([&](RenderEngineState &state) {
        const auto board = state.registered.value(id);
        // A board an export registered is shown from now on.
        takenOver = board && std::exchange(board->exportOnly, false);
        hasPicture = board && board->readbackTexture;
        return bool(board);
    });
    if (takenOver && hasPicture)
        m_core.refreshComposite(id);
    else if (takenOver)
        m_core.markDirty(id);
    if (known)
        return;

    const double now = m_core.mediaTime();
    auto board = std::make_shared<RegisteredBoard>(artboard, RenderEngineCore::pixelSize(artboard.size()), now);
    board->documentID = documentID;
    // A board shown before, as one of a layer shown again, is waited for at once.
    if (const auto store = m_core.artboardImageStore())
        board->shown = store->shownWidth(id) > 0;
    board->renderRoot->setName(QStringLiteral("OffscreenRoot-") + board->name);
    board->renderRoot->setEnabled(false);
    m_core.hangBoardRoot(board->renderRoot);
    // A new board draws continuously for its first second.
    board->animatingUntil = now + 1;
    board->newUntil = board->animatingUntil;

    m_core.withState([&](RenderEngineState &state) {
        state.registered.insert(id, board);
        state.pendingPreRegistrationDirty.remove(id);
    });
    m_core.markDirty(id);
}

void BoardRegistry::syncBoard(const VXArtboard &artboard, SyncScope scope)
{
    GM_ASSERT_MAIN_THREAD();
    const QUuid id = artboard.id();
    const auto board = m_core.withState([&](RenderEngineState &state) { return state.registered.value(id); });
    if (!board)
        return;

    const Float2 size = artboard.size();
    bool sizeChanged = false;
    // Whether the last render still shows everything but the blocks; without one, the board
    // has to be drawn anyway.
    bool renderStands = false;
    bool overlayChanged = false;
    m_core.withState([&](RenderEngineState &state) {
        const std::vector<VXTextBlock> textBlocks = shownTextBlocks(state, artboard);
        if (scope == SyncScope::blocks) {
            renderStands = board->readbackTexture && size.x == board->sizeMeters.x && size.y == board->sizeMeters.y
                && board->background == artboard.backgroundStyle() && board->shadow == artboard.shadowStyle()
                && board->modelInstances == artboard.models() && board->cameraProjection == artboard.cameraProjection()
                && board->perspectiveFOVDeg == artboard.perspectiveFOVDeg()
                && board->orthoHeight == artboard.orthoHeight();
            // A board drawn anew composites its blocks anyway: its keys are not worth making.
            overlayChanged = renderStands
                && OverlayRenderer::overlayKey(board->textBlocks, board->imageBlocks, board->textureSize,
                       board->spanLeftPx, board->spanRightPx, board->sizeMeters)
                    != OverlayRenderer::overlayKey(textBlocks, artboard.imageBlocks(), board->textureSize,
                        board->spanLeftPx, board->spanRightPx, board->sizeMeters);
        }
        // The frame a background or a shadow is drawn around may be the same list as before,
        // which a pass would take as shown already; without its pixels its composite would
        // never come, and the canvas would keep the picture of the old background.
        const bool pictureChanged
            = board->background != artboard.backgroundStyle() || board->shadow != artboard.shadowStyle();
        if (pictureChanged && board->readbackTexture && !OffscreenRenderPass::holdsPixels(*board->readbackTexture))
            board->readbackTexture->drawList.reset();
        board->name = artboard.name();
        board->background = artboard.backgroundStyle();
        board->shadow = artboard.shadowStyle();
        board->modelInstances = artboard.models();
        board->textBlocks = textBlocks;
        board->imageBlocks = artboard.imageBlocks();
        board->basePixelSize = QSizeF(double(pixelsFromSceneUnits(size.x)), double(pixelsFromSceneUnits(size.y)));
        if (size.x != board->sizeMeters.x || size.y != board->sizeMeters.y) {
            sizeChanged = true;
            board->sizeMeters = size;
            // Released, not shelved: nothing else will want a target of the old size soon.
            board->lowLevelTexture.reset();
            ++board->textureGeneration;
            board->readbackTexture.reset();
            board->textureResource.reset();
            board->cachedOverlay.reset();
        }
    });
    if (sizeChanged)
        m_core.refreshSpanExtents(*board, id);

    m_core.withState([&](RenderEngineState &) {
        board->cameraProjection = artboard.cameraProjection();
        board->perspectiveFOVDeg = artboard.perspectiveFOVDeg();
        board->orthoHeight = artboard.orthoHeight();
        board->sequenceIndex = artboard.sequenceIndex();
        board->isBaseLanguage = !artboard.variation().has_value();
        if (!renderStands)
            raiseSettlePasses(*board);
    });
    if (!renderStands) {
        m_core.markDirty(id);
        return;
    }
    // Blocks are drawn over the render, never into it: the overlay is all there is to redo.
    if (overlayChanged)
        m_core.recompositeBlocks(id);
}

void BoardRegistry::unregisterBoard(const QUuid &artboardID)
{
    GM_ASSERT_MAIN_THREAD();
    auto board = m_core.withState([&](RenderEngineState &state) {
        // A board marked before it was ever shown would otherwise be remembered for good.
        state.pendingPreRegistrationDirty.remove(artboardID);
        return state.registered.value(artboardID);
    });
    if (!board)
        return;
    // The picker lets go of the board's entities before they leave the scene. Its devices
    // are counted too, in case one hangs outside the render root.
    QSet<std::uint64_t> leaving;
    if (board->renderRoot)
        CanvasDeviceMeshPicker::collectEntityIDs(*board->renderRoot, leaving);
    for (const auto &entity : std::as_const(board->entityForModel)) {
        if (entity)
            CanvasDeviceMeshPicker::collectEntityIDs(*entity, leaving);
    }
    m_hitTester.pruneMeshes(leaving);
    if (m_core.lastVisibleRenderRootID == artboardID) {
        if (board->renderRoot)
            m_core.showBoardRootGroup(*board->renderRoot, false);
        m_core.lastVisibleRenderRootID.reset();
    }
    if (board->renderRoot)
        m_core.unhangBoardRoot(board->renderRoot);
    m_core.withState([&](RenderEngineState &state) { removeRegisteredBoard(state, artboardID); });
}

void BoardRegistry::unregisterAll()
{
    GM_ASSERT_MAIN_THREAD();
    const QList<QUuid> ids = m_core.withState([](RenderEngineState &state) { return state.registered.keys(); });
    for (const QUuid &id : ids)
        unregisterBoard(id);
}

void BoardRegistry::removeRegisteredBoard(RenderEngineState &state, const QUuid &artboardID)
{
    const auto it = state.registered.find(artboardID);
    if (it == state.registered.end())
        return;
    const std::shared_ptr<RegisteredBoard> board = it.value();
    TextureShelf &shelf = m_core.textureShelf();
    if (board->lowLevelTexture && board->textureResource)
        shelf.returnRenderTarget({ board->lowLevelTexture, board->textureResource }, board->textureSize.width(),
            board->textureSize.height());
    std::vector<std::shared_ptr<ReadbackTexture>> readbacks = board->readbackSpares;
    if (board->readbackTexture)
        readbacks.push_back(board->readbackTexture);
    // Shelved without their pixels: the picture pool keeps memory for the next readback.
    for (const auto &readback : readbacks)
        OffscreenRenderPass::releasePixels(*readback);
    {
        const std::lock_guard shelfGuard(shelf.lock());
        shelf.returnReadbacks(readbacks);
    }
    state.registered.erase(it);
    state.dirtyQueue.removeAll(artboardID);
    state.askedWhileHeld.remove(artboardID);
}

void BoardRegistry::reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    GM_ASSERT_MAIN_THREAD();
    const auto board = m_core.withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (!board)
        return;
    if (role == VXScreenRole::primary) {
        // The old image disappears at once rather than at the next pass.
        const auto overlay = board->overlayForModel.value(modelID);
        if (overlay && overlay->model) {
            if (overlay->model->materials.empty())
                overlay->model->materials.push_back(plainScreenMaterial());
            else
                overlay->model->materials.front() = plainScreenMaterial();
        }
    }
    invalidateScreenImage(modelID, artboardID, role);
}

void BoardRegistry::invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    GM_ASSERT_MAIN_THREAD();
    const auto board = m_core.withState([&](RenderEngineState &state) { return state.registered.value(artboardID); });
    if (!board)
        return;
    if (role == VXScreenRole::primary) {
        board->userTextureForModel.remove(modelID);
        // The file may have been written again: other boards' copy of it does not count.
        if (const auto url = board->userTextureURLForModel.constFind(modelID);
            url != board->userTextureURLForModel.cend())
            ScreenTextureLoader::forget(*url);
    }
    if (const auto duo = board->duoForModel.value(modelID))
        duo->invalidateScreen(
            role == VXScreenRole::primary ? VXDuoRuntime::Screen::inner : VXDuoRuntime::Screen::cover);
    m_core.withState([&](RenderEngineState &) { raiseSettlePasses(*board); });
    m_core.markDirty(artboardID);
}
