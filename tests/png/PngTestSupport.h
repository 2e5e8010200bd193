#pragma once

// What the PNG tests, the round-trip fuzz entry and the App Store PNG tests share: the
// reference decoders and encoder, pixels compared as readers show them, and pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <cstring>
#include <png.h>
#include <vector>
#include <zlib.h>

namespace PngTestSupport {

// Qt's writer, "PNG" as QImageWriter writes it by default; empty when it fails.
inline QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

inline QImage gradient(int width, int height, QImage::Format format, bool translucent)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 5 % 256, (x + y) % 256, translucent ? (x * 13 % 256) : 255));
    return image.convertToFormat(format);
}

// Straight RGBA as libpng itself decodes the bytes, apart from Qt's reader.
inline std::vector<unsigned char> decodeWithLibpng(const QByteArray &bytes, QSize &size)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    size = QSize(int(image.width), int(image.height));
    return pixels;
}

inline std::vector<unsigned char> rgbaBytes(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<unsigned char> bytes;
    for (int y = 0; y < rgba.height(); ++y)
        bytes.insert(bytes.end(), rgba.constScanLine(y), rgba.constScanLine(y) + size_t(rgba.width()) * 4);
    return bytes;
}

// The bytes with a chunk put in before the first image data chunk.
inline QByteArray withChunk(QByteArray png, const char *type, const QByteArray &body)
{
    QByteArray chunk;
    for (const int shift : { 24, 16, 8, 0 })
        chunk.append(char((quint32(body.size()) >> shift) & 0xff));
    chunk.append(type, 4).append(body);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4));
    for (const int shift : { 24, 16, 8, 0 })
        chunk.append(char((crc >> shift) & 0xff));
    return png.insert(png.indexOf("IDAT") - 4, chunk);
}

// Straight colour and alpha of every pixel, as a reader shows them.
inline bool sameArgbPixels(const QImage &decoded, const QImage &source)
{
    const QImage a = decoded.convertToFormat(QImage::Format_ARGB32);
    const QImage b = source.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace PngTestSupport
