#pragma once

#include <QImage>
#include <cstddef>
#include <memory>

// Pixel memory for large pictures, handed back here once the last copy of a picture
// is gone and kept for the next picture of that size instead of being returned to the
// system. Fresh memory costs a page fault per 4 KiB when first written, tens of
// milliseconds for a full-size board; under some hypervisors those faults also hold up
// the process's other threads, the event loop among them. Thread-safe; pictures may
// outlive the pool.
class Scene3DPictureBuffers
{
    struct Shared;

public:
    // Keeps at most `keptBytes` of unused pixel memory.
    explicit Scene3DPictureBuffers(qsizetype keptBytes);
    ~Scene3DPictureBuffers();
    Scene3DPictureBuffers(const Scene3DPictureBuffers &) = delete;
    Scene3DPictureBuffers &operator=(const Scene3DPictureBuffers &) = delete;

    // The one the render thread reads frames into and the compositor draws with.
    static Scene3DPictureBuffers &shared();

    // Blocks of this size or more are mapped from the system one by one (see below). The
    // canvas keeps a board's picture at 800 pixels or more on its longer side, 1.2 MiB for
    // a phone screenshot: served from the arenas, each picture an export replaced left a
    // hole there that the next could not reuse, and the arenas grew by one picture a board.
    static constexpr std::size_t largeBlockBytes = std::size_t(1) << 20;
    // Has the allocator map every block of largeBlockBytes or more on its own, so that
    // freeing a picture (a board is 14 MiB) gives its memory back to the system at once.
    // Otherwise the allocator adapts to large blocks by serving them from the arenas of
    // the threads that made them, where the memory stays resident once freed until an
    // idle trim gives it back, and the next export faults it in again. Process-wide.
    static void mapLargeBlocksAlone();

    // A picture of `size` in `format` whose pixels are undefined; null when the size is
    // empty or no memory was left. Frees kept memory beyond the limit.
    [[nodiscard]] QImage take(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    // A transparent picture of `size`, one shared by every caller of that size: its
    // memory comes zeroed from the system, so pixels nobody writes cost none. A painter or
    // a write detaches a copy first, as QImage does with any shared picture.
    [[nodiscard]] static QImage blank(QSize size);
    // Whether `picture` is the blank of its size, untouched.
    [[nodiscard]] static bool isBlank(const QImage &picture);
    // Frees kept memory beyond the limit, oldest first: for a caller that let go of many
    // pictures at once and takes none soon.
    void trim();
    // Frees every kept buffer.
    void clear();
    [[nodiscard]] qsizetype keptBytes() const;

    // More kept while it lives, for a run that lets its pictures go and takes more of
    // their size at its own pace: an export's pictures in flight outnumber what is kept,
    // and each one freed would be mapped and faulted in afresh a board or two later.
    class KeepingMore
    {
    public:
        KeepingMore(Scene3DPictureBuffers &buffers, qsizetype bytes);
        // Back to the limit, freeing what it kept beyond it.
        ~KeepingMore();
        KeepingMore(const KeepingMore &) = delete;
        KeepingMore &operator=(const KeepingMore &) = delete;

    private:
        std::shared_ptr<Shared> m_shared;
        qsizetype m_bytes = 0;
    };

private:
    std::shared_ptr<Shared> d;
};
