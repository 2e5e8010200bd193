#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <optional>

namespace {

// Unused memory kept between pictures: two full-size boards, what one frame and its
// composite take. More sat idle on top of every picture in use while a document is
// first drawn.
constexpr qsizetype sharedKeptBytes = qsizetype(32) << 20;

struct Buffer {
    void *memory = nullptr;
    qsizetype bytes = 0;
};

// Bytes in a row padded to 32 bits, as QImage lays it out; nothing for a picture QImage
// cannot hold.
std::optional<qsizetype> bytesPerLineFor(QSize size, int depth)
{
    const qsizetype maximum = std::numeric_limits<int>::max();
    if (size.width() < 1 || size.height() < 1 || depth < 8 || qsizetype(size.width()) * depth / 8 + 3 > maximum)
        return std::nullopt;
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth / 8 + 3) / 4 * 4;
    if (bytesPerLine > maximum / size.height())
        return std::nullopt;
    return bytesPerLine;
}

// A document's boards come in a few sizes; more blanks would only hold address space.
constexpr std::size_t keptBlankSizes = 4;

struct Blanks {
    std::mutex lock;
    // Newest first.
    std::deque<QImage> pictures;
};

Blanks &blanks()
{
    // Never destroyed, as the shared pool: a blank may be let go during the program's exit.
    static auto *shared = new Blanks;
    return *shared;
}

} // namespace

struct Scene3DPictureBuffers::Shared {
    // What a picture's cleanup needs: its memory and where to give it back.
    struct Loan {
        std::weak_ptr<Shared> owner;
        Buffer buffer;
    };

    qsizetype limit = 0;
    mutable std::mutex lock;
    // Oldest first.
    std::deque<Buffer> kept;
    qsizetype keptBytes = 0;

    // Moves the oldest kept buffers beyond the limit to surplus, to be freed outside the lock.
    void takeSurplus(std::deque<Buffer> &surplus)
    {
        while (keptBytes > limit && !kept.empty()) {
            keptBytes -= kept.front().bytes;
            surplus.push_back(kept.front());
            kept.pop_front();
        }
    }

    ~Shared()
    {
        for (const Buffer &buffer : kept)
            std::free(buffer.memory);
    }

    // Runs where the last copy of a picture goes, often the main thread: it only files
    // the memory, so freeing it (and the system's unmapping) happens on the taker's thread.
    static void giveBack(void *info)
    {
        const std::unique_ptr<Loan> loan(static_cast<Loan *>(info));
        if (const auto owner = loan->owner.lock()) {
            const std::lock_guard guard(owner->lock);
            owner->kept.push_back(loan->buffer);
            owner->keptBytes += loan->buffer.bytes;
            return;
        }
        std::free(loan->buffer.memory);
    }
};

Scene3DPictureBuffers::Scene3DPictureBuffers(qsizetype keptBytes)
    : d(std::make_shared<Shared>())
{
    d->limit = keptBytes;
}

Scene3DPictureBuffers::~Scene3DPictureBuffers() = default;

Scene3DPictureBuffers &Scene3DPictureBuffers::shared()
{
    // Never destroyed: pictures handed out may be let go during the program's exit.
    static auto *buffers = new Scene3DPictureBuffers(sharedKeptBytes);
    return *buffers;
}

void Scene3DPictureBuffers::mapLargeBlocksAlone()
{
    static const bool configured = mallopt(M_MMAP_THRESHOLD, int(largeBlockBytes)) == 1;
    (void)configured;
}

