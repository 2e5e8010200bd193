/*
 * Reads PNG, JPEG and HEIF pictures in stages, each of which can refuse before the next one costs
 * more. openFile checks the kind of file and its byte size, readHeader finds the format and the
 * declared pixel size, checkPixelSize bounds that size, and only then does decode produce pixels,
 * through QImageReader for PNG and JPEG and through libheif for HEIF. The path and byte array
 * entry points lead into the same decode, so its checks hold for them too. Refusals travel as an
 * ImageProcessingError inside the Result; loadImage and storedPixelSize drop the reason.
 */
#include "model/catalogs/ImageDecoder.h"

#include "model/catalogs/HeifDerivedCanvas.h"
#include "model/catalogs/HeifPrimaryImage.h"
#include "model/catalogs/Libheif.h"
#include "model/core/ImageRef.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString noFileInformation()
{
    return QStringLiteral("Unable to read file information");
}

ImageProcessingError unreadableProperties()
{
    return ImageProcessingError::invalidFile(QStringLiteral("Unable to read image properties"));
}

ImageProcessingError tooManyPixels()
{
    return ImageProcessingError::processingFailed(
        QStringLiteral("The image's pixel size is too large to process safely."));
}

const char *qtFormatName(ImageDecoder::Format format)
{
    return format == ImageDecoder::Format::png ? "png" : "jpeg";
}

// A reader bound to the one format the signature named: Qt neither looks at a file name
// nor lets another decoder claim the content.
void restrictTo(QImageReader &reader, ImageDecoder::Format format)
{
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    reader.setFormat(qtFormatName(format));
}

// Peeking leaves the device at its start. The PNG and JPEG signatures need at most 8 of the 64
// bytes; the rest is there for libheif's own file type check.
std::optional<ImageDecoder::Format> sniff(QIODevice &device)
{
    if (!device.seek(0))
        return std::nullopt;
    return ImageDecoder::formatOf(device.peek(64));
}

ImageDecoder::Result<QImage> decodeHeif(QIODevice &device, bool applyOrientation)
{
    bool tooLarge = false;
    const auto primary = HeifPrimaryImage::open(device, &tooLarge);
    if (!primary)
        return tooLarge ? tooManyPixels() : unreadableProperties();
    // An image was opened, so libheif is.
    const Libheif *heif = Libheif::shared();
    heif_image_handle *const handle = primary->handle();
    // The handle reports one size with the transformations applied and one from 'ispe', and they
    // can differ, so either may refuse the picture before it is decoded.
    for (const QSize size :
        { QSize(heif->heif_image_handle_get_width(handle), heif->heif_image_handle_get_height(handle)),
            QSize(heif->heif_image_handle_get_ispe_width(handle), heif->heif_image_handle_get_ispe_height(handle)) }) {
        if (auto refused = ImageDecoder::checkPixelSize(size))
            return *refused;
    }

    const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
        heif->heif_decoding_options_alloc(), heif->heif_decoding_options_free);
    // The flag is the reverse of applyOrientation: at 1 libheif leaves the stored rotation and
    // mirroring undone.
    options->ignore_transformations = applyOrientation ? 0 : 1;
    const bool hasAlpha = heif->heif_image_handle_has_alpha_channel(handle);
    heif_image *rawImage = nullptr;
    const heif_error decoded = heif->heif_decode_image(handle, &rawImage, heif_colorspace_RGB,
        hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    // Owned before the error is looked at, so each return below releases the image.
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif->heif_image_release);
    if (decoded.code != heif_error_Ok || !image) {
        // libheif may meet its limit only while decoding, so that case is told apart here as well.
        if (decoded.subcode == heif_suberror_Security_limit_exceeded)
            return tooManyPixels();
        return ImageProcessingError::processingFailed();
    }

    int stride = 0;
    const uint8_t *pixels = heif->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif->heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width < 1 || height < 1)
        return ImageProcessingError::processingFailed();
    // The decoded plane is what gets copied, so its real size is checked too, whatever the header
    // and handle said.
    if (auto refused = ImageDecoder::checkPixelSize(QSize(width, height)))
        return *refused;
    QImage::Format format = QImage::Format_RGB888;
    if (hasAlpha) {
        format = heif->heif_image_handle_is_premultiplied_alpha(handle) ? QImage::Format_RGBA8888_Premultiplied
                                                                        : QImage::Format_RGBA8888;
    }
    // This QImage constructor only borrows libheif's memory, and the stride is passed because rows
    // may be padded. copy() gives the result its own pixels before `image` releases the plane on
    // return.
    QImage result = QImage(pixels, width, height, stride, format).copy();
    if (result.isNull())
        return ImageProcessingError::processingFailed();

    // The ICC profile is only attached; no pixel changes here. A profile that cannot be read or is
    // not valid leaves the picture without a colour space instead of failing the decode.
    if (const size_t profileSize = heif->heif_image_handle_get_raw_color_profile_size(handle); profileSize > 0) {
        QByteArray profile(qsizetype(profileSize), Qt::Uninitialized);
        if (heif->heif_image_handle_get_raw_color_profile(handle, profile.data()).code == heif_error_Ok) {
            const QColorSpace space = QColorSpace::fromIccProfile(profile);
            if (space.isValid())
                result.setColorSpace(space);
        }
    }
    return result;
}

} // namespace

