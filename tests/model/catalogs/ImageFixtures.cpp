#include "ImageFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <libheif/heif.h>

namespace ImageFixtures {

QImage markedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    painter.fillRect(0, 0, std::max(1, width / 10), std::max(1, height / 10), QColor(255, 0, 0));
    return image;
}

bool write(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    return writer.write(image);
}

bool writeJpegWithOrientation(const QImage &image, const QString &path, int exifOrientation)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "jpeg"))
            return false;
    }
    // Exif with one little-endian IFD entry: Orientation (0x0112), SHORT, 1 value.
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff.append(char(exifOrientation));
    tiff.append(QByteArray(7, '\0'));
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8));
    segment.append(char(length & 0xff));
    segment.append(payload);
    jpeg.insert(2, segment);
    return writeBytes(path, jpeg);
}

bool writeHeic(const QString &path, int width, int height)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return false;
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t *p = pixels + y * stride + x * 3;
                p[0] = uint8_t(x * 255 / width);
                p[1] = 128;
                p[2] = uint8_t(y * 255 / height);
            }
        }
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

bool writeGif(const QString &path, int width, int height)
{
    QByteArray gif("GIF89a");
    auto put16 = [&gif](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    put16(width);
    put16(height);
    gif.append(char(0x80)); // a global colour table of two entries
    gif.append(char(0));
    gif.append(char(0));
    gif.append(QByteArray("\xff\x00\x00\x00\x00\xff", 6));
    gif.append(char(0x2c));
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif.append(char(0));
    gif.append(char(2)); // LZW minimum code size
    // 3-bit codes: a clear code before every two pixels keeps the table from growing.
    QList<int> codes;
    for (int n = width * height; n > 0; n -= 2) {
        codes << 4 << 0;
        if (n > 1)
            codes << 0;
    }
    codes << 5;
    QByteArray data;
    int bitBuffer = 0;
    int bitCount = 0;
    for (int code : codes) {
        bitBuffer |= code << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            data.append(char(bitBuffer & 0xff));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    }
    if (bitCount > 0)
        data.append(char(bitBuffer & 0xff));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3b));
    return writeBytes(path, gif);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeSizedFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ImageFixtures
