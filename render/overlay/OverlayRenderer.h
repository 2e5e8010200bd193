#pragma once

#include "platform/SimdTypes.h"
#include "render/overlay/OverlayPicture.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct MultiOverlayKey;
struct RegisteredBoard;
struct VXImageBlock;
struct VXTextBlock;

// A board's text and image blocks drawn as one overlay picture, cached on the board
// while its key holds. Main thread: the cache belongs to it.
class OverlayRenderer
{
public:
    OverlayRenderer() = delete;

    // The board's blocks as one overlay request at its content size.
    [[nodiscard]] static MultiOverlayKey overlayKey(const RegisteredBoard &board);
    [[nodiscard]] static MultiOverlayKey overlayKey(const std::vector<VXTextBlock> &textBlocks,
        const std::vector<VXImageBlock> &imageBlocks, QSize textureSize, int spanLeftPx, int spanRightPx,
        Float2 sizeMeters);
    // Synchronous: the cached overlay while its key holds, else drawn on the spot.
    static std::optional<OverlayPicture> makeOverlayImage(RegisteredBoard &board);
    // Through the shared factory, which joins equal requests; `completion` runs on the
    // main thread. `interactive`: someone waits for this very picture, so the factory's
    // short delay for joining requests is the interactive one. `wanted`: as the factory
    // asks it; one no longer wanted answers with the overlay the board has. `atOnce`: as
    // the factory takes it.
    static void overlayImage(const std::shared_ptr<RegisteredBoard> &board,
        std::function<void(std::optional<OverlayPicture>)> completion, bool interactive = false,
        std::function<bool()> wanted = {}, bool atOnce = false);
};
