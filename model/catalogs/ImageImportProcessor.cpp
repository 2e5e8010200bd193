#include "model/catalogs/ImageImportProcessor.h"

#include "model/catalogs/HeifPrimaryImage.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/catalogs/SupportedImageExtensions.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <libheif/heif.h>
#include <memory>

namespace {

// The extension after the last dot of the file name; a leading dot starts no extension.
QString pathExtension(const QUrl &url)
{
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString standardizedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool sameFile(const QUrl &a, const QUrl &b)
{
    return standardizedPath(a.toLocalFile()) == standardizedPath(b.toLocalFile());
}

std::optional<QImage> decodeHeif(const QString &path, bool applyOrientation)
{
    const auto primary = HeifPrimaryImage::open(path);
    if (!primary)
        return std::nullopt;
    heif_image_handle *const handle = primary->handle();

    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif_decoding_options_alloc(), heif_decoding_options_free);
    options->ignore_transformations = applyOrientation ? 0 : 1;
    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle);
    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle, &rawImage, heif_colorspace_RGB,
            hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
            .code
        != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> decoded(rawImage, heif_image_release);

    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || width < 1 || height < 1)
        return std::nullopt;
    QImage::Format format = QImage::Format_RGB888;
    if (hasAlpha) {
        format = heif_image_handle_is_premultiplied_alpha(handle) ? QImage::Format_RGBA8888_Premultiplied
                                                                  : QImage::Format_RGBA8888;
    }
    QImage image = QImage(pixels, width, height, stride, format).copy();
    if (image.isNull())
        return std::nullopt;

    if (const size_t profileSize = heif_image_handle_get_raw_color_profile_size(handle); profileSize > 0) {
        QByteArray profile(qsizetype(profileSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(profile);
            if (space.isValid())
                image.setColorSpace(space);
        }
    }
    return image;
}

// The first image at full size, with or without its stored orientation applied.
std::optional<QImage> decodeImage(const QUrl &url, bool applyOrientation)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (isHeifImageFile(path))
        return decodeHeif(path, applyOrientation);
    QImageReader reader(path);
    reader.setAutoTransform(applyOrientation);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// A name beside `path` that no file has yet: "shot 2.png", "shot 3.png", ...
QString freeSiblingPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate
            = folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n) + QLatin1Char('.') + suffix;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