// A `head` shorter than a signature simply does not match it. libheif is asked last, so PNG and
// JPEG are recognised even when it is not available, and only a definite "supported" counts as
// HEIF.
std::optional<ImageDecoder::Format> ImageDecoder::formatOf(const QByteArray &head)
{
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return Format::png;
    if (head.startsWith(QByteArrayView("\xff\xd8\xff", 3)))
        return Format::jpeg;
    const Libheif *heif = Libheif::shared();
    if (heif
        && heif->heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()))
            == heif_filetype_yes_supported)
        return Format::heif;
    return std::nullopt;
}

// Checks the file twice: by name before opening, so that a pipe or device is normally not opened
// at all, and again through the descriptor, since the name may lead to something else by then. The
// caller owns the open QFile that comes back.
ImageDecoder::Result<std::unique_ptr<QFile>> ImageDecoder::openFile(const QString &path, Link link)
{
    if (path.isEmpty() || ImageRef::isPlaceholderPath(path))
        return ImageProcessingError::invalidFile(noFileInformation());
    const QByteArray native = QFile::encodeName(path);
    const bool follow = link == Link::follow;
    struct stat named {
    };
    // lstat describes a link itself, which is no regular file, so a link is refused here unless it
    // is to be followed.
    if ((follow ? ::stat(native.constData(), &named) : ::lstat(native.constData(), &named)) != 0
        || !S_ISREG(named.st_mode))
        return ImageProcessingError::invalidFile(noFileInformation());
    if (named.st_size > maxFileSizeBytes)
        return ImageProcessingError::fileTooLarge(named.st_size, maxFileSizeBytes);
    // Non-blocking, so a pipe put in the file's place meanwhile cannot hold the open, and
    // a link put there is not followed unless asked for.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return ImageProcessingError::processingFailed(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened {
    };
    // The descriptor stays bound to the file that was opened, so these answers hold for what will
    // be read. Until QFile takes the descriptor over, each refusal has to close it.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return ImageProcessingError::invalidFile(noFileInformation());
    }
    if (opened.st_size > maxFileSizeBytes) {
        ::close(fd);
        return ImageProcessingError::fileTooLarge(opened.st_size, maxFileSizeBytes);
    }
    auto file = std::make_unique<QFile>();
    // AutoCloseHandle makes the QFile close the descriptor when it is closed or destroyed.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ImageProcessingError::processingFailed(file->errorString());
    }
    return file;
}

// Reports the size as declared and does not judge it; callers that go on to decode run
// checkPixelSize on it. The device is back at its start when a header is returned, provided it can
// seek.
ImageDecoder::Result<ImageDecoder::Header> ImageDecoder::readHeader(QIODevice &device)
{
    const auto format = sniff(device);
    if (!format)
        return unreadableProperties();
    QSize size;
    if (*format == Format::heif) {
        bool tooLarge = false;
        const auto primary = HeifPrimaryImage::open(device, &tooLarge);
        if (tooLarge)
            return tooManyPixels();
        if (primary)
            size = QSize(Libheif::shared()->heif_image_handle_get_ispe_width(primary->handle()),
                Libheif::shared()->heif_image_handle_get_ispe_height(primary->handle()));
        // A grid or overlay is decoded at the canvas its own data declares, which may be
        // far larger than its 'ispe' claims.
        const auto derived = heifDerivedCanvas(device);
        if (!derived)
            return unreadableProperties();
        // Each side takes the larger value: an 'ispe' of 512 x 512 with a grid of 20000 x 100
        // gives 20000 x 512, which checkPixelSize then refuses. Without a primary image `size` is
        // still invalid and must stay so, or the grid's size would make an unreadable file look
        // readable.
        if (!derived->isEmpty() && size.isValid())
            size = size.expandedTo(*derived);
    } else {
        QImageReader reader(&device);
        restrictTo(reader, *format);
        reader.setAutoTransform(false);
        size = reader.size();
    }
    device.seek(0);
    if (size.width() < 1 || size.height() < 1)
        return unreadableProperties();
    return Header { *format, size };
}