QImage Scene3DPictureBuffers::take(QSize size, QImage::Format format)
{
    const auto rowBytes = bytesPerLineFor(size, QImage::toPixelFormat(format).bitsPerPixel());
    if (!rowBytes)
        return {};
    const qsizetype bytesPerLine = *rowBytes;
    const qsizetype bytes = bytesPerLine * size.height();
    Buffer buffer;
    std::deque<Buffer> surplus;
    {
        const std::lock_guard guard(d->lock);
        for (auto it = d->kept.end(); it != d->kept.begin();) {
            --it;
            if (it->bytes == bytes) {
                buffer = *it;
                d->keptBytes -= it->bytes;
                d->kept.erase(it);
                break;
            }
        }
        d->takeSurplus(surplus);
    }
    for (const Buffer &spare : surplus)
        std::free(spare.memory);
    if (!buffer.memory) {
        buffer.memory = std::malloc(size_t(bytes));
        buffer.bytes = bytes;
        if (!buffer.memory)
            return {};
    }
    auto loan = std::make_unique<Shared::Loan>(Shared::Loan { d, buffer });
    QImage picture(static_cast<uchar *>(buffer.memory), size.width(), size.height(), bytesPerLine, format,
        &Shared::giveBack, loan.get());
    if (picture.isNull()) {
        std::free(buffer.memory);
        return {};
    }
    loan.release();
    return picture;
}

QImage Scene3DPictureBuffers::blank(QSize size)
{
    const auto rowBytes = bytesPerLineFor(size, 32);
    if (!rowBytes)
        return {};
    const qsizetype bytesPerLine = *rowBytes;
    Blanks &shared = blanks();
    QImage evicted;
    const std::lock_guard guard(shared.lock);
    for (auto it = shared.pictures.begin(); it != shared.pictures.end(); ++it) {
        if (it->size() == size) {
            QImage found = *it;
            shared.pictures.erase(it);
            shared.pictures.push_front(found);
            return found;
        }
    }
    // Large blocks are mapped from the system, which hands them out zeroed unwritten.
    void *memory = std::calloc(size_t(bytesPerLine) * size_t(size.height()), 1);
    if (!memory)
        return {};
    QImage picture(
        static_cast<uchar *>(memory), size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied,
        [](void *pixels) { std::free(pixels); }, memory);
    if (picture.isNull()) {
        std::free(memory);
        return {};
    }
    shared.pictures.push_front(picture);
    if (shared.pictures.size() > keptBlankSizes) {
        evicted = std::move(shared.pictures.back());
        shared.pictures.pop_back();
    }
    return picture;
}

bool Scene3DPictureBuffers::isBlank(const QImage &picture)
{
    if (picture.isNull())
        return false;
    Blanks &shared = blanks();
    const std::lock_guard guard(shared.lock);
    // Equal pixel memory: a copy that was written has memory of its own.
    return std::any_of(shared.pictures.begin(), shared.pictures.end(), [&](const QImage &blank) {
        return blank.constBits() == picture.constBits() && blank.size() == picture.size()
            && blank.format() == picture.format();
    });
}

void Scene3DPictureBuffers::trim()
{
    std::deque<Buffer> surplus;
    {
        const std::lock_guard guard(d->lock);
        d->takeSurplus(surplus);
    }
    for (const Buffer &spare : surplus)
        std::free(spare.memory);
}

void Scene3DPictureBuffers::clear()
{
    std::deque<Buffer> freed;
    {
        const std::lock_guard guard(d->lock);
        freed.swap(d->kept);
        d->keptBytes = 0;
    }
    for (const Buffer &buffer : freed)
        std::free(buffer.memory);
}

Scene3DPictureBuffers::KeepingMore::KeepingMore(Scene3DPictureBuffers &buffers, qsizetype bytes)
    : m_shared(buffers.d)
    , m_bytes(std::max<qsizetype>(0, bytes))
{
    const std::lock_guard guard(m_shared->lock);
    m_shared->limit += m_bytes;
}

Scene3DPictureBuffers::KeepingMore::~KeepingMore()
{
    std::deque<Buffer> surplus;
    {
        const std::lock_guard guard(m_shared->lock);
        m_shared->limit -= m_bytes;
        m_shared->takeSurplus(surplus);
    }
    for (const Buffer &spare : surplus)
        std::free(spare.memory);
}

qsizetype Scene3DPictureBuffers::keptBytes() const
{
    const std::lock_guard guard(d->lock);
    return d->keptBytes;
}
