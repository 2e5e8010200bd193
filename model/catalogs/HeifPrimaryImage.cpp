#include "model/catalogs/HeifPrimaryImage.h"

#include <QFile>
#include <libheif/heif.h>

std::optional<HeifPrimaryImage> HeifPrimaryImage::open(const QString &path)
{
    HeifPrimaryImage image;
    image.m_context = std::shared_ptr<heif_context>(heif_context_alloc(), heif_context_free);
    if (!image.m_context
        || heif_context_read_from_file(image.m_context.get(), QFile::encodeName(path).constData(), nullptr).code
            != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *raw = nullptr;
    if (heif_context_get_primary_image_handle(image.m_context.get(), &raw).code != heif_error_Ok)
        return std::nullopt;
    image.m_handle = std::shared_ptr<heif_image_handle>(raw, heif_image_handle_release);
    return image;
}
