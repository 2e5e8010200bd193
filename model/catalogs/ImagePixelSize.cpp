#include "model/catalogs/ImagePixelSize.h"

#include "model/catalogs/HeifPrimaryImage.h"

#include <QFile>
#include <QImageReader>
#include <QUrl>
#include <libheif/heif.h>

bool isHeifImageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    const auto result = heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()));
    return result == heif_filetype_yes_supported;
}

namespace {

std::optional<ImagePixelSize> heifPixelSize(const QString &path)
{
    const auto primary = HeifPrimaryImage::open(path);
    if (!primary)
        return std::nullopt;
    return ImagePixelSize { heif_image_handle_get_ispe_width(primary->handle()),
        heif_image_handle_get_ispe_height(primary->handle()) };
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
    if (!size || size->width < 1 || size->height < 1)
        return std::nullopt;
    return size;
}
