/*
 * Splits an export into chunks of boards and sets the engine up for each chunk. planChunks()
 * groups the boards, prepareChunk() registers and syncs what a chunk needs and puts the run's
 * scale, neighbour aspects, span sources and panorama slices in place, and restoreChunk() undoes
 * this from the old values kept in PreparedChunk. The engine is shared with the canvas, so
 * restoring first checks whether a window changed or took over something meanwhile. Each prepared
 * chunk is to be restored once on the same engine, as its export holds are counted up and down in
 * pairs.
 */
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/ThreadHandOff.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/LiveCompositor.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/SpanCoordinator.h"
#include "render/core/BoardRegistry.h"
#include "render/core/BoardSpans.h"
#include "render/core/OffscreenRenderPass.h"
#include "render/core/RenderEngineCore.h"
#include "render/export/VXLiveExportPipeline.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace {

const QString baseLanguage = QStringLiteral("_base");

// A variation of another kind than language also counts as the base language.
QString chunkLanguage(const VXArtboard &artboard)
{
    const auto &variation = artboard.variation();
    return variation && variation->kind == VXVariationKind::language ? variation->code : baseLanguage;
}

// Whole pixels make the sizes comparable: two boards whose sizes come out at the same pixel count
// share a chunk key even if their floats differ slightly.
int exportPixels(float units)
{
    return int(pixelsFromSceneUnits(units));
}

struct ChunkKey {
    QString language;
    int width = 0;
    int height = 0;
    friend bool operator==(const ChunkKey &, const ChunkKey &) = default;
};

ChunkKey chunkKey(const VXArtboard &artboard)
{
    return { chunkLanguage(artboard), exportPixels(artboard.size().x), exportPixels(artboard.size().y) };
}

// Leaves the language out, unlike chunkKey(), so a translated board falls into the same group as
// its base-language counterpart.
QString groupKey(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

// The canvas image of a board follows its new span sources.
void refreshCompositeLater(const std::shared_ptr<RenderEngineCore> &core, const QUuid &artboardID)
{
    if (!core->artboardImageStore())
        return;
    // The queued call holds the engine weakly, so a pending refresh does not keep it alive.
    QMetaObject::invokeMethod(QCoreApplication::instance(),
        handedOver([weak = std::weak_ptr<RenderEngineCore>(core), artboardID] {
            if (const auto strong = weak.lock())
                strong->refreshComposite(artboardID);
        }),
        Qt::QueuedConnection);
}

// Boards the run registered are shown by no window, now or after the run, until a
// window registers them itself: their frames are never composited for the canvas.
// Whether the engine's board already is the artboard as it stands. Syncing such a board
// again would owe it two settle passes, and each export would draw it three times.
bool mirrors(RenderEngineCore &core, const VXArtboard &artboard)
{
    return core.withState([&](RenderEngineState &state) {
        const auto board = state.registered.value(artboard.id());
        const Float2 size = artboard.size();
        // An unregistered board gives false. prepareChunk() skips the sync on true, so a field
        // that shapes the picture but is missing from this list would let the export draw an
        // outdated board.
        return board && board->name == artboard.name() && size.x == board->sizeMeters.x && size.y == board->sizeMeters.y
            && board->background == artboard.backgroundStyle() && board->shadow == artboard.shadowStyle()
            && board->modelInstances == artboard.models() && board->textBlocks == artboard.textBlocks()
            && board->imageBlocks == artboard.imageBlocks() && board->cameraProjection == artboard.cameraProjection()
            && board->perspectiveFOVDeg == artboard.perspectiveFOVDeg() && board->orthoHeight == artboard.orthoHeight()
            && board->sequenceIndex == artboard.sequenceIndex()
            && board->isBaseLanguage == !artboard.variation().has_value();
    });
}

void setExportOnly(RenderEngineCore &core, const QSet<QUuid> &artboardIDs)
{
    const double now = core.mediaTime();
    core.withState([&](RenderEngineState &state) {
        for (const QUuid &id : artboardIDs)
            if (const auto board = state.registered.value(id)) {
                // restoreChunk() reads this flag too: a registered board without it belongs to a
                // window.
                board->exportOnly = true;
                // Nobody watches its first second: it draws only the passes the export
                // waits for, not full-size frames of a scene that does not move.
                board->animatingUntil = std::min(board->animatingUntil, now);
            }
    });
}

} // namespace

