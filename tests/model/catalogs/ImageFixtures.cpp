/*
 * Makes the pictures the image tests read, as files or as bytes in memory. Qt and libheif encode
 * the ordinary ones; the GIF, the Exif segment, the bare PNG and the HEIF grid are put together
 * byte by byte, so that a file can declare a size its data does not have. Functions that can fail
 * return false or an empty array, which is also how a missing HEVC encoder shows.
 */
#include "ImageFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <libheif/heif.h>

namespace {

QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts its own 8-byte header: a 5-byte payload gives 13. The type must have four
// characters, as exactly four are read.
QByteArray box(const char *type, const QByteArray &payload)
{
    return u32(quint32(payload.size() + 8)) + QByteArray(type, 4) + payload;
}

// The version takes the top byte and the flags the lower 24 bits: version 2 with flag 1 gives
// 0x02000001.
QByteArray fullBox(const char *type, quint8 version, quint32 flags, const QByteArray &payload)
{
    return box(type, u32(quint32(version) << 24 | flags) + payload);
}

// The payload of the first box of that type among the boxes filling `data` from `from`.
QByteArray childPayload(const QByteArray &data, const char *type, qsizetype from = 0)
{
    for (qsizetype at = from; at + 8 <= data.size();) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + at);
        // A length under 8 cannot even cover the header, and 0 would keep the loop on the same box
        // forever.
        if (size < 8 || at + qsizetype(size) > data.size())
            return {};
        if (data.mid(at + 4, 4) == QByteArray(type, 4))
            return data.mid(at + 8, size - 8);
        at += size;
    }
    return {};
}

heif_error appendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// A whole HEIC file of one grey picture, as libheif writes it.
QByteArray greyHeic(int side)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    QByteArray file;
    // The chain stops at the first failure, which leaves the later pointers null; the releases
    // below test for that.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(side, side, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, side, side, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Rows are filled one at a time because libheif may pad them, making the stride longer
        // than side * 3.
        for (int y = 0; y < side; ++y)
            std::fill(pixels + y * stride, pixels + y * stride + side * 3, uint8_t(128));
        heif_writer writer { 1, appendTo };
        ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write(context, &writer, &file).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok ? file : QByteArray();
}

// The CRC-32 that PNG asks for, taken bit by bit from the low end. 0u - (crc & 1u) is all ones or
// zero, so the polynomial is mixed in only when the bit shifted out is 1.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    // The checksum covers type and data, while the length counts the data alone.
    const QByteArray typed = QByteArray(type, 4) + data;
    return u32(quint32(data.size())) + typed + u32(crc32(typed));
}

} // namespace

namespace ImageFixtures {

QImage markedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    // The red corner marks which way up the picture is. It is a tenth of each side but at least
    // one pixel: 3 by 2 in a 30 by 20 picture.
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
    // Three bytes fill up the entry's 4-byte value field and four more say that no further IFD
    // follows.
    tiff.append(QByteArray(7, '\0'));
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 26 bytes of TIFF and 6 of Exif
    // header give 34.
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

// Written by hand because Qt reads GIF but has no writer for it. Each pixel is entry 0 of the
// colour table, red.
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
    // Code 4 clears the table, 0 is a pixel and 5 ends the data. An odd last pixel gets a single
    // 0.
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
        // Codes are packed from the low bit up. A 4 by 4 picture makes 25 codes, 75 bits: nine
        // full bytes and three bits for the tail byte.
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
    // A block's length is one byte, so the data is cut at 255; the zero block afterwards ends it.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3b));
    return writeBytes(path, gif);
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray svgShowing(const QString &absolutePath)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"64\" height=\"64\"><image x=\"0\" y=\"0\" width=\"64\" height=\"64\" "
                      "preserveAspectRatio=\"none\" xlink:href=\"")
        + absolutePath.toUtf8() + QByteArray("\"/></svg>\n");
}

QByteArray pngDeclaring(int width, int height)
{
    // 8-bit RGBA, no interlace.
    const QByteArray header = u32(quint32(width)) + u32(quint32(height)) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Lengths and checksums are right, so the header can be read, but the one byte of IDAT holds
    // no picture.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(1, '\0'))
        + pngChunk("IEND", {});
}

