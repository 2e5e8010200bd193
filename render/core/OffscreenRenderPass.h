#pragma once

#include "platform/scene3d/Scene3DRenderThread.h"

#include <QImage>
#include <QSize>
#include <QUuid>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTimer;
class RenderEngineCore;
class Scene3DEntity;
struct Scene3DDrawList;
struct ReadbackTexture;
struct RegisteredBoard;
struct RenderEngineState;

// The per-board render pass of one engine: gives a board a render target, brings its
// scene up to date, draws it through the board's camera with the offscreen renderer,
// reads it back and publishes the readback once the GPU's fence says it is done.
//
// The loop thread runs the pass; the scene belongs to the main thread, so the pass hops
// there for set-up, population and taking the draw list, and waits for that hop only
// while the loop has not been cancelled. The renderer draws on a thread of its own;
// the main thread polls for finished pictures with a timer, never waiting.
class OffscreenRenderPass : public std::enable_shared_from_this<OffscreenRenderPass>
{
public:
    // The GPU side; tests replace it to complete frames by hand and in any order.
    struct Gpu {
        std::function<std::variant<Scene3DRenderTicket, Scene3DRenderError>(
            const Scene3DEntity &root, const Scene3DEntity &camera, QSize pixelSize)>
            submit;
        std::function<Scene3DFrameState(Scene3DRenderTicket)> poll;
        // Reads the finished frame into `into`, the readback's own picture, reusing its
        // pixels where it can; false when there is none.
        std::function<bool(Scene3DRenderTicket, QImage &into)> readback;
        std::function<void(Scene3DRenderTicket)> release;
        // Draws a list already taken from the scene; `submit` is used when it is not set.
        std::function<std::variant<Scene3DRenderTicket, Scene3DRenderError>(
            std::shared_ptr<const Scene3DDrawList> list)>
            submitDrawList;
        // The renderer's failure to make its context, which may come after frames were
        // taken: they then end unread. Unset: only submits fail.
        std::function<std::optional<Scene3DRenderError>()> contextError;
    };
    // Brings a board's scene up to date before it is drawn (main thread); calls `done`
    // when it has ended, at once or later.
    using Populator = std::function<void(const std::shared_ptr<RegisteredBoard> &board, std::function<void()> done)>;

    static constexpr int readbackPixelFormat = QImage::Format_ARGB32_Premultiplied;
    static constexpr int maxReadbackSpares = 3;
    static constexpr double manipulatedReadbackInterval = 1.0 / 60;
    static constexpr double settlingReadbackInterval = 0.1;
    // A board the canvas shows smaller than its size is drawn at the size shown, never
    // below this on its longer side (the least picture the canvas keeps), and scaled up.
    static constexpr int leastRasterSide = 800;
    // Samples a pixel of such a smaller drawing takes.
    static constexpr int rasterSamples = 4;

    explicit OffscreenRenderPass(RenderEngineCore &core);
    ~OffscreenRenderPass();
    OffscreenRenderPass(const OffscreenRenderPass &) = delete;
    OffscreenRenderPass &operator=(const OffscreenRenderPass &) = delete;

    // Makes a pass and has the engine's loop draw through it. Main thread, before boards
    // are queued.
    static std::shared_ptr<OffscreenRenderPass> install(RenderEngineCore &core);

    void setGpu(Gpu gpu) { m_gpu = std::move(gpu); }
    void setPopulator(Populator populator) { m_populator = std::move(populator); }

    // The whole pass for the loop; false when it could not start. On the main thread the
    // main-thread steps run in line.
    bool run(const std::shared_ptr<RegisteredBoard> &board, QSize renderTargetSize);

    // Main thread: looks at every frame in flight without waiting and publishes the
    // finished ones.
    void pollFrames();
    // Main thread, for tests and measurements: polls until no frame is in flight or the
    // time is up; reports whether all finished.
    bool waitForFrames(std::chrono::milliseconds timeout);
    [[nodiscard]] int framesInFlight() const { return int(m_frames.size()); }
    // The renderer's failure, once one has happened (main thread).
    [[nodiscard]] std::optional<Scene3DRenderError> renderError() const { return m_renderError; }

    // Main thread: a render target of the board's textureSize.
    void setupTexture(RegisteredBoard &board);
    // With the state lock held: a settling board skips readbacks younger than the interval.
    [[nodiscard]] static bool skipsReadback(const RegisteredBoard &board, bool manipulated, double now);
    // With the state lock held: a spare of the rendered size, only for a board without
    // span extents and without an outstanding composite.
    [[nodiscard]] static std::shared_ptr<ReadbackTexture> takeSpareReadback(
        RegisteredBoard &board, int width, int height, int pixelFormat);
    // With the state lock held: boards with span extents keep no spares; others keep 3.
    // A spare keeps no pixels: its memory goes back to the picture pool, which the next
    // readback of any board draws from.
    static void recycleReadback(std::shared_ptr<ReadbackTexture> texture, RegisteredBoard &board);
    // Lets go of the picture a readback holds; the texture itself stays usable.
    static void releasePixels(ReadbackTexture &texture);
    // With the state lock held: the board lets go of its readback's pictures and shows
    // none until its next pass is read back.
    static void releaseReadbacks(RegisteredBoard &board);
    // With the state lock held: takes the pixels of the board's readback, which stays
    // the board's (its size, hit geometry and the list it showed still stand) but can no
    // longer be composited; the board is drawn again when it next needs them.
    [[nodiscard]] static QImage takeShownPixels(RegisteredBoard &board);
    // Whether a readback still holds the pixels it was read into.
    [[nodiscard]] static bool holdsPixels(const ReadbackTexture &texture);
    // Main thread: a finished readback becomes the board's unless its render target was
    // replaced since it was encoded.
    void publishReadback(const QUuid &artboardID, const std::shared_ptr<ReadbackTexture> &readback,
        std::uint64_t encodeSeq, std::uint64_t generation);

