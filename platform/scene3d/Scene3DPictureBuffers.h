#pragma once

#include <QImage>
#include <memory>

// Pixel memory for large pictures, handed back here once the last copy of a picture
// is gone and kept for the next picture of that size instead of being returned to the
// system. Fresh memory costs a page fault per 4 KiB when first written, tens of
// milliseconds for a full-size board; under some hypervisors those faults also hold up
// the process's other threads, the event loop among them. Thread-safe; pictures may
// outlive the pool.
class Scene3DPictureBuffers
{
public:
    // Keeps at most `keptBytes` of unused pixel memory.
    explicit Scene3DPictureBuffers(qsizetype keptBytes);
    ~Scene3DPictureBuffers();
    Scene3DPictureBuffers(const Scene3DPictureBuffers &) = delete;
    Scene3DPictureBuffers &operator=(const Scene3DPictureBuffers &) = delete;

    // The one the render thread reads frames into and the compositor draws with.
    static Scene3DPictureBuffers &shared();

    // A picture of `size` in `format` whose pixels are undefined; null when the size is
    // empty or no memory was left. Frees kept memory beyond the limit.
    [[nodiscard]] QImage take(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    // Frees every kept buffer.
    void clear();
    [[nodiscard]] qsizetype keptBytes() const;

private:
    struct Shared;
    std::shared_ptr<Shared> d;
};
