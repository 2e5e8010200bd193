#pragma once

#include "platform/scene3d/Scene3DRenderError.h"

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QOpenGLContext;
class Scene3DEntity;
struct Scene3DDrawList;

struct Scene3DRenderTicket {
    std::uint64_t value = 0;
    friend bool operator==(const Scene3DRenderTicket &, const Scene3DRenderTicket &) = default;
};

enum class Scene3DFrameState { pending, complete, unknown };

// Draws an entity tree offscreen through one camera into an image of a given pixel
// size (4× multisampled, transparent background). Submitting encodes the frame and
// its readback and returns at once; the GPU's progress is polled through a fence so
// that the caller's thread never waits on the driver. Main thread only.
class Scene3DRenderer
{
public:
    // Makes the context to render with; the renderer creates it when it is not created yet.
    using ContextFactory = std::function<std::unique_ptr<QOpenGLContext>()>;

    // An OpenGL 3.3 core context on an offscreen surface.
    Scene3DRenderer();
    explicit Scene3DRenderer(ContextFactory contextFactory);
    ~Scene3DRenderer();
    Scene3DRenderer(const Scene3DRenderer &) = delete;
    Scene3DRenderer &operator=(const Scene3DRenderer &) = delete;

    // The context is made on the first submit and tried only once: when it fails,
    // every submit returns `contextUnavailable`; the warning is logged once per process.
    std::variant<Scene3DRenderTicket, Scene3DRenderError> submit(
        const Scene3DEntity &root, const Scene3DEntity &camera, QSize pixelSize);
    std::variant<Scene3DRenderTicket, Scene3DRenderError> submit(const Scene3DDrawList &list);
    // `timeoutNanoseconds` bounds a wait for completion; 0 only looks.
    Scene3DFrameState poll(Scene3DRenderTicket ticket, std::uint64_t timeoutNanoseconds = 0);
    // The finished frame as premultiplied ARGB32, releasing the ticket; none while pending or for an unknown ticket.
    std::optional<QImage> readback(Scene3DRenderTicket ticket);
    // The same into `into`, whose pixels are overwritten in place when it already has
    // the frame's size and format and is not shared; false while pending or unknown.
    bool readback(Scene3DRenderTicket ticket, QImage &into);
    // Drops a frame without reading it.
    void release(Scene3DRenderTicket ticket);

    // Frees the read-back buffers and render targets kept for later frames, and the GPU
    // copies of textures and meshes nothing draws any more; frames in flight keep theirs.
    void releaseSpareMemory();
    // Bytes of read-back buffers kept for later frames.
    [[nodiscard]] std::size_t spareBufferBytes() const;
    // Bytes of the render targets and read-back buffers kept for later frames.
    [[nodiscard]] std::size_t keptFrameBytes() const;
    // Items of the last frame submitted that lay wholly behind a later opaque piece and
    // were not drawn.
    [[nodiscard]] std::size_t hiddenItemsOfLastFrame() const;
    // Items of the last frame that lay wholly behind a later opaque piece's plane and were
    // drawn only around the part of the raster it covers.
    [[nodiscard]] std::size_t partlyDrawnItemsOfLastFrame() const;
    // Textures that have a copy on the GPU.
    [[nodiscard]] std::size_t gpuTextureCount() const;

    // The context failure, once one has happened.
    [[nodiscard]] std::optional<Scene3DRenderError> contextError() const;

    // The context in three steps when another thread draws, so that loading the driver
    // never holds up the thread of the application object: `createContext` on the thread
    // that will draw, `createSurface` then on the thread of the application object, where
    // the surface must be made (cheap once the driver is loaded), and `finishContext` back
    // on the drawing thread, which alone draws from then on. Each is false once the
    // context has failed.
    bool createContext();
    bool createSurface();
    bool finishContext();
    // On the thread that draws: frees every GPU resource and the context, so nothing
    // is left for a thread that has ended.
    void releaseGpu();
    // Then, on the thread of the application object: frees the surface, which may not
    // outlive the application object.
    void releaseSurface();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