// Boards of one language and pixel size share a chunk. For a base board, a German one and another
// base board, all of one size, the first chunk gets the first and third board and the second chunk
// the German one.
QList<VXLiveExportPipeline::PlannedChunk> VXLiveExportPipeline::planChunks(
    const Artboards &artboards, const Artboards &context)
{
    // Two lists walked in step instead of a hash, so that chunks come in the order in which their
    // first boards were given.
    QList<ChunkKey> keys;
    QList<Artboards> boardsOfKey;
    for (const auto &artboard : artboards) {
        const ChunkKey key = chunkKey(*artboard);
        const auto found = std::find(keys.cbegin(), keys.cend(), key);
        if (found == keys.cend()) {
            keys << key;
            boardsOfKey << Artboards { artboard };
        } else {
            boardsOfKey[found - keys.cbegin()] << artboard;
        }
    }
    QHash<QString, Artboards> contextByLanguage;
    for (const auto &artboard : context)
        contextByLanguage[chunkLanguage(*artboard)] << artboard;

    QList<PlannedChunk> chunks;
    for (int k = 0; k < keys.size(); ++k) {
        PlannedChunk chunk;
        chunk.boards = boardsOfKey.at(k);
        QSet<QString> groups;
        for (const auto &board : chunk.boards)
            groups.insert(groupKey(*board));
        // Context boards may differ in size from the chunk's boards: language, size preset and
        // asset purpose decide. They are the possible neighbours that spans and panoramas are
        // worked out from.
        for (const auto &candidate : contextByLanguage.value(keys.at(k).language))
            if (groups.contains(groupKey(*candidate)))
                chunk.contextBoards << candidate;
        // With no match in the context, the chunk's boards serve as their own, so the span plans
        // and panorama slices still have boards to work from.
        if (chunk.contextBoards.isEmpty())
            chunk.contextBoards = chunk.boards;
        // A translated chunk also sees the base-language boards of its groups, added behind its
        // own, so that they can take part as neighbours.
        if (keys.at(k).language != baseLanguage) {
            for (const auto &candidate : contextByLanguage.value(baseLanguage)) {
                const bool listed = std::any_of(chunk.contextBoards.cbegin(), chunk.contextBoards.cend(),
                    [&](const auto &b) { return b->id() == candidate->id(); });
                if (!listed && groups.contains(groupKey(*candidate)))
                    chunk.contextBoards << candidate;
            }
        }
        chunks << chunk;
    }
    return chunks;
}

// Both plans come from the same rows, so aspects and strips agree on who is whose neighbour. A
// scale of 0.5 is passed on as 0.5; 0, 1 and 2 all become 1.
VXLiveExportPipeline::SpanPlans VXLiveExportPipeline::spanPlans(const Artboards &contextBoards, double scale)
{
    const auto rows = SpanCoordinator::buildRowPlan(contextBoards);
    SpanPlans plans;
    plans.aspects = SpanCoordinator::neighborsByArtboard(contextBoards, rows);
    // The strips are as wide as the run's scale of the receiver, or the whole receiver.
    plans.inbound = SpanCoordinator::inboundPlans(contextBoards, rows, scale > 0 && scale < 1 ? scale : 1);
    return plans;
}

QList<QUuid> VXLiveExportPipeline::chunkExportIDs(const Artboards &boards, const SpanPlans &plans)
{
    QList<QUuid> ids;
    for (const auto &board : boards)
        ids << board->id();
    // Runs after all the chunk's own boards are listed, so a neighbour that is exported itself is
    // not added again. It goes one step only: if A takes a strip from B and B one from C,
    // exporting A adds B but not C.
    for (const auto &board : boards) {
        const auto plan = plans.inbound.constFind(board->id());
        if (plan == plans.inbound.constEnd())
            continue;
        for (const auto &requirement : { plan->leftInbound, plan->rightInbound })
            if (requirement && !ids.contains(requirement->neighborID))
                ids << requirement->neighborID;
    }
    return ids;
}

