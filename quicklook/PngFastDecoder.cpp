/*
 * Decodes a narrow kind of PNG into a QImage. The chunks are walked first, taking the size and
 * channel count from the header and gathering the compressed data; then everything is inflated in
 * one call into a buffer of exactly the expected size. Rows are unfiltered there from the top
 * down, since each may depend on the one above, and copied into the image. Any failure on the way
 * gives an empty result.
 */
#include "PngFastDecoder.h"

#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace QuickLook {

namespace {

quint32 bigEndian(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Picks whichever of left, above and above-left lies nearest to a + b - c, with ties going to a,
// then b. For 10, 20 and 15 the estimate is 15, so c is chosen.
uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return uchar(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes one row's filter in place; `previous` is the row above, already unfiltered.
bool unfilter(uchar type, uchar *row, const uchar *previous, qsizetype length, int bpp)
{
    switch (type) {
    case 0:
        return true;
    case 1:
        // The first pixel has no left neighbour, which counts as zero, so its bytes stay as they
        // are.
        for (qsizetype i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + previous[i]);
        return true;
    case 3:
        // The sum is an int, so it does not wrap before it is halved: 200 and 100 add 150.
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + ((i >= bpp ? row[i - bpp] : 0) + previous[i]) / 2);
        return true;
    case 4:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + paeth(i >= bpp ? row[i - bpp] : 0, previous[i], i >= bpp ? previous[i - bpp] : 0));
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<QImage> decodeStoredPng(const QByteArray &bytes, int maxSide, qint64 maxPixels)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The signature's 8 bytes and a complete header chunk of 25: length 4, type 4, body 13,
    // checksum 4.
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.constData(), signature, 8) != 0)
        return std::nullopt;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 8;
    quint32 width = 0, height = 0;
    int channels = 0;
    QByteArray compressed;
    bool header = false;
    while (at + 12 <= size) {
        const quint32 length = bigEndian(data + at);
        const uchar *type = data + at + 4;
        // The loop condition keeps this difference from going negative, and subtracting avoids the
        // overflow that adding a huge length to `at` could bring.
        if (length > quint32(size - at - 12))
            return std::nullopt;
        const uchar *body = data + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || length != 13)
                return std::nullopt;
            width = bigEndian(body);
            height = bigEndian(body + 4);
            const uchar depth = body[8], colorType = body[9], interlace = body[12];
            if (depth != 8 || (colorType != 2 && colorType != 6) || body[10] != 0 || body[11] != 0 || interlace != 0)
                return std::nullopt;
            channels = colorType == 6 ? 4 : 3;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!header)
                return std::nullopt;
            // The data chunks are pieces of a single zlib stream, cut at arbitrary points, so they
            // are joined before inflating.
            compressed.append(reinterpret_cast<const char *>(body), length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else if (!(type[0] & 0x20)) {
            return std::nullopt; // a critical chunk this decoder does not know (a palette, say)
        }
        at += 12 + qsizetype(length);
    }
    // The product is taken in 64 bits, as two sides within `maxSide` could still overflow 32.
    if (!header || width == 0 || height == 0 || width > quint32(maxSide) || height > quint32(maxSide)
        || qint64(width) * height > maxPixels || compressed.isEmpty())
        return std::nullopt;
    const qsizetype stride = qsizetype(width) * channels;
    // One filter byte precedes each row. An RGBA picture of 100 by 50 has a stride of 400 and
    // expects 401 × 50 = 20050 bytes.
    const qsizetype expected = (stride + 1) * qsizetype(height);
    QByteArray raw(expected, Qt::Uninitialized);
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    // Given a place for the count, libdeflate reports success for short output too, so the count
    // is compared as well.
    size_t produced = 0;
    if (!inflater
        || libdeflate_zlib_decompress(inflater.get(), compressed.constData(), size_t(compressed.size()), raw.data(),
               size_t(expected), &produced)
            != LIBDEFLATE_SUCCESS
        || qsizetype(produced) != expected)
        return std::nullopt;

    QImage image(int(width), int(height), channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return std::nullopt;
    auto *rows = reinterpret_cast<uchar *>(raw.data());
    // The row above the first counts as all zeros.
    const QByteArray zeros(stride, '\0');
    const auto *previous = reinterpret_cast<const uchar *>(zeros.constData());
    for (quint32 y = 0; y < height; ++y) {
        uchar *row = rows + qsizetype(y) * (stride + 1);
        if (!unfilter(row[0], row + 1, previous, stride, channels))
            return std::nullopt;
        // Copied row by row because QImage pads its lines to 4 bytes: five RGB pixels take 15
        // bytes here but 16 there.
        std::memcpy(image.scanLine(int(y)), row + 1, size_t(stride));
        previous = row + 1;
    }
    return image;
}

} // namespace QuickLook
