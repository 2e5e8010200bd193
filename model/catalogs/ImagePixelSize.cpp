/*
 * Turns a local file URL into the stored width and height that ImageDecoder reports, and yields
 * nothing for any other URL.
 */
#include "model/catalogs/ImagePixelSize.h"

#include "model/catalogs/ImageDecoder.h"

#include <QUrl>

std::optional<ImagePixelSize> imagePixelSize(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const auto size = ImageDecoder::storedPixelSize(url.toLocalFile());
    if (!size || size->width() < 1 || size->height() < 1)
        return std::nullopt;
    return ImagePixelSize { size->width(), size->height() };
}
