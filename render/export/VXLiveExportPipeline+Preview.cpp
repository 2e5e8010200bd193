/*
 * Renders artboards as small preview images and hands each to a callback as it is finished. Boards
 * are planned into chunks, and each round on a chunk acquires the session gate, prepares the
 * boards, composes them one after another, restores the chunk and ends the session. Background
 * runs can be interrupted by more urgent work, in which case the undelivered boards go round
 * again. Restoring has to come before the session ends, because the next holder of the gate may
 * then start drawing.
 */
#include "model/core/VXArtboard.h"
#include "platform/TaskOutcome.h"
#include "render/LiveCompositorFilters.h"
#include "render/RenderLogging.h"
#include "render/board/RegisteredBoard.h"
#include "render/core/BoardSpans.h"
#include "render/core/LiveExportError.h"
#include "render/core/RenderEngineCore.h"
#include "render/export/LiveExportFrontEnd.h"
#include "render/export/RenderSessionGate.h"
#include "render/export/VXLiveExportPipeline.h"
#include "render/export/VXLiveExportPipelineAwait.h"
#include "render/export/VXRenderExporter.h"

#include <QColorSpace>
#include <QCoro/QCoroTask>
#include <QPainter>
#include <cmath>

namespace {

// Rethrowing is how the type behind an exception_ptr can be tested. The pointer must not be null,
// so callers check that first.
bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A run that gave way leaves the boards it had yet to deliver and that nobody else shows
// out of the engine's queue: the work it gave way to would otherwise be drawn after them.
void dropUndrawnBoards(
    RenderEngineCore &engine, const VXLiveExportPipeline::PreparedChunk &prepared, const QSet<QUuid> &delivered)
{
    engine.withState([&](RenderEngineState &state) {
        for (const QUuid &id : prepared.exportIDs) {
            const auto board = state.registered.value(id);
            // Boards already handed over, no longer registered or not marked export-only keep
            // their place in the queue.
            if (delivered.contains(id) || !board || !board->exportOnly)
                continue;
            state.dirtyQueue.removeAll(id);
            // Without this the board would still count as having settle passes to run after
            // leaving the queue.
            board->settlePassesRemaining = 0;
        }
    });
}

} // namespace

// Fits the longer side to maxPixelSize and keeps the proportions, never enlarging: 4000x2000 with
// a limit of 1000 gives a factor of 0.25 and 1000x500. An image that already fits is returned as
// it is.
QImage VXLiveExportPipeline::downscaled(const QImage &image, double maxPixelSize)
{
    const int w = image.width();
    const int h = image.height();
    const double factor = maxPixelSize / std::max(std::max(w, h), 1);
    if (factor >= 1)
        return image;
    // A very thin image would round to zero on its short side: 4000x1 at 0.25 gives a height of 0,
    // which is raised to 1.
    const int newWidth = std::max(1, int(std::lround(w * factor)));
    const int newHeight = std::max(1, int(std::lround(h * factor)));
    QImage shrunk = redrawnAtSize(image, QSize(newWidth, newHeight), QImage::Format_ARGB32_Premultiplied);
    // If the redraw yields no image, the full-size picture is delivered, so a preview can exceed
    // the limit.
    return shrunk.isNull() ? image : shrunk;
}

