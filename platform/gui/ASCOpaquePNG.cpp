/*
 * Turns an image into PNG bytes without alpha and throws Failure at the first step that cannot be
 * done. An image found to be opaque goes straight to the encoder; any other is first painted over
 * white on a surface of the same size. Both ways end in one encoding step, which checks the header
 * of the new bytes before handing them back.
 */
#include "platform/gui/ASCOpaquePNG.h"

#include "platform/png/PngWriter.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <limits>

ASCOpaquePNG::Failure::Failure(const QString &description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{
}

namespace {

const QString surfaceFailure = QStringLiteral("Could not prepare an opaque App Store image.");
const QString pixelsFailure = QStringLiteral("Could not prepare RGB image pixels.");
const QString encoderFailure = QStringLiteral("Could not create a PNG encoder.");
const QString encodeFailure = QStringLiteral("Could not encode the App Store image.");
const QString validationFailure
    = QStringLiteral("The encoded App Store image must have the expected dimensions and no alpha channel.");

// Whether compositing over white would leave every pixel as it is. Formats not read
// here are composited.
bool everyPixelOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage::Format format = image.format();
    const bool words = format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
    const bool bytes = format == QImage::Format_RGBA8888 || format == QImage::Format_RGBA8888_Premultiplied;
    if (!words && !bytes)
        return false;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        // Alpha values of a row are joined with AND, which stays 0xff only if each of them is
        // 0xff: a single 0xfe clears a bit and fails the row. That needs one test per row, not one
        // per pixel.
        uint32_t all = 0xffffffffu;
        if (words) {
            // A QRgb is a 32-bit number with alpha in its top byte, whatever the byte order of the
            // machine; the shift below moves it to where the shared test looks.
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                all &= row[x];
            all >>= 24;
        } else {
            // Here the order is fixed in memory as R, G, B, A, so the alpha of pixel 2 is byte 2 *
            // 4 + 3 = 11.
            const uchar *row = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                all &= row[size_t(x) * 4 + 3];
        }
        if ((all & 0xff) != 0xff)
            return false;
    }
    return true;
}

QByteArray encodeValidated(const QImage &image, int width, int height)
{
    auto encoded = PngWriter::encode(image);
    if (const auto *error = std::get_if<PngWriteError>(&encoded)) {
        // The cases all throw, so the bytes are there when std::get runs below.
        switch (*error) {
        case PngWriteError::emptyImage:
        case PngWriteError::tooLarge:
            throw ASCOpaquePNG::Failure(pixelsFailure);
        case PngWriteError::encoderUnavailable:
            throw ASCOpaquePNG::Failure(encoderFailure);
        case PngWriteError::encodingFailed:
        case PngWriteError::fileNotWritable:
            throw ASCOpaquePNG::Failure(encodeFailure);
        }
    }
    QByteArray data = std::get<QByteArray>(std::move(encoded));
    ASCOpaquePNG::validate(data, width, height);
    return data;
}

} // namespace

QByteArray ASCOpaquePNG::prepare(const QImage &image)
{
    // The size check below widens these to qint64 before multiplying: 100000 by 100000 pixels
    // would overflow an int.
    const int width = image.width();
    const int height = image.height();
    // Byte counts that would not fit are refused before anything is allocated.
    if (image.isNull() || width <= 0 || height <= 0
        || qint64(width) * qint64(height) > std::numeric_limits<qint64>::max() / 4)
        throw Failure(surfaceFailure);

    // Pictures that are opaque already, as every board with its background is, are
    // encoded as they are: the same samples without a copy and a composite.
    if (everyPixelOpaque(image))
        return encodeValidated(image, width, height);

    // Four bytes per pixel with the fourth unused, so the format has no alpha channel. A failed
    // allocation leaves the image null.
    QImage surface(width, height, QImage::Format_RGBX8888);
    if (surface.isNull())
        throw Failure(surfaceFailure);
    // Only labels the surface; no sample is converted.
    surface.setColorSpace(QColorSpace::SRgb);
    // A new QImage holds undefined pixels, and source-over blends with what lies below, so white
    // has to come first: black at half opacity then becomes a middle grey.
    surface.fill(Qt::white);
    {
        // The inner scope ends the painter before the surface is read for encoding.
        QPainter painter(&surface);
        if (!painter.isActive())
            throw Failure(surfaceFailure);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, width, height), image);
    }
    return encodeValidated(surface, width, height);
}

void ASCOpaquePNG::validate(const QByteArray &data, int width, int height)
{
    const auto header = PngWriter::decodeHeader(data);
    // Bytes without a readable header fail first, so the header is only looked into when there is
    // one.
    if (!header || header->width != width || header->height != height || header->hasAlpha)
        throw Failure(validationFailure);
}
