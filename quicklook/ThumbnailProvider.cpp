/*
 * Works in two steps: provideThumbnail only checks that the path exists and settles the side, and
 * draw later reads, decodes and scales the picture. The file can vanish or change in between, so a
 * reply does not promise an image and the result of draw needs its own check.
 */
#include "ThumbnailProvider.h"

#include "PngFastDecoder.h"
#include "StoredFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

int ThumbnailProvider::contextSide(QSizeF maximumSize, QSizeF minimumSize)
{
    // A maximum of 256 by 128 with no minimum gives 128; a minimum width of 200 raises that to
    // 200, past the maximum height.
    const double side = std::max(
        { std::min(maximumSize.width(), maximumSize.height()), minimumSize.width(), minimumSize.height(), 1.0 });
    // A side beyond what an image can hold is a caller's mistake, not a picture to allocate.
    return int(std::min(std::ceil(side), 16384.0));
}

std::optional<ThumbnailProvider::Reply> ThumbnailProvider::provideThumbnail(
    const QString &packagePath, QSizeF maximumSize, QSizeF minimumSize)
{
    const QString path = QDir(packagePath).filePath(QStringLiteral("QuickLook/Thumbnail.png"));
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return Reply { packagePath, contextSide(maximumSize, minimumSize) };
}

std::optional<QImage> ThumbnailProvider::Reply::draw() const
{
    auto bytes = QuickLook::readStoredFile(packagePath, "Thumbnail.png", maxStoredBytes);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QImage stored;
    if (auto fast = QuickLook::decodeStoredPng(*bytes, 16384, maxStoredPixels)) {
        stored = std::move(*fast);
    } else {
        QBuffer buffer(&*bytes);
        buffer.open(QIODevice::ReadOnly);
        // Only PNG: a package is not trusted to pick which of Qt's decoders runs.
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        // The reader takes the size from the header, so an oversized picture is refused before its
        // pixels are decoded.
        const QSize declared = reader.size();
        if (!declared.isValid() || qint64(declared.width()) * declared.height() > maxStoredPixels)
            return std::nullopt;
        stored = reader.read();
    }
    if (stored.isNull())
        return std::nullopt;
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show through the thumbnail's
    // transparent parts.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side), stored);
    painter.end();
    return square;
}