// For callers without plans of their own; they are built from the same context and scale that the
// chunk is prepared with.
VXLiveExportPipeline::PreparedChunk VXLiveExportPipeline::prepareChunk(const Artboards &boards,
    const Artboards &contextBoards, const std::shared_ptr<RenderEngineCore> &core, double scale)
{
    return prepareChunk(boards, contextBoards, core, scale, spanPlans(contextBoards, scale));
}

// The order of steps matters: boards are registered before their state can be changed, and the old
// span state and background overrides are saved before the run's values replace them. `plans` must
// come from the same context boards and scale.
VXLiveExportPipeline::PreparedChunk VXLiveExportPipeline::prepareChunk(const Artboards &boards,
    const Artboards &contextBoards, const std::shared_ptr<RenderEngineCore> &core, double scale, const SpanPlans &plans)
{
    PreparedChunk prepared;
    prepared.exportIDs = chunkExportIDs(boards, plans);

    // Taken from the context, so an exported board that is not listed there is neither registered
    // nor synced here.
    Artboards needed;
    for (const auto &board : contextBoards)
        if (prepared.exportIDs.contains(board->id()))
            needed << board;
    // Read before anything is registered, so that `registeredIDs` names just the boards this chunk
    // brought in.
    const QSet<QUuid> registered = core->withState([](RenderEngineState &state) {
        const auto keys = state.registered.keys();
        return QSet<QUuid>(keys.cbegin(), keys.cend());
    });
    for (const auto &board : needed) {
        if (registered.contains(board->id()))
            continue;
        // Off-canvas: registered for the run alone.
        core->registerBoard(*board, std::nullopt);
        prepared.registeredIDs.insert(board->id());
    }
    setExportOnly(*core, prepared.registeredIDs);
    // Follows the registration, because a board the engine does not know is skipped. It is a count
    // and not a flag: a board held by two chunks stays held until the second one is restored.
    core->withState([&](RenderEngineState &state) {
        for (const QUuid &id : prepared.exportIDs)
            if (const auto board = state.registered.value(id))
                ++board->exportHolds;
    });
    // Newly registered boards are synced in any case, the others only where the engine's copy
    // differs from the artboard.
    for (const auto &board : needed)
        if (prepared.registeredIDs.contains(board->id()) || !mirrors(*core, *board))
            core->syncBoard(*board);

    // Exports render at 800 pixels a unit times the scale, whatever the preview quality.
    const double pixelsPerUnit
        = RenderEngineCore::isHighRenderQuality() ? kPixelsPerSceneUnit : kLowQualityPixelsPerSceneUnit;
    // At high quality a scale of 0.5 gives 0.5 * 800 / 800 = 0.5. At regular quality it gives 0.5
    // * 800 / 400 = 1, which needs no override, and a scale of 1 gives 2.
    prepared.renderScaleOverride = scale * kPixelsPerSceneUnit / pixelsPerUnit;
    if (prepared.renderScaleOverride != 1)
        core->withState([&](RenderEngineState &state) {
            BoardRegistry::setRenderScaleOverride(state, prepared.renderScaleOverride, prepared.exportIDs);
        });

    // Boards the run registered have no earlier span state worth saving.
    QList<QUuid> alreadyRegistered;
    for (const QUuid &id : prepared.exportIDs)
        if (!prepared.registeredIDs.contains(id))
            alreadyRegistered << id;
    core->withState([&](RenderEngineState &state) {
        for (const QUuid &id : alreadyRegistered) {
            const auto board = state.registered.value(id);
            prepared.savedNeighborAspects.insert(id,
                board ? SpanNeighborAspects { board->spanLeftNeighborAspect, board->spanRightNeighborAspect }
                      : SpanNeighborAspects {});
            // restoreChunk() compares this with the board's value then, to learn whether the
            // canvas asked for other spans during the run.
            if (board)
                prepared.spanRequests.insert(id, board->spanRequests);
        }
        prepared.savedSpanSources = BoardSpans::spanSources(state, alreadyRegistered);
    });

    // The plan covers the whole context, but boards outside the export keep their aspects, since
    // nothing would be saved to restore them from.
    for (auto it = plans.aspects.constBegin(); it != plans.aspects.constEnd(); ++it)
        if (prepared.exportIDs.contains(it.key()))
            core->overrideSpanNeighborAspects(it.key(), it->left, it->right);

    // A board without an inbound plan gets an empty one here, so it is given no source on either
    // side, whatever the canvas had set.
    for (const QUuid &id : prepared.exportIDs) {
        const SpanInboundPlan plan = plans.inbound.value(id);
        const std::optional<QUuid> left
            = plan.leftInbound ? std::optional<QUuid>(plan.leftInbound->neighborID) : std::nullopt;
        const std::optional<QUuid> right
            = plan.rightInbound ? std::optional<QUuid>(plan.rightInbound->neighborID) : std::nullopt;
        const bool changed = core->withState(
            [&](RenderEngineState &state) { return BoardSpans::applySpanSources(state, id, left, right); });
        if (changed)
            refreshCompositeLater(core, id);
    }

    // Covers the chunk's own boards, not the neighbours that were added for their strips.
    for (const auto &board : boards) {
        // The scaled size is not rounded: a width of 801 pixels at scale 0.5 asks for 400.5.
        const QSizeF target(exportPixels(board->size().x) * scale, exportPixels(board->size().y) * scale);
        const std::optional<QImage> slice = panoramaSlice(board->backgroundStyle(), *board, contextBoards, target);
        if (!slice)
            continue;
        LiveCompositor &compositor = core->liveCompositor();
        // Taken after the slice is made and for one board at a time, so the lock is not held while
        // an image is being produced.
        const std::lock_guard guard(compositor.cacheLock());
        auto &overrides = compositor.backgroundOverrides();
        // An empty saved value records that the board had no override; restoring then removes the
        // run's slice instead of putting an image back.
        const auto current = overrides.constFind(board->id());
        prepared.savedBackgroundOverrides.insert(
            board->id(), current == overrides.constEnd() ? std::nullopt : std::optional<QImage>(*current));
        overrides.insert(board->id(), *slice);
        // The key identifies the very image installed here, so restoreChunk() can tell it from one
        // the canvas put in later.
        prepared.installedSlices.insert(board->id(), slice->cacheKey());
    }
    return prepared;
}

