// Here rather than in render/overlay/: it reads and caches on the board record.
#include "platform/ThreadHandOff.h"
#include "render/board/RegisteredBoard.h"
#include "render/overlay/OverlayRenderer.h"
#include "render/overlay/OverlayTextureFactory.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

bool hasBlocks(const RegisteredBoard &board)
{
    return !board.textBlocks.empty() || !board.imageBlocks.empty();
}

// Keeps a new overlay on the board; a failure leaves the cache and answers with it.
std::optional<OverlayPicture> adopt(RegisteredBoard &board, const MultiOverlayKey &key, const TextTextureResult &result)
{
    // A success replaces both the picture and its key. A failure touches neither, so the cache
    // still carries the older key and the next request misses and draws again.
    if (const auto *success = result.asSuccess()) {
        OverlayPicture overlay(
            success->image, success->bounds.toRect(), OverlayTextureFactory::canvasPixels(key.canvasSizePx));
        board.cachedOverlay = std::pair { key, overlay };
        return overlay;
    }
    // This picture may have been drawn for other blocks or another canvas size, as its key is not
    // compared here. A board that never had an overlay gets none.
    if (board.cachedOverlay)
        return board.cachedOverlay->second;
    return std::nullopt;
}

std::optional<OverlayPicture> cachedFor(const RegisteredBoard &board, const MultiOverlayKey &key)
{
    if (board.cachedOverlay && board.cachedOverlay->first == key)
        return board.cachedOverlay->second;
    return std::nullopt;
}

} // namespace

MultiOverlayKey OverlayRenderer::overlayKey(const RegisteredBoard &board)
{
    return overlayKey(
        board.textBlocks, board.imageBlocks, board.textureSize, board.spanLeftPx, board.spanRightPx, board.sizeMeters);
}

std::optional<OverlayPicture> OverlayRenderer::makeOverlayImage(RegisteredBoard &board)
{
    if (!hasBlocks(board)) {
        // Dropped so that a failed drawing, once blocks are added again, cannot answer with the
        // overlay of blocks since removed.
        board.cachedOverlay.reset();
        return std::nullopt;
    }
    const MultiOverlayKey key = overlayKey(board);
    if (auto cached = cachedFor(board, key))
        return cached;
    const TextTextureResult result = OverlayTextureFactory::renderBoardOverlay(key.textDescriptors,
        key.imageDescriptors, key.canvasSizePx, key.cgScale, OverlayTextureFactory::systemAccentColor());
    return adopt(board, key, result);
}

// Without blocks or with a matching cache entry, `completion` runs before this returns. Otherwise
// it runs later from the main event loop, so callers must cope with both orders.
void OverlayRenderer::overlayImage(const std::shared_ptr<RegisteredBoard> &board,
    std::function<void(std::optional<OverlayPicture>)> completion, bool interactive, std::function<bool()> wanted,
    bool atOnce)
{
    if (!hasBlocks(*board)) {
        board->cachedOverlay.reset();
        completion(std::nullopt);
        return;
    }
    const MultiOverlayKey key = overlayKey(*board);
    if (auto cached = cachedFor(*board, key)) {
        completion(cached);
        return;
    }
    // The interactive flag goes only on the copy sent to the factory. The overlay is cached under
    // the plain key, the one later lookups build.
    MultiOverlayKey request = key;
    request.interactive = interactive;
    OverlayTextureFactory::shared().overlayImage(
        request,
        [board, key, completion = std::move(completion)](const TextTextureResult &result) {
            // The board's cache belongs to the main thread.
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                handedOver([board, key, result, completion] { completion(adopt(*board, key, result)); }),
                Qt::QueuedConnection);
        },
        std::move(wanted), atOnce);
}
