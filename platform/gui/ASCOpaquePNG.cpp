#include "platform/gui/ASCOpaquePNG.h"

#include "platform/gui/PngWriter.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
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

} // namespace

QByteArray ASCOpaquePNG::prepare(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    // Byte counts that would not fit are refused before anything is allocated.
    if (image.isNull() || width <= 0 || height <= 0
        || qint64(width) * qint64(height) > std::numeric_limits<qint64>::max() / 4)
        throw Failure(surfaceFailure);

    QImage surface(width, height, QImage::Format_RGBX8888);
    if (surface.isNull())
        throw Failure(surfaceFailure);
    surface.setColorSpace(QColorSpace::SRgb);
    surface.fill(Qt::white);
    {
        QPainter painter(&surface);
        if (!painter.isActive())
            throw Failure(surfaceFailure);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, width, height), image);
    }

    auto encoded = PngWriter::encode(surface);
    if (const auto *error = std::get_if<PngWriteError>(&encoded)) {
        switch (*error) {
        case PngWriteError::emptyImage:
        case PngWriteError::tooLarge:
            throw Failure(pixelsFailure);
        case PngWriteError::encoderUnavailable:
            throw Failure(encoderFailure);
        case PngWriteError::encodingFailed:
        case PngWriteError::fileNotWritable:
            throw Failure(encodeFailure);
        }
    }
    QByteArray data = std::get<QByteArray>(std::move(encoded));
    validate(data, width, height);
    return data;
}

void ASCOpaquePNG::validate(const QByteArray &data, int width, int height)
{
    const auto header = PngWriter::decodeHeader(data);
    if (!header || header->width != width || header->height != height || header->hasAlpha)
        throw Failure(validationFailure);
}