// With `paused`, no board is marked for drawing and the run's own boards are unregistered at the
// end. Without it they stay registered as export-only, and a later chunk finds them already there.
void VXLiveExportPipeline::restoreChunk(
    const PreparedChunk &chunk, const std::shared_ptr<RenderEngineCore> &core, bool paused, double)
{
    if (chunk.renderScaleOverride != 1) {
        core->withState(
            [&](RenderEngineState &state) { BoardRegistry::setRenderScaleOverride(state, 1, chunk.exportIDs); });
        // A window's board draws again at its own size. A board only the export draws
        // would be drawn a second time for nobody: the next run draws it anew anyway.
        if (!paused)
            for (const QUuid &id : chunk.exportIDs) {
                const bool shown = core->withState([&](RenderEngineState &state) {
                    const auto board = state.registered.value(id);
                    return board && !board->exportOnly;
                });
                if (shown)
                    core->markDirty(id);
            }
    }
    {
        LiveCompositor &compositor = core->liveCompositor();
        const std::lock_guard guard(compositor.cacheLock());
        auto &overrides = compositor.backgroundOverrides();
        for (auto it = chunk.savedBackgroundOverrides.constBegin(); it != chunk.savedBackgroundOverrides.constEnd();
             ++it) {
            // The canvas may have put a slice of its own in meanwhile, or taken the run's away.
            const auto current = overrides.constFind(it.key());
            if (current == overrides.constEnd() || current->cacheKey() != chunk.installedSlices.value(it.key()))
                continue;
            if (*it)
                overrides.insert(it.key(), **it);
            else
                overrides.remove(it.key());
        }
    }
    // Spanning the canvas asked for while the run went on is newer than what the run saved.
    const auto canvasAskedSince = [&](const QUuid &id) {
        // A board that is gone counts as changed too, so nothing is restored to it.
        return core->withState([&](RenderEngineState &state) {
            const auto board = state.registered.value(id);
            return !board || board->spanRequests != chunk.spanRequests.value(id);
        });
    };
    for (auto it = chunk.savedSpanSources.constBegin(); it != chunk.savedSpanSources.constEnd(); ++it) {
        if (canvasAskedSince(it.key()))
            continue;
        const bool changed = core->withState([&](RenderEngineState &state) {
            return BoardSpans::applySpanSources(state, it.key(), it->first, it->second);
        });
        if (changed)
            refreshCompositeLater(core, it.key());
    }
    for (auto it = chunk.savedNeighborAspects.constBegin(); it != chunk.savedNeighborAspects.constEnd(); ++it) {
        if (!canvasAskedSince(it.key()))
            core->overrideSpanNeighborAspects(it.key(), it->left, it->right);
    }
    // When paused, the run's boards are unregistered below unless a window took them, so their
    // extents are not refreshed.
    if (chunk.renderScaleOverride != 1 && !paused) {
        for (const QUuid &id : chunk.registeredIDs) {
            const auto board = core->withState([&](RenderEngineState &state) { return state.registered.value(id); });
            if (board)
                core->refreshSpanExtents(*board, id);
        }
    }
    // A board the run registered that a window took over meanwhile is the window's now: its
    // picture stays, as nothing would draw it again for the window.
    const auto takenOver = [&](const QUuid &id) {
        // A board no longer registered is not taken over, so its picture is removed as well. The
        // question is put anew at each use, not remembered.
        return core->withState([&](RenderEngineState &state) {
            const auto board = state.registered.value(id);
            return board && !board->exportOnly;
        });
    };
    if (const auto store = core->artboardImageStore())
        for (const QUuid &id : chunk.registeredIDs)
            if (!takenOver(id))
                store->removeImage(id);
    // Boards no window shows keep no full-size pictures until they are drawn again.
    for (const QUuid &id : chunk.exportIDs) {
        // Goes through all exported boards, not just `registeredIDs`: a board left registered by
        // an earlier chunk is export-only as well and holds pictures of its own.
        const auto board = core->withState([&](RenderEngineState &state) {
            const auto found = state.registered.value(id);
            if (found && found->exportOnly)
                OffscreenRenderPass::releaseReadbacks(*found);
            return found;
        });
        if (board && board->exportOnly)
            board->cachedOverlay.reset();
    }
    // Collects the boards inside the state access and recomposites them after it, once all holds
    // are updated.
    const QList<QUuid> hidingAgain = core->withState([&](RenderEngineState &state) {
        QList<QUuid> hiding;
        for (const QUuid &id : chunk.exportIDs)
            if (const auto board = state.registered.value(id)) {
                // Stops at 0, because a board registered anew during the run never got this
                // chunk's hold and would otherwise fall to -1.
                board->exportHolds = std::max(0, board->exportHolds - 1);
                // The run drew the block an inline editor shows; the canvas goes back to
                // showing the board without it.
                const auto hidden = state.hiddenTextBlocks.constFind(id);
                // While another chunk still holds the board, the block stays. Only a board that
                // really lost a block is recomposited, as std::erase_if returns the number
                // removed.
                if (board->exportHolds == 0 && hidden != state.hiddenTextBlocks.constEnd()
                    && std::erase_if(board->textBlocks, [&](const VXTextBlock &block) { return block.id == *hidden; }))
                    hiding << id;
            }
        return hiding;
    });
    for (const QUuid &id : hidingAgain)
        core->recompositeBlocks(id);
    // Comes after the steps above because they look boards up in the engine's registry and would
    // skip one already unregistered.
    if (paused)
        for (const QUuid &id : chunk.registeredIDs)
            if (!takenOver(id))
                core->unregisterBoard(id);
    // Called last, when this chunk's holds are gone and the run's boards have been let go.
    core->releaseIdleReadbacks();
}
