#pragma once

#include "model/catalogs/ImageDecoder.h"
#include "model/catalogs/ImageProcessingError.h"

#include <QFuture>
#include <QImage>
#include <QUrl>
#include <memory>
#include <optional>
#include <variant>

// The checks an image file passes before it becomes a screen image or an image block:
// type, file size and pixel size; oversized images are scaled down and written as
// PNG, and a screenshot can be turned to the orientation of its target. Callers hand
// in a copy they made, so the file given may be replaced or deleted.
class ImageImportProcessor
{
public:
    struct ImageProperties {
        qint64 pixelWidth = 0;
        qint64 pixelHeight = 0;
        qint64 fileSize = 0;
        friend bool operator==(const ImageProperties &, const ImageProperties &) = default;
    };

    // The file to use, or why it was refused.
    using Result = std::variant<QUrl, ImageProcessingError>;

    static constexpr qint64 maxFileSizeBytes = ImageDecoder::maxFileSizeBytes;

    // Both run on the shared thread pool, never on the caller's thread.
    [[nodiscard]] static QFuture<Result> prepareImport(const QUrl &url, qint64 maxPixelDimension);
    [[nodiscard]] static QFuture<Result> matchOrientation(
        const QUrl &url, double targetWidth, double targetHeight, bool rotateClockwise);

    [[nodiscard]] static std::optional<ImageProperties> imageProperties(const QUrl &url);
    // Scales the image (orientation applied) to fit maxPixelSize, redraws it in sRGB and
    // writes it as PNG beside the source. The write goes through a temporary file, and an
    // unrelated file that already has the PNG's name is never replaced (a free name is
    // taken instead); only a PNG source is replaced by its own rewrite.
    [[nodiscard]] static std::optional<QUrl> writeDownscaledPNG(const QUrl &url, qint64 maxPixelSize);
    // The URL with the extension "png", or the URL itself when it already is a PNG (any case).
    [[nodiscard]] static QUrl pngDestinationURL(const QUrl &url);
    // 8-bit premultiplied ARGB in sRGB.
    [[nodiscard]] static std::optional<QImage> redrawInSRGB(const QImage &image);
    // Turned about its centre by degrees, positive counter-clockwise, width and height swapped.
    [[nodiscard]] static std::optional<QImage> rotated(const QImage &image, double degrees);

    // The file an import is about to copy, checked before a byte of it is read: a
    // supported extension, a regular file of at most maxFileSizeBytes, and one that opens
    // for reading. Cheap enough for the main thread.
    using Source = std::variant<std::shared_ptr<QFile>, ImageProcessingError>;
    [[nodiscard]] static Source openSource(const QUrl &url);
    // Streams the opened source into a new file only the user may read (0600) at
    // `destination`, never replacing an entry there; a copy that fails or outgrows
    // maxFileSizeBytes is removed. Meant for a worker thread.
    [[nodiscard]] static std::optional<ImageProcessingError> copySource(QFile &source, const QString &destination);

    // The synchronous bodies of the two entry operations.
    [[nodiscard]] static Result prepareImportNow(const QUrl &url, qint64 maxPixelDimension);
    [[nodiscard]] static Result matchOrientationNow(
        const QUrl &url, double targetWidth, double targetHeight, bool rotateClockwise);

private:
    // writeDownscaledPNG, telling why it failed.
    [[nodiscard]] static Result downscaledPNG(const QUrl &url, qint64 maxPixelSize);
};
