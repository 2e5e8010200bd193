#pragma once

#include "platform/scene3d/Scene3DRenderer.h"

#include <QImage>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct Scene3DDrawList;

// A Scene3DRenderer on a thread of its own: the caller hands over draw lists and later
// takes the finished pictures, so neither drawing, texture uploads nor reading the
// frame back ever block the caller. The context is made on the render thread after the
// first submit, so loading the driver never blocks the caller either, and is current
// only there; when it cannot be made, the frames asked for until then end undrawn,
// `contextError` says why and later submits fail at once. Called from the thread of
// the application object.
class Scene3DRenderThread
{
public:
    Scene3DRenderThread();
    explicit Scene3DRenderThread(Scene3DRenderer::ContextFactory contextFactory);
    // Waits for the frame being drawn, frees the GPU resources on the render thread
    // and ends it.
    ~Scene3DRenderThread();
    Scene3DRenderThread(const Scene3DRenderThread &) = delete;
    Scene3DRenderThread &operator=(const Scene3DRenderThread &) = delete;

    std::variant<Scene3DRenderTicket, Scene3DRenderError> submit(std::shared_ptr<const Scene3DDrawList> list);
    // Never waits: `complete` once the picture is ready, or once drawing it failed.
    Scene3DFrameState poll(Scene3DRenderTicket ticket);
    // Swaps the finished picture into `into`, whose old pixels the render thread reads
    // the next frame of their size into; false while pending, unknown, or when the
    // frame could not be drawn. Releases the ticket either way once it is done.
    bool readback(Scene3DRenderTicket ticket, QImage &into);
    // Drops a frame, drawn or not, without reading it.
    void release(Scene3DRenderTicket ticket);
    // Frees pictures, GPU buffers and the pixel memory of pictures let go (see
    // Scene3DPictureBuffers) kept for later frames.
    void releaseSpareMemory();
    // Once no frame has been asked for this long, the pictures kept for later frames and
    // the pool's pixel memory are freed, and the allocator gives what it holds unused back
    // to the system; twice as long, and the render targets and GPU read-back buffers
    // go too. Set before the first submit.
    void setIdleTrimDelay(std::chrono::milliseconds delay);
    // Called on the render thread each time a frame is done, drawn or not, so the caller
    // can look for it at once instead of polling often. Set before the first submit.
    void setFrameDoneNotifier(std::function<void()> notify);
    [[nodiscard]] std::optional<Scene3DRenderError> contextError() const;
    // Bytes of the render targets, read-back buffers and recent pictures the render
    // thread keeps for later frames, as of its last frame or trim.
    [[nodiscard]] std::size_t keptFrameBytes() const;

    // Ends the render thread now (idempotent); later submits fail as without a context.
    void stop();
    [[nodiscard]] bool isRunning() const;
    // Render threads not yet ended in this process.
    [[nodiscard]] static int runningCount();
    // Ends every render thread: run when the application object goes, since neither a
    // context nor its surface may outlive it.
    static void stopAll();

private:
    struct Private;
    std::shared_ptr<Private> d;
};