// Writes a single-image PNG for `source` through a temporary file that is renamed into
// place only once complete, so a failed write leaves every existing file as it was.
std::optional<QUrl> writePNG(const QImage &image, const QUrl &source)
{
    const QUrl wanted = ImageImportProcessor::pngDestinationURL(source);
    if (!wanted.isLocalFile())
        return std::nullopt;
    QString path = wanted.toLocalFile();
    const QFileInfo existing(path);
    if (!sameFile(wanted, source) && (existing.exists() || existing.isSymLink()))
        path = freeSiblingPath(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

template <typename Work> QFuture<ImageImportProcessor::Result> runInBackground(Work work)
{
    auto promise = std::make_shared<QPromise<ImageImportProcessor::Result>>();
    QFuture<ImageImportProcessor::Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

QFuture<ImageImportProcessor::Result> ImageImportProcessor::prepareImport(const QUrl &url, qint64 maxPixelDimension)
{
    return runInBackground([url, maxPixelDimension] { return prepareImportNow(url, maxPixelDimension); });
}

QFuture<ImageImportProcessor::Result> ImageImportProcessor::matchOrientation(
    const QUrl &url, double targetWidth, double targetHeight, bool rotateClockwise)
{
    return runInBackground([=] { return matchOrientationNow(url, targetWidth, targetHeight, rotateClockwise); });
}

ImageImportProcessor::Result ImageImportProcessor::prepareImportNow(const QUrl &url, qint64 maxPixelDimension)
{
    const QString extension = pathExtension(url).toLower();
    if (!supportedImageExtensions().contains(extension))
        return ImageProcessingError::unsupportedFormat(extension);

    const QFileInfo info(url.toLocalFile());
    if (!url.isLocalFile() || !info.exists())
        return ImageProcessingError::invalidFile(QStringLiteral("Unable to read file information"));
    if (info.size() > maxFileSizeBytes)
        return ImageProcessingError::fileTooLarge(info.size(), maxFileSizeBytes);

    const auto properties = imageProperties(url);
    if (!properties)
        return ImageProcessingError::invalidFile(QStringLiteral("Unable to read image properties"));
    const qint64 longest = std::max(properties->pixelWidth, properties->pixelHeight);
    if (extension != u"png" && maxPixelDimension >= longest)
        return url;

    const auto written = writeDownscaledPNG(url, std::min(maxPixelDimension, longest));
    if (!written)
        return ImageProcessingError::processingFailed();
    if (sameFile(*written, url))
        return *written;
    QFile original(url.toLocalFile());
    if (original.remove())
        return *written;
    const QString reason = original.errorString();
    QFile::remove(written->toLocalFile());
    return ImageProcessingError::processingFailed(reason);
}

ImageImportProcessor::Result ImageImportProcessor::matchOrientationNow(
    const QUrl &url, double targetWidth, double targetHeight, bool rotateClockwise)
{
    const auto size = imagePixelSize(url);
    if (!size)
        return ImageProcessingError::invalidFile(
            QStringLiteral("Could not read image properties to check orientation."));
    // A square counts as portrait on either side.
    if ((targetWidth > targetHeight) == (size->width > size->height))
        return url;

    const auto image = decodeImage(url, false);
    if (!image)
        return ImageProcessingError::processingFailed();
    const auto turned = rotated(*image, rotateClockwise ? -90.0 : 90.0);
    if (!turned)
        return ImageProcessingError::processingFailed();
    const auto written = writePNG(*turned, url);
    if (!written)
        return ImageProcessingError::processingFailed();
    if (!sameFile(*written, url))
        QFile::remove(url.toLocalFile());
    return *written;
}

std::optional<ImageImportProcessor::ImageProperties> ImageImportProcessor::imageProperties(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists())
        return std::nullopt;
    const auto size = imagePixelSize(url);
    if (!size)
        return std::nullopt;
    return ImageProperties { size->width, size->height, info.size() };
}

std::optional<QUrl> ImageImportProcessor::writeDownscaledPNG(const QUrl &url, qint64 maxPixelSize)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    const auto image = decodeImage(url, true);
    if (!image)
        return std::nullopt;
    QImage thumbnail = *image;
    const qint64 longest = std::max(image->width(), image->height());
    if (longest > maxPixelSize) {
        const double scale = double(maxPixelSize) / double(longest);
        const int width = std::max(1, qRound(image->width() * scale));
        const int height = std::max(1, qRound(image->height() * scale));
        thumbnail = image->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (thumbnail.isNull())
            return std::nullopt;
    }
    const auto redrawn = redrawInSRGB(thumbnail);
    if (!redrawn)
        return std::nullopt;
    return writePNG(*redrawn, url);
}

QUrl ImageImportProcessor::pngDestinationURL(const QUrl &url)
{
    const QString extension = pathExtension(url);
    if (extension.compare(u"png", Qt::CaseInsensitive) == 0)
        return url;
    QString path = url.path();
    if (!extension.isEmpty())
        path.chop(extension.size() + 1);
    QUrl destination = url;
    destination.setPath(path + QStringLiteral(".png"));
    return destination;
}

std::optional<QImage> ImageImportProcessor::redrawInSRGB(const QImage &image)
{
    if (image.width() < 1 || image.height() < 1)
        return std::nullopt;
    QImage source = image;
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        source.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    // Premultiplied ARGB is BGRA in memory on little-endian machines.
    QImage bitmap(image.width(), image.height(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.setColorSpace(QColorSpace(QColorSpace::SRgb));
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bitmap.rect(), source);
    painter.end();
    return bitmap;
}

std::optional<QImage> ImageImportProcessor::rotated(const QImage &image, double degrees)
{
    const int width = image.width();
    const int height = image.height();
    if (width < 1 || height < 1)
        return std::nullopt;
    QImage bitmap(height, width, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    QImage source = image;
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        source.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    bitmap.setColorSpace(QColorSpace(QColorSpace::SRgb));
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(height / 2.0, width / 2.0);
    // Positive angles turn counter-clockwise as seen; Qt's y axis points down.
    painter.rotate(-degrees);
    painter.drawImage(QRectF(-width / 2.0, -height / 2.0, width, height), source);
    painter.end();
    return bitmap;
}

std::optional<QImage> ImageImportProcessor::decodeImageFile(const QString &path)
{
    return decodeImage(QUrl::fromLocalFile(path), true);
}