// Takes openFile's default, so a link as the last part of the path is refused. The file closes on
// return.
ImageDecoder::Result<ImageDecoder::Header> ImageDecoder::readFileHeader(const QString &path)
{
    auto file = openFile(path);
    if (auto *refused = std::get_if<ImageProcessingError>(&file))
        return *refused;
    return readHeader(*std::get<std::unique_ptr<QFile>>(file));
}

// Works in 64 bits, so large declared sides do not overflow the product. With 256 MB allowed, 8192
// x 8192 needs exactly 268435456 bytes and passes, while one more row is refused. Sizes below 1
// are not refused here; readHeader does that.
std::optional<ImageProcessingError> ImageDecoder::checkPixelSize(QSize size)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    // Counted at four bytes a pixel, as most decodes are. PNG and JPEG decode through Qt,
    // which also holds to its own limit; HEIF may take what a background baked across a
    // whole row of boards needs (ten phones side by side are 151 MB).
    const qint64 allowedBytes = std::max<qint64>(QImageReader::allocationLimit(), maxHeifMegabytes) * 1024 * 1024;
    if (width > maxPixelSide || height > maxPixelSide || width * height * 4 > allowedBytes)
        return tooManyPixels();
    return std::nullopt;
}

// The order matters: the declared size has to pass before a decoder may allocate the picture.
ImageDecoder::Result<QImage> ImageDecoder::decode(QIODevice &device, bool applyOrientation)
{
    const auto header = readHeader(device);
    if (const auto *refused = std::get_if<ImageProcessingError>(&header))
        return *refused;
    const Header &stored = std::get<Header>(header);
    if (auto refused = checkPixelSize(stored.size))
        return *refused;
    if (stored.format == Format::heif)
        return decodeHeif(device, applyOrientation);

    if (!device.seek(0))
        return ImageProcessingError::processingFailed();
    QImageReader reader(&device);
    restrictTo(reader, stored.format);
    // With the orientation applied, a quarter turn swaps the sides, so the result may be 3000 x
    // 4000 for a header of 4000 x 3000.
    reader.setAutoTransform(applyOrientation);
    QImage image = reader.read();
    if (image.isNull())
        return ImageProcessingError::processingFailed();
    return image;
}

ImageDecoder::Result<QImage> ImageDecoder::decodeBytes(const QByteArray &bytes, bool applyOrientation)
{
    if (bytes.size() > maxFileSizeBytes)
        return ImageProcessingError::fileTooLarge(bytes.size(), maxFileSizeBytes);
    // QBuffer wants a non-const array. This copy shares its data with `bytes`, and since the
    // buffer is only read, the data is never duplicated.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer, applyOrientation);
}

ImageDecoder::Result<QImage> ImageDecoder::decodeFile(const QString &path, bool applyOrientation)
{
    auto file = openFile(path);
    if (auto *refused = std::get_if<ImageProcessingError>(&file))
        return *refused;
    return decode(*std::get<std::unique_ptr<QFile>>(file), applyOrientation);
}

std::optional<QImage> ImageDecoder::loadImage(const QString &path)
{
    auto image = decodeFile(path, true);
    if (auto *decoded = std::get_if<QImage>(&image))
        return std::move(*decoded);
    return std::nullopt;
}

// The size before orientation, and not passed through checkPixelSize, so a PNG or JPEG may report
// sides that decode would refuse.
std::optional<QSize> ImageDecoder::storedPixelSize(const QString &path)
{
    const auto header = readFileHeader(path);
    if (const auto *stored = std::get_if<Header>(&header))
        return stored->size;
    return std::nullopt;
}
