/*
 * Opens a HEIF file or device through libheif and hands back its primary image as two shared
 * pointers, the context and the image handle. Both open overloads begin with limitedContext, so
 * the size limit is set before anything is parsed, and both end in primaryOf. For a device, the
 * callbacks gathered in deviceReader turn libheif's reads and seeks into QIODevice calls, with the
 * device itself as their userdata.
 */
#include "model/catalogs/HeifPrimaryImage.h"

#include "model/catalogs/ImageDecoder.h"
#include "model/catalogs/Libheif.h"

#include <QFile>
#include <QIODevice>

namespace {

// Null when libheif is not available or gives no context. With maxPixelSide at 16384 the limit
// passed is 16385, so a side of exactly 16384 still opens.
std::shared_ptr<heif_context> limitedContext()
{
    const Libheif *heif = Libheif::shared();
    if (!heif)
        return nullptr;
    std::shared_ptr<heif_context> context(heif->heif_context_alloc(), heif->heif_context_free);
    // libheif refuses a side at or above its limit.
    if (context)
        heif->heif_context_set_maximum_image_size_limit(context.get(), ImageDecoder::maxPixelSide + 1);
    return context;
}

QIODevice *deviceOf(void *userdata)
{
    return static_cast<QIODevice *>(userdata);
}

int64_t devicePosition(void *userdata)
{
    return deviceOf(userdata)->pos();
}

// QIODevice::read may return fewer bytes than asked, so this loops until the whole block is
// filled. The end of the data or an error before then is a failure (1).
int readDevice(void *data, size_t size, void *userdata)
{
    char *into = static_cast<char *>(data);
    while (size > 0) {
        const qint64 got = deviceOf(userdata)->read(into, qint64(size));
        if (got <= 0)
            return 1;
        into += got;
        size -= size_t(got);
    }
    return 0;
}

int seekDevice(int64_t position, void *userdata)
{
    return deviceOf(userdata)->seek(position) ? 0 : 1;
}

heif_reader_grow_status waitForSize(int64_t targetSize, void *userdata)
{
    return targetSize <= deviceOf(userdata)->size() ? heif_reader_grow_status_size_reached
                                                    : heif_reader_grow_status_size_beyond_eof;
}

// Static, because libheif calls through it again when the pixels are decoded, long after open has
// returned.
const heif_reader deviceReader { 1, devicePosition, readDevice, seekDevice, waitForSize };

} // namespace

std::optional<HeifPrimaryImage> HeifPrimaryImage::open(const QString &path)
{
    const auto context = limitedContext();
    // A context is only made once libheif is open.
    const Libheif *heif = Libheif::shared();
    if (!context
        || heif->heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code
            != heif_error_Ok)
        return std::nullopt;
    return primaryOf(context);
}

std::optional<HeifPrimaryImage> HeifPrimaryImage::open(QIODevice &device, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const auto context = limitedContext();
    if (!context || !device.seek(0))
        return std::nullopt;
    const Libheif *heif = Libheif::shared();
    const heif_error read = heif->heif_context_read_from_reader(context.get(), &deviceReader, &device, nullptr);
    if (read.code != heif_error_Ok) {
        if (tooLarge)
            *tooLarge = read.subcode == heif_suberror_Security_limit_exceeded;
        return std::nullopt;
    }
    return primaryOf(context);
}

// Needs a non-null context, which both callers have checked; that also means libheif is loaded.
std::optional<HeifPrimaryImage> HeifPrimaryImage::primaryOf(std::shared_ptr<heif_context> context)
{
    const Libheif *heif = Libheif::shared();
    heif_image_handle *raw = nullptr;
    if (heif->heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
        return std::nullopt;
    HeifPrimaryImage image;
    image.m_context = std::move(context);
    image.m_handle = std::shared_ptr<heif_image_handle>(raw, heif->heif_image_handle_release);
    return image;
}
