/*
 * Prepares pictures for import: copies a source file, shrinks or re-encodes it as PNG, or turns it
 * to suit a target's orientation. prepareImport and matchOrientation run their "Now" counterparts
 * on the global thread pool, and the URL they deliver is the file to use from then on: the given
 * one, or a PNG that takes its place. Because the given file may be overwritten or removed, it has
 * to be one the caller can give up. openSource and copySource work as a pair on one open file,
 * while new PNGs go through writePNG, which completes the new file before the old one is removed.
 */
#include "model/catalogs/ImageImportProcessor.h"

#include "model/catalogs/ImageDecoder.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/catalogs/SupportedImageExtensions.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The extension after the last dot of the file name; a leading dot starts no extension.
QString pathExtension(const QUrl &url)
{
    // "a.tar.gz" gives "gz", while ".png" and "name." both give an empty extension.
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// The canonical path resolves links but is empty for a file that does not exist, such as a PNG not
// yet written; the cleaned absolute path stands in then.
QString standardizedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Compares where the paths lead, so a link and its target count as one file. The callers rely on
// this to avoid deleting the PNG they have just written.
bool sameFile(const QUrl &a, const QUrl &b)
{
    return standardizedPath(a.toLocalFile()) == standardizedPath(b.toLocalFile());
}

// The first image at full size, with or without its stored orientation applied.
ImageDecoder::Result<QImage> decodeImage(const QUrl &url, bool applyOrientation)
{
    if (!url.isLocalFile())
        return ImageProcessingError::invalidFile(QStringLiteral("Unable to read file information"));
    return ImageDecoder::decodeFile(url.toLocalFile(), applyOrientation);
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
        // exists() follows a link and says no when its target is missing, so isSymLink is asked
        // too; a dangling link also counts as a taken name.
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
    // A PNG source is replaced in place. Any other file that already holds the name is left alone:
    // "shot.heic" beside an existing "shot.png" is written as "shot 2.png".
    if (!sameFile(wanted, source) && (existing.exists() || existing.isSymLink()))
        path = freeSiblingPath(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Imported pictures are the user's own.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

// A QPromise cannot be copied, so the task holds it through a shared pointer, which also keeps it
// alive until the work ends. It is started before the task is queued, so the future counts as
// running even while it waits for a free thread.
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
    // Captured by value, since the task may run after the caller's arguments are gone.
    return runInBackground([url, maxPixelDimension] { return prepareImportNow(url, maxPixelDimension); });
}

QFuture<ImageImportProcessor::Result> ImageImportProcessor::matchOrientation(
    const QUrl &url, double targetWidth, double targetHeight, bool rotateClockwise)
{
    return runInBackground([=] { return matchOrientationNow(url, targetWidth, targetHeight, rotateClockwise); });
}

// Judges only the name's extension and the kind and size of the file, not its content. The open
// file is returned rather than a path, so copySource reads the very file that was checked even if
// the name is changed in between.
ImageImportProcessor::Source ImageImportProcessor::openSource(const QUrl &url)
{
    const QString extension = pathExtension(url).toLower();
    if (!supportedImageExtensions().contains(extension))
        return ImageProcessingError::unsupportedFormat(extension);
    if (!url.isLocalFile())
        return ImageProcessingError::invalidFile(QStringLiteral("Unable to read file information"));
    // The file the user dropped or an agent named may well be a link; its target is copied.
    auto file = ImageDecoder::openFile(url.toLocalFile(), ImageDecoder::Link::follow);
    if (auto *refused = std::get_if<ImageProcessingError>(&file))
        return std::move(*refused);
    return std::shared_ptr<QFile>(std::move(std::get<std::unique_ptr<QFile>>(file)));
}

// Returns nothing on success. On failure the partly written destination is removed; the source
// stays open and belongs to the caller.
std::optional<ImageProcessingError> ImageImportProcessor::copySource(QFile &source, const QString &destination)
{
    // O_EXCL makes an existing destination, even a link, an error instead of overwriting it, so
    // the clean-up below can only remove a file created here. The new file is readable and
    // writable by its owner alone from the start.
    const int out = ::open(QFile::encodeName(destination).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0)
        return ImageProcessingError::processingFailed(QString::fromLocal8Bit(std::strerror(errno)));
    // The error is built before this runs, so its errno text is taken before close and unlink can
    // change errno.
    const auto failed = [&](ImageProcessingError error) {
        ::close(out);
        ::unlink(QFile::encodeName(destination).constData());
        return error;
    };
    if (!source.seek(0))
        return failed(ImageProcessingError::processingFailed(source.errorString()));
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 got = source.read(chunk.data(), chunk.size());
        if (got < 0)
            return failed(ImageProcessingError::processingFailed(source.errorString()));
        if (got == 0)
            break;
        // Added up before the chunk is written, so the destination never grows past the limit.
        copied += got;
        // The file may have grown since it was checked.
        if (copied > maxFileSizeBytes)
            return failed(ImageProcessingError::fileTooLarge(std::max(copied, source.size()), maxFileSizeBytes));
        // write may take only part of the chunk, so the rest is offered again. An interrupted call
        // is repeated, and a result of 0 counts as a failure, which keeps the loop from spinning.
        for (qint64 written = 0; written < got;) {
            const ssize_t n = ::write(out, chunk.constData() + written, size_t(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failed(ImageProcessingError::processingFailed(QString::fromLocal8Bit(std::strerror(errno))));
            written += n;
        }
    }
    // Some file systems report a failed write only on close. The descriptor is given up by then,
    // so `failed`, which would close it again, is not used, and the reason is saved before unlink
    // can change errno.
    if (::close(out) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(QFile::encodeName(destination).constData());
        return ImageProcessingError::processingFailed(reason);
    }
    return std::nullopt;
}

// Runs on a pool thread. Unlike openSource it does not follow a link, as it expects the file
// already copied into place.
ImageImportProcessor::Result ImageImportProcessor::prepareImportNow(const QUrl &url, qint64 maxPixelDimension)
{
    const QString extension = pathExtension(url).toLower();
    if (!supportedImageExtensions().contains(extension))
        return ImageProcessingError::unsupportedFormat(extension);
    if (!url.isLocalFile())
        return ImageProcessingError::invalidFile(QStringLiteral("Unable to read file information"));

    // The size is known from the file's attributes and header before a pixel is decoded.
    auto file = ImageDecoder::openFile(url.toLocalFile());
    if (const auto *refused = std::get_if<ImageProcessingError>(&file))
        return *refused;
    const auto header = ImageDecoder::readHeader(*std::get<std::unique_ptr<QFile>>(file));
    std::get<std::unique_ptr<QFile>>(file)->close();
    if (const auto *refused = std::get_if<ImageProcessingError>(&header))
        return *refused;
    const QSize stored = std::get<ImageDecoder::Header>(header).size;
    if (auto refused = ImageDecoder::checkPixelSize(stored))
        return *refused;
    // A JPEG or HEIF that fits is kept untouched, but a PNG is rewritten even when it fits. With a
    // maximum of 4000, a 3000 x 2000 JPEG comes back as it is and a PNG of that size is redrawn at
    // 3000 x 2000; with a maximum of 2000 either becomes a 2000 x 1333 PNG.
    const qint64 longest = std::max(stored.width(), stored.height());
    if (extension != u"png" && maxPixelDimension >= longest)
        return url;

    // The smaller of the two values, so a picture is never enlarged.
    const auto written = downscaledPNG(url, std::min(maxPixelDimension, longest));
    if (const auto *refused = std::get_if<ImageProcessingError>(&written))
        return *refused;
    const QUrl &png = std::get<QUrl>(written);
    // The PNG was written over its own source; removing the "original" now would delete the
    // result.
    if (sameFile(png, url))
        return png;
    QFile original(url.toLocalFile());
    if (original.remove())
        return png;
    // If the original cannot be removed, the new PNG is taken back, so that a failed import does
    // not leave two files behind. The reason is read first.
    const QString reason = original.errorString();
    QFile::remove(png.toLocalFile());
    return ImageProcessingError::processingFailed(reason);
}

// Leaves the file alone when picture and target are both wider than high, or both not. For a 1600
// x 900 target, a 900 x 1600 picture is turned and an 800 x 600 one is returned unchanged.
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

    // Decoded as stored, so the quarter turn below is the only one the new PNG shows.
    const auto image = decodeImage(url, false);
    if (const auto *refused = std::get_if<ImageProcessingError>(&image))
        return *refused;
    // rotated counts counter-clockwise angles as positive, hence -90 for a clockwise turn.
    const auto turned = rotated(std::get<QImage>(image), rotateClockwise ? -90.0 : 90.0);
    if (!turned)
        return ImageProcessingError::processingFailed();
    const auto written = writePNG(*turned, url);
    if (!written)
        return ImageProcessingError::processingFailed();
    if (!sameFile(*written, url))
        QFile::remove(url.toLocalFile());
    return *written;
}

// Sides are as stored, before orientation, and are not held to the pixel limits. The byte size
// comes from the same open file as the header, so the values belong together.
std::optional<ImageImportProcessor::ImageProperties> ImageImportProcessor::imageProperties(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    auto file = ImageDecoder::openFile(url.toLocalFile());
    if (!std::holds_alternative<std::unique_ptr<QFile>>(file))
        return std::nullopt;
    QFile &opened = *std::get<std::unique_ptr<QFile>>(file);
    const auto header = ImageDecoder::readHeader(opened);
    const auto *stored = std::get_if<ImageDecoder::Header>(&header);
    if (!stored)
        return std::nullopt;
    return ImageProperties { stored->size.width(), stored->size.height(), opened.size() };
}

std::optional<QUrl> ImageImportProcessor::writeDownscaledPNG(const QUrl &url, qint64 maxPixelSize)
{
    auto written = downscaledPNG(url, maxPixelSize);
    if (auto *png = std::get_if<QUrl>(&written))
        return std::move(*png);
    return std::nullopt;
}

// Decodes the picture upright, shrinks it when its longest side exceeds maxPixelSize, and writes
// it as an sRGB PNG. The source is not removed here, though a PNG source is overwritten;
// prepareImportNow does the removing.
ImageImportProcessor::Result ImageImportProcessor::downscaledPNG(const QUrl &url, qint64 maxPixelSize)
{
    if (maxPixelSize < 1)
        return ImageProcessingError::processingFailed();
    const auto decoded = decodeImage(url, true);
    if (const auto *refused = std::get_if<ImageProcessingError>(&decoded))
        return *refused;
    const QImage &image = std::get<QImage>(decoded);
    QImage thumbnail = image;
    const qint64 longest = std::max(image.width(), image.height());
    if (longest > maxPixelSize) {
        const double scale = double(maxPixelSize) / double(longest);
        // The lower bound of 1 keeps very thin pictures valid: 4000 x 10 shrunk to 100 has a scale
        // of 0.025, and its height of 0.25 would round to 0.
        const int width = std::max(1, qRound(image.width() * scale));
        const int height = std::max(1, qRound(image.height() * scale));
        thumbnail = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (thumbnail.isNull())
            return ImageProcessingError::processingFailed();
    }
    // Done even when nothing was scaled, so each PNG from here is in sRGB with its orientation
    // already drawn in.
    const auto redrawn = redrawInSRGB(thumbnail);
    if (!redrawn)
        return ImageProcessingError::processingFailed();
    if (auto png = writePNG(*redrawn, url))
        return *png;
    return ImageProcessingError::processingFailed();
}

QUrl ImageImportProcessor::pngDestinationURL(const QUrl &url)
{
    const QString extension = pathExtension(url);
    // Returned unchanged whatever its case, so "shot.PNG" is replaced in place and not joined by a
    // "shot.png".
    if (extension.compare(u"png", Qt::CaseInsensitive) == 0)
        return url;
    QString path = url.path();
    // The extra 1 is the dot: "shot.heic" loses 5 characters and becomes "shot.png". A name
    // without an extension just gains one, so ".heic" becomes ".heic.png".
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
    // A picture without a colour space is taken to be sRGB already, and its values are drawn as
    // they are.
    if (source.colorSpace().isValid() && source.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        source.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    // Premultiplied ARGB is BGRA in memory on little-endian machines.
    QImage bitmap(image.width(), image.height(), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.setColorSpace(QColorSpace(QColorSpace::SRgb));
    // A new QImage holds undefined pixels, and the painter blends over them, so the bitmap has to
    // be cleared for transparency to survive.
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bitmap.rect(), source);
    // Ended by hand, because the bitmap is returned while the painter is still in scope.
    painter.end();
    return bitmap;
}

// Meant for quarter turns only: the canvas has width and height swapped, which fits the turned
// picture at 90 or -90 degrees and would cut it at other angles.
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
    // Moves the origin to the centre of the new canvas, so the picture is drawn around it and
    // turns in place. A 400 x 300 picture gets a 300 x 400 canvas with its origin at (150, 200);
    // at -90 degrees its top left corner (-200, -150) turns to (150, -200) and lands at (300, 0),
    // the top right, as a clockwise turn should.
    painter.translate(height / 2.0, width / 2.0);
    // Positive angles turn counter-clockwise as seen; Qt's y axis points down.
    painter.rotate(-degrees);
    painter.drawImage(QRectF(-width / 2.0, -height / 2.0, width, height), source);
    painter.end();
    return bitmap;
}
