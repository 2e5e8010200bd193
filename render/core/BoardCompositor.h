#pragma once

#include "render/core/RenderEngineCore.h"

#include <QImage>
#include <QUuid>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class EngineLifeline;
struct ReadbackTexture;

// Turns a board's latest readback into its picture: background, shadow, overlay and
// neighbours' strips, composited off the main thread on the composite queue and
// published to the image store, or composed for export.
class BoardCompositor
{
public:
    BoardCompositor(RenderEngineCore &core, EngineLifeline &lifeline, int activeProcessors);
    ~BoardCompositor();

    [[nodiscard]] static int queueWidth(int activeProcessors);
    [[nodiscard]] QThreadPool &compositeQueue() { return *m_compositeQueue; }
    void setCompositeRunner(RenderEngineCore::CompositeRunner runner) { m_compositeRunner = std::move(runner); }
    [[nodiscard]] LiveCompositor &liveCompositor();
    // Any thread: composites handed to the composite queue that have not ended yet, and
    // how many may wait there before drawing more boards would only hold more full-size
    // readbacks until their turn.
    [[nodiscard]] int compositesUnfinished() const { return m_compositesUnfinished->load(); }
    [[nodiscard]] int compositeBacklogLimit() const;
    // How many boards keep their overlays and full-size readbacks between composites:
    // those being edited, not every board of a large document. Once nothing is left to
    // draw or composite, only the board composited last keeps them, and before the
    // document first came to rest only that one does.
    static constexpr int maxKeptOverlays = 4;

    // Main thread.
    // `interactiveOverlay`: the overlay is drawn after the factory's interactive delay.
    void refreshComposite(const QUuid &artboardID, const std::shared_ptr<ArtboardImageStore> &store,
        std::function<void()> done, bool interactiveOverlay = false);
    void recompositeNow(const QUuid &artboardID);
    // Main thread: still boards that were not shown lately let go of their readbacks'
    // pixels; they are drawn again when a composite needs them.
    void releaseIdleReadbacks();
    void composeExportImage(const QUuid &artboardID, bool includeBackground, bool includeTextAndImages, double scale,
        std::function<void(std::variant<QImage, LiveExportError>)> completion);
    [[nodiscard]] static std::variant<QImage, LiveExportError> fitExportImage(
        const QImage &image, const QString &boardName, double width, double height);

private:
    // Main thread: the composite runs off the main thread; `resume` gets its image back
    // here unless the engine has gone meanwhile.
    void runCompositeOffMain(CompositeRequest request, std::function<void(std::optional<QImage>)> resume);

    // Main thread: the board being shown keeps its full-size overlay and readback for its
    // next composites; those of boards shown longer ago are let go.
    void keepOverlayOf(const std::shared_ptr<RegisteredBoard> &board);
    [[nodiscard]] bool keepsOverlayOf(const RegisteredBoard &board) const;
    // Main thread: the board's full-size overlay goes, unless an export still holds the board.
    void letGoOfOverlay(RegisteredBoard &board);
    // Main thread: whether the board's readback has lost its pixels; if so the board is
    // queued to be drawn again, and its composite follows that.
    bool redrawsForPixels(const QUuid &artboardID, ReadbackTexture &texture);
    // Main thread: the board's new picture goes into the store.
    void storePicture(ArtboardImageStore &store, const QUuid &artboardID, QImage image, int fullWidth);

    RenderEngineCore &m_core;
    // Newest first.
    std::deque<std::weak_ptr<RegisteredBoard>> m_overlayKeepers;
    EngineLifeline &m_lifeline;
    std::unique_ptr<QThreadPool> m_compositeQueue;
    // Shared with the queued work, which may end after the compositor.
    std::shared_ptr<std::atomic<int>> m_compositesUnfinished = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<LiveCompositor> m_liveCompositor;
    RenderEngineCore::CompositeRunner m_compositeRunner;
    bool m_idleReleaseScheduled = false;
    // Whether the document has once had nothing left to draw or composite.
    bool m_restedOnce = false;
};