// Wraps one coded tile in a new container where each cell names that same tile, so a huge grid
// stays a small file. The declared size goes into 'ispe' and the canvas into the grid's own data,
// so the two can disagree. Rows and columns must be 1 to 256, as each is stored less one in a
// byte, and their product at most 65535.
QByteArray heicGrid(int tileSide, int columns, int rows, QSize declared, QSize canvas)
{
    const QByteArray single = greyHeic(tileSide);
    const QByteArray meta = childPayload(single, "meta");
    // 'meta' is a full box, so its children start after 4 bytes of version and flags.
    const QByteArray properties = childPayload(childPayload(meta, "iprp", 4), "ipco");
    const QByteArray hvcC = childPayload(properties, "hvcC");
    // libheif writes the one picture's coded data as the whole of 'mdat'.
    const QByteArray tile = childPayload(single, "mdat");
    if (hvcC.isEmpty() || tile.isEmpty())
        return {};
    // 70000 does not fit 16 bits, so either side past 65535 switches both to 32-bit fields.
    const bool wide = canvas.width() > 0xffff || canvas.height() > 0xffff;
    const QByteArray grid = QByteArray(1, '\0') + char(wide ? 1 : 0) + char(rows - 1) + char(columns - 1)
        + (wide ? u32(quint32(canvas.width())) + u32(quint32(canvas.height()))
                : u16(quint16(canvas.width())) + u16(quint16(canvas.height())));

    // Item 1 is the grid (primary), item 2 the tile every cell of the grid names.
    const auto metaBox = [&](quint32 dataStart) {
        const QByteArray items = u16(2) + fullBox("infe", 2, 0, u16(1) + u16(0) + "grid" + QByteArray(1, '\0'))
            + fullBox("infe", 2, 1, u16(2) + u16(0) + "hvc1" + QByteArray(1, '\0'));
        QByteArray cells = u16(1) + u16(quint16(rows * columns));
        for (int i = 0; i < rows * columns; ++i)
            cells += u16(2);
        // 0x44 means 4-byte offsets and lengths. Offsets count from the start of the file, with
        // the tile first and the grid's data right behind it.
        const QByteArray locations = QByteArray(1, '\x44') + QByteArray(1, '\0') + u16(2) + u16(1) + u16(0) + u16(1)
            + u32(dataStart + quint32(tile.size())) + u32(quint32(grid.size())) + u16(2) + u16(0) + u16(1)
            + u32(dataStart) + u32(quint32(tile.size()));
        // Properties are named by their position here, counted from 1, so this order must match
        // the associations below.
        const QByteArray propertyBoxes = box("hvcC", hvcC)
            + fullBox("ispe", 0, 0, u32(quint32(tileSide)) + u32(quint32(tileSide)))
            + fullBox("ispe", 0, 0, u32(quint32(declared.width())) + u32(quint32(declared.height())));
        // Grid: the declared size (3); tile: its coder setup (1, essential) and size (2).
        const QByteArray associations
            = u32(2) + u16(1) + char(1) + char(3) + u16(2) + char(2) + char(char(0x81)) + char(2);
        return fullBox("meta", 0, 0,
            fullBox("hdlr", 0, 0, u32(0) + "pict" + QByteArray(13, '\0')) + fullBox("pitm", 0, 0, u16(1))
                + fullBox("iloc", 0, 0, locations) + fullBox("iinf", 0, 0, items)
                + fullBox("iref", 0, 0, box("dimg", cells))
                + box("iprp", box("ipco", propertyBoxes) + fullBox("ipma", 0, 0, associations)));
    };
    const QByteArray fileType = box("ftyp", QByteArray("heic") + u32(0) + "mif1heic");
    // The offsets depend on the size of 'meta', so it is built once with 0 just to be measured;
    // the offset fields have a fixed width, so the real value does not change that size. The 8 is
    // the header of 'mdat'.
    const quint32 dataStart = quint32(fileType.size() + metaBox(0).size() + 8);
    return fileType + metaBox(dataStart) + box("mdat", tile + grid);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeSizedFile(const QString &path, qint64 size)
{
    QFile file(path);
    // The size is set without writing data, so where files can be sparse a 6 GB file takes almost
    // no space.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

// A file that cannot be opened and an empty one give the same empty array.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ImageFixtures