    // With the state lock held: whether the board's newest pass drew its own columns
    // narrower than `width` (and than its full width), so that a picture that wide needs it drawn again.
    [[nodiscard]] static bool drawnNarrowerThan(const RegisteredBoard &board, int width);

    // The picture a readback texture holds.
    [[nodiscard]] static QImage readbackImage(const ReadbackTexture &texture);

private:
    struct Frame {
        std::optional<Scene3DRenderTicket> ticket;
        // What the frame draws, for its readback to remember.
        std::shared_ptr<const Scene3DDrawList> drawList;
        // Shows the board's current pixels again instead of drawing.
        bool reused = false;
        // Rides on the board's frame in flight, which draws the same list.
        bool followed = false;
        QUuid artboardID;
        // Whose frames in flight it counts among.
        std::weak_ptr<RegisteredBoard> board;
        std::shared_ptr<ReadbackTexture> readback;
        std::uint64_t encodeSeq = 0;
        std::uint64_t generation = 0;
        // Its address stands for the command buffer in the engine's pending set.
        std::shared_ptr<int> identity;
    };
    struct Rendered {
        std::optional<Scene3DRenderTicket> ticket;
        std::shared_ptr<const Scene3DDrawList> drawList;
        // A settle pass over the scene the board already shows: nothing was drawn.
        bool reused = false;
        // A settle pass over the scene of the board's frame in flight: nothing was drawn,
        // and that frame's readback stands for it.
        bool followed = false;
        double returnedAt = 0;
        // False when the board had left the engine before its turn on the main thread.
        bool started = true;
    };
    struct Hop;

    // Starts `work` on the main thread and waits until it calls its hop's finish; false
    // when the loop was cancelled first (the work then finds its hop abandoned).
    bool onMainThread(const std::function<void(const std::shared_ptr<Hop> &)> &work, Rendered *result = nullptr);
    // Shows the board, aims its camera, populates it and submits it; `finish` runs with
    // what was submitted.
    void renderBoard(const std::shared_ptr<RegisteredBoard> &board, std::function<void(Rendered)> finish);
    Rendered submit(RegisteredBoard &board, Scene3DEntity &activeCamera);
    // Main thread: the size to draw the board at, as wide as the canvas shows it; records it.
    [[nodiscard]] QSize rasterSize(RegisteredBoard &board) const;
    // Main thread: remembers the renderer's failure; the first loss of the context is
    // logged and announced to the windows once.
    void noteRenderError(Scene3DRenderError error);
    // Main thread: whether a settle pass would draw exactly the picture the board holds,
    // with nothing of the board still in flight.
    [[nodiscard]] bool showsAlready(const RegisteredBoard &board, const Scene3DDrawList &list) const;
    // Main thread: whether a settle pass, or one the loop queued on its own, can take the
    // board's newest frame in flight, which draws the same list, as its own; if so, that
    // frame carries its readback.
    bool followsFrameInFlight(RegisteredBoard &board, const Scene3DDrawList &list);
    // With the state lock held: a readback of the board's render size, spare or new.
    [[nodiscard]] std::shared_ptr<ReadbackTexture> takeReadback(RegisteredBoard &board);
    // With the state lock held: a frame of the board has left the renderer.
    static void frameLeftRenderer(const Frame &frame);
    void showOnly(RegisteredBoard &board);
    void aimCamera(const RegisteredBoard &board, Scene3DEntity *&activeCamera);
    void commit(Frame frame);
    // With the state lock held: whether a finished frame's readback would be shown.
    [[nodiscard]] bool readbackWanted(const RenderEngineState &state, const Frame &frame) const;
    void keepUnreadReadback(const Frame &frame);
    void commandBufferCompleted(const Frame &frame, bool readBack);
    void refreshSpanDependents(const QUuid &artboardID);
    void postArtboardDidRender(const QUuid &artboardID);
    Gpu &gpu();

    RenderEngineCore &m_core;
    Gpu m_gpu;
    Populator m_populator;
    std::unique_ptr<Scene3DRenderThread> m_renderer;
    std::optional<Scene3DRenderError> m_renderError;
    std::vector<Frame> m_frames;
    std::unique_ptr<QTimer> m_pollTimer;
};
