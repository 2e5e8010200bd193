/*
 * Finds the stored pixel size of a local image, before any rotation, and decodes the picture only
 * when its header gives no size. The file's leading bytes decide the route: libheif for HEIF,
 * QImageReader for the rest. Both end in one check, so callers get at least 1 × 1 or nothing.
 */
#include "model/ImagePixelSize.h"

#include <QFile>
#include <QImageReader>
#include <QUrl>
#include <libheif/heif.h>
#include <memory>

namespace {

} // namespace

bool isHeifImageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    // The file name's extension plays no part, and a HEIF kind libheif does not report as
    // supported takes the QImageReader route.
    return result == heif_filetype_yes_supported;
}

namespace {

std::optional<ImagePixelSize> heifPixelSize(const QString &path)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context)
        return std::nullopt;
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    // Declared after the context, so it is released before it.
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        rawHandle, heif_image_handle_release);
    return ImagePixelSize { heif_image_handle_get_ispe_width(handle.get()),
        heif_image_handle_get_ispe_height(handle.get()) };
}

} // namespace

std::optional<ImagePixelSize> imagePixelSize(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    std::optional<ImagePixelSize> size;
    if (isHeifImageFile(path)) {
        size = heifPixelSize(path);
    } else {
        QImageReader reader(path);
        // Keeps the decoding fallback from applying the orientation, which could turn 4032 × 3024
        // into 3024 × 4032.
        reader.setAutoTransform(false);
        if (!reader.canRead())
            return std::nullopt;
        QSize stored = reader.size();
        // A few formats keep no size in their header; those have to be decoded.
        if (!stored.isValid())
            stored = reader.read().size();
        if (stored.isValid())
            size = ImagePixelSize { stored.width(), stored.height() };
    }
    // A failed decode gives a 0 × 0 size, which QSize still calls valid; this check rejects it.
    if (!size || size->width < 1 || size->height < 1)
        return std::nullopt;
    return size;
}