// A coroutine that takes its lists and options by value, since both are used after suspensions
// that the caller's own objects may not outlive.
QCoro::Task<void> VXLiveExportPipeline::renderPreviews(Artboards artboards, PreviewOptions options)
{
    // Keeps the pipeline alive across every suspension below; the engine is held the same way.
    const auto self = shared_from_this();
    const std::shared_ptr<RenderEngineCore> engine = core.lock();
    if (!engine) {
        qCInfo(lcLiveExport).noquote() << QStringLiteral("Live preview: aborted, engine core is gone");
        co_return;
    }
    const CancellationToken token = options.cancellation;
    auto bakes = shapeBakesIdle(shapeBakeWait);
    // Waited for before the gate is requested, so the wait does not hold up other sessions.
    co_await bakes;
    const double scale = clampedScale(options.scale);
    // Without an explicit context, the boards being previewed serve as their own context.
    const QList<PlannedChunk> chunks = planChunks(artboards, options.context.value_or(artboards));
    const int n = int(chunks.size());
    qCInfo(lcLiveExport).noquote()
        << QStringLiteral("Live preview: start, %1 board(s) in %2 chunk(s)").arg(artboards.size()).arg(n);
    auto deliver = [&](const std::shared_ptr<VXArtboard> &board, const std::optional<QImage> &image) {
        if (options.onItem)
            options.onItem(board, image);
    };

    RenderSessionGate &gate = VXRenderExporter::sessionGate();
    // Background work gives the gate up between two boards once work someone waits for
    // queues behind it, and queues again for the boards it has left.
    const bool yields = options.session.urgency == RenderUrgency::background;
    for (int i = 1; i <= n; ++i) {
        const PlannedChunk &chunk = chunks.at(i - 1);
        // The boards of this chunk still to be delivered. The inner loop takes one gate session
        // per round and shrinks this list until it is empty.
        Artboards left = chunk.boards;
        while (!left.isEmpty()) {
            if (token.isCancelled()) {
                qCInfo(lcLiveExport).noquote()
                    << QStringLiteral("Live preview: cancelled before chunk %1/%2").arg(i).arg(n);
                co_return;
            }
            try {
                co_await gate.acquire(token, options.session);
            } catch (const SessionSupersededError &) {
                qCInfo(lcLiveExport).noquote()
                    << QStringLiteral("Live preview: superseded while queued for the session gate (chunk %1/%2)")
                           .arg(i)
                           .arg(n);
                // Only a superseded run reports back this way; a cancelled one returns without
                // calling it.
                if (options.onSuperseded)
                    options.onSuperseded();
                co_return;
            } catch (const CancellationError &) {
                qCInfo(lcLiveExport).noquote()
                    << QStringLiteral("Live preview: cancelled while queued for the session gate (chunk %1/%2)")
                           .arg(i)
                           .arg(n);
                co_return;
            }
            qCInfo(lcLiveExport).noquote()
                << QStringLiteral("Live preview: session gate acquired for chunk %1/%2 (%3 board(s))")
                       .arg(i)
                       .arg(n)
                       .arg(left.size());
            if (frontEnd)
                frontEnd->beginTemporaryResume();

            QSet<QUuid> deliveredIDs;
            std::optional<PreparedChunk> prepared;
            const Artboards boards = left;
            // Background work gives way the moment work someone waits for queues, even in the
            // middle of a board that is slow to settle: that work then starts within one pass.
            const CancellationToken drawToken = yields ? CancellationToken() : token;
            // The caller's cancellation still has to reach the separate draw token, so it is
            // passed on.
            const auto handOn = yields ? token.onCancel([drawToken] { drawToken.cancel(); }) : 0;
            const qint64 watch
                = yields ? gate.watchForMoreUrgent(options.session.urgency, [drawToken] { drawToken.cancel(); }) : 0;
            // Awaited at once, so the chunk's locals it names outlive it.
            auto drawing = captured([&]() -> QCoro::Task<> {
                // The token may have been cancelled while the handlers above were being set up,
                // and nothing has been prepared yet.
                drawToken.throwIfCancelled();
                // Stored outside the lambda so that the chunk can be restored even when a later
                // step throws.
                prepared = prepareChunk(boards, chunk.contextBoards, engine, scale);
                // Each board is handed over as soon as it has settled, while the rest still draw.
                // Background work draws one board at a time, so that what it gives way to finds
                // no other board of it being drawn.
                const auto chunkSettling = yields
                    ? nullptr
                    : std::make_shared<SettlingBoards>(*engine, prepared->exportIDs, settleTimeout, drawToken);
                const auto settlingFor = [&](const VXArtboard &board) {
                    if (chunkSettling)
                        return chunkSettling;
                    // The board is waited for together with the boards its spans link it to, not
                    // with the whole chunk.
                    const QList<QUuid> linked = engine->withState([&](RenderEngineState &state) {
                        return BoardSpans::spanLinkedBoardIDs(state, { board.id() });
                    });
                    return std::make_shared<SettlingBoards>(*engine, linked, settleTimeout, drawToken);
                };
                for (const auto &board : boards) {
                    drawToken.throwIfCancelled();
                    const auto settling = settlingFor(*board);
                    std::optional<QImage> image;
                    auto composed = captured([&] {
                        return composeOnceSettled(settling, *engine, *board, options.includeBackground,
                            options.includeTextAndImages, scale, drawToken, QStringLiteral("Live preview"));
                    });
                    // Cancellation ends the round, while any other failure costs only this board:
                    // it is logged and delivered without an image.
                    const std::exception_ptr boardFailure = (co_await composed).into(image);
                    if (boardFailure && isCancellation(boardFailure))
                        std::rethrow_exception(boardFailure);
                    if (boardFailure)
                        qCInfo(lcLiveExport).noquote()
                            << QStringLiteral("Live preview: compose failed for '%1': %2")
                                   .arg(board->name(), LiveExportError::describe(boardFailure));
                    // Recorded before the callback runs, and for failed boards too, so no later
                    // step delivers the board a second time or queues it again.
                    deliveredIDs.insert(board->id());
                    deliver(
                        board, image ? std::optional<QImage>(downscaled(*image, options.maxPixelSize)) : std::nullopt);
                }
            });
            // The failure is kept as a value, so the cleanup below runs however the drawing ended.
            std::exception_ptr failure = (co_await drawing).failure;
            if (yields) {
                // Both registrations belong to this round's draw token; the next round makes its
                // own.
                gate.stopWatching(watch);
                token.removeHandler(handOn);
            }
            // Given way to waiting work: the boards left queue again.
            if (failure && yields && drawToken.isCancelled() && !token.isCancelled() && isCancellation(failure))
                failure = nullptr;
            if (prepared && !failure && deliveredIDs.size() < boards.size())
                dropUndrawnBoards(*engine, *prepared, deliveredIDs);
            if (prepared)
                restoreChunk(*prepared, engine, options.paused, scale);
            // Pairs with the acquire at the top of the round. The release is queued on the
            // application's event loop rather than done here.
            endRenderSession(self);
            if (failure && isCancellation(failure)) {
                qCInfo(lcLiveExport).noquote()
                    << QStringLiteral("Live preview: cancelled mid-chunk %1/%2 after %3/%4 delivery(ies)")
                           .arg(i)
                           .arg(n)
                           .arg(deliveredIDs.size())
                           .arg(boards.size());
                // Boards not yet delivered get no callback when the run is cancelled.
                co_return;
            }
            if (failure) {
                qCInfo(lcLiveExport).noquote()
                    << QStringLiteral("Live preview: chunk failed: %1").arg(LiveExportError::describe(failure));
                // Boards the failed chunk did not reach are still answered, with no image, so the
                // callback hears about each of them.
                for (const auto &board : boards)
                    if (!deliveredIDs.contains(board->id()))
                        deliver(board, std::nullopt);
                // Leaves only the inner loop: the run goes on with the next chunk.
                break;
            }
            // With five boards and two delivered before giving way, three stay and the loop
            // acquires the gate again for them. When all were delivered the list is empty and the
            // chunk is done.
            left.removeIf([&](const std::shared_ptr<VXArtboard> &board) { return deliveredIDs.contains(board->id()); });
            // Set after the first round, so every later acquire carries it, including those for
            // following chunks.
            options.session.rejoins = true;
            if (!left.isEmpty())
                qCInfo(lcLiveExport).noquote()
                    << QStringLiteral("Live preview: gave way to waiting work with %1 board(s) of chunk %2/%3 left")
                           .arg(left.size())
                           .arg(i)
                           .arg(n);
        }
    }
    qCInfo(lcLiveExport).noquote() << QStringLiteral("Live preview: run complete");
}
