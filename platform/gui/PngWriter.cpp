/*
 * Encodes a QImage as PNG, saves PNG data to a file, and checks PNG data by decoding it. For
 * encoding, the pixel rows are cut into bands that are filtered and deflated in parallel with
 * zlib, then joined into one stream; libpng only frames that stream with the header and the
 * chunks. The write functions encode first and touch the file only once the whole PNG is in
 * memory. Decoding goes the other way through libpng alone, from a cursor over the bytes. Failures
 * come back as values: libpng's jumps end inside runEncoder() and runDecoder().
 */
#include "platform/gui/PngWriter.h"

#include "platform/ParallelParts.h"

#include <QImage>
#include <QSaveFile>
#include <QThread>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

QString description(PngWriteError error)
{
    switch (error) {
    case PngWriteError::emptyImage:
        return QStringLiteral("The image is empty.");
    case PngWriteError::tooLarge:
        return QStringLiteral("The image is too large to encode.");
    case PngWriteError::encoderUnavailable:
        return QStringLiteral("Could not create a PNG encoder.");
    case PngWriteError::encodingFailed:
        return QStringLiteral("Could not encode the PNG image.");
    case PngWriteError::fileNotWritable:
        return QStringLiteral("Could not write the PNG file.");
    }
    // Reached only by a value outside the enumerators above.
    return {};
}

namespace {

// libpng reports errors by longjmp; the frames it jumps over must hold only trivially
// destructible locals, so the encoder and decoder bodies are kept to plain C state.
void appendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto *buffer = static_cast<QByteArray *>(png_get_io_ptr(png));
    buffer->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

// Passed explicitly because libpng's default flush would treat the io pointer, here a QByteArray,
// as a FILE.
void flushNothing(png_structp) {}

void quietWarning(png_structp, png_const_charp) {}

// The image as PNG scanlines: 3 or 4 bytes a pixel in R, G, B(, A) order.
struct Scanlines {
    const QImage *source;
    int channels;
    // 32-bit pixels whose bytes are B, G, R, X in memory, as Qt's on little-endian machines.
    bool fromBgrx;
    // 32-bit pixels whose bytes are R, G, B, X in memory.
    bool fromRgbx;

    // Counts pixel bytes only. QImage pads its scanlines to 4 bytes, so an RGB888 row 5 pixels
    // wide takes 16 bytes in memory but 15 here.
    [[nodiscard]] size_t rowBytes() const { return size_t(source->width()) * size_t(channels); }

    void row(int y, unsigned char *out) const
    {
        const uchar *in = source->constScanLine(y);
        const int width = source->width();
        if (fromBgrx) {
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        } else if (fromRgbx) {
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        } else {
            // The source already has the channel layout of the PNG; copying rowBytes() leaves the
            // scanline padding behind.
            std::memcpy(out, in, rowBytes());
        }
    }
};

// One band of rows filtered with the fixed Up filter and deflated on its own, raw, so
// the bands join into one zlib stream. Each band but the first is primed with the data
// just before it, so splitting costs almost no size.
struct Band {
    // Rows from firstRow up to, but not including, endRow.
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    std::vector<unsigned char> deflated;
    // Checksum and byte count of the band's data before deflating, filter bytes included. Joining
    // the bands' checksums needs both; 1 is the Adler-32 of no data.
    uLong adler = 1;
    uLong length = 0;
    // Stays false when deflateBand() returns early, so a band that never started counts as failed.
    bool ok = false;
};

constexpr size_t deflateWindow = 32 * 1024;

// Runs on a worker thread: it only reads the shared image and writes nothing but its own band.
void deflateBand(const Scanlines &lines, int level, Band &band)
{
    const size_t rowBytes = lines.rowBytes();
    const size_t lineBytes = rowBytes + 1;
    // Starts as zeros because the Up filter takes the row above the image's first row as zero.
    std::vector<unsigned char> previous(rowBytes, 0);
    std::vector<unsigned char> current(rowBytes);
    std::vector<unsigned char> line(lineBytes);
    const auto filterRow = [&](int y, unsigned char *out) {
        lines.row(y, current.data());
        out[0] = PNG_FILTER_VALUE_UP;
        // The difference wraps modulo 256, which the decoder undoes: 5 below 250 is stored as 11,
        // and 250 + 11 = 261 gives 5 again.
        for (size_t i = 0; i < rowBytes; ++i)
            out[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
        // The row just read becomes the one above the next, so rows must be filtered in ascending
        // order without gaps.
        previous.swap(current);
    };

    z_stream stream{};
    // Negative window bits give raw deflate with a 32 KiB window and no zlib header or trailer;
    // deflateImage() adds those once for the whole stream.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // The rows before the band fill the dictionary; the last of them is also the one
    // the band's first row is filtered against.
    const int primingRows = int(std::min<size_t>(size_t(band.firstRow), deflateWindow / lineBytes + 1));
    // Just enough rows to fill the window: with 1000 RGB pixels a line takes 3001 bytes, 32768 /
    // 3001 + 1 = 11 rows. A band starting at row 3 has only 3 to use, and the first band none.
    if (primingRows > 0) {
        const int from = band.firstRow - primingRows;
        // The priming bytes must equal what the preceding band compresses, since the decoder will
        // have exactly those in its window. So the first priming row is filtered against its real
        // upper neighbour, or against zeros at the top of the image.
        if (from > 0)
            lines.row(from - 1, previous.data());
        std::vector<unsigned char> priming(size_t(primingRows) * lineBytes);
        for (int y = from; y < band.firstRow; ++y)
            filterRow(y, priming.data() + size_t(y - from) * lineBytes);
        const size_t dictionary = std::min(priming.size(), deflateWindow);
        // Only the tail is handed over, as it lies nearest to the band's first byte. In the
        // example, 33011 bytes are primed and the last 32768 used.
        deflateSetDictionary(&stream, priming.data() + priming.size() - dictionary, uInt(dictionary));
    }

    constexpr size_t outputStep = 256 * 1024;
    int result = Z_OK;
    for (int y = band.firstRow; y < band.endRow && result == Z_OK; ++y) {
        filterRow(y, line.data());
        // Priming rows are left out here: they belong to the preceding band's checksum.
        band.adler = adler32(band.adler, line.data(), uInt(lineBytes));
        band.length += uLong(lineBytes);
        // A sync flush ends the band on a byte boundary, where the next band's blocks follow.
        const int flush = y + 1 < band.endRow ? Z_NO_FLUSH : (band.last ? Z_FINISH : Z_SYNC_FLUSH);
        stream.next_in = line.data();
        stream.avail_in = uInt(lineBytes);
        // Repeats while input is left or the output came out full, since deflate may then still
        // hold bytes back.
        do {
            // True on the first pass as well, because the stream starts zeroed. Resizing can move
            // the vector, so next_out is set anew each time.
            if (stream.avail_out == 0) {
                const size_t used = band.deflated.size();
                band.deflated.resize(used + outputStep);
                stream.next_out = band.deflated.data() + used;
                stream.avail_out = uInt(outputStep);
            }
            result = deflate(&stream, flush);
        } while (result == Z_OK && (stream.avail_out == 0 || stream.avail_in > 0));
    }
    // Cuts off the unused end of the last output step; the bands are joined back to back, so stray
    // bytes would corrupt the stream.
    band.deflated.resize(band.deflated.size() - stream.avail_out);
    // Only the last band closes the deflate stream; the others must stop in a state where more
    // blocks can follow.
    band.ok = band.last ? result == Z_STREAM_END : result == Z_OK;
    deflateEnd(&stream);
}

// The zlib stream of the whole image, its bands deflated on several threads at once.
bool deflateImage(const Scanlines &lines, int level, std::vector<unsigned char> &stream)
{
    const int height = lines.source->height();
    const size_t lineBytes = lines.rowBytes() + 1;
    // Bands of at least 1 MiB of pixels; more bands than cores gain nothing.
    const int byMemory = int(std::max<size_t>(1, size_t(height) * lineBytes / (1 << 20)));
    // 1920 x 1080 RGB gives 5761 * 1080 bytes, a little under 6 MiB, so 5 bands if the machine has
    // that many threads. Count never exceeds the height, so no band is empty; an empty last band
    // would never finish the stream.
    const int count = std::clamp(std::min({byMemory, height, QThread::idealThreadCount()}), 1, 16);
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Neighbouring bands share the same rounded boundary, so no row is lost or doubled: 10
        // rows in 3 bands split into 0-3, 3-6 and 6-10. The 64-bit product cannot overflow.
        bands[size_t(i)].firstRow = int(qint64(height) * i / count);
        bands[size_t(i)].endRow = int(qint64(height) * (i + 1) / count);
        bands[size_t(i)].last = i == count - 1;
    }
    // Each part writes its own element and the vector is not resized meanwhile, so no lock is
    // needed. The loop below relies on all parts being done.
    runParts(count, [&](int i) { deflateBand(lines, level, bands[size_t(i)]); });

    // 32 K window, deflate, no preset dictionary; the check bits make the header a multiple of 31.
    stream = {0x78, 0x01};
    uLong adler = 1;
    for (const Band &band : bands) {
        if (!band.ok)
            return false;
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        // Combining depends on order and on the length of the second piece, so the bands are taken
        // from top to bottom.
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }
    // The checksum closes the stream with its highest byte first: 0x11E60398 goes out as 11 E6 03
    // 98.
    for (const int shift : {24, 16, 8, 0})
        stream.push_back(static_cast<unsigned char>(adler >> shift));
    return true;
}

struct EncodeJob {
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    const unsigned char *imageData;
    size_t imageDataSize;
};

bool runEncoder(png_structp png, png_infop info, const EncodeJob &job)
{
    // An error raised by libpng in the calls below lands here with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, job.width, job.height, 8, job.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // The pixels are compressed already; they go out as IDAT chunks of at most 1 MiB.
    constexpr size_t chunk = 1 << 20;
    for (size_t offset = 0; offset < job.imageDataSize; offset += chunk)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job.imageData + offset,
                        std::min(chunk, job.imageDataSize - offset));
    // Written by hand because png_write_end() reports an error when libpng has not written the
    // IDAT data itself.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

// Borrows the bytes; offset never passes size, which keeps the subtraction in readFromCursor()
// from wrapping.
struct ReadCursor {
    const unsigned char *data;
    size_t size;
    size_t offset;
};

void readFromCursor(png_structp png, png_bytep out, png_size_t length)
{
    auto *cursor = static_cast<ReadCursor *>(png_get_io_ptr(png));
    // Comparing with what is left avoids an overflow in offset + length. png_error() does not
    // return; it jumps to runDecoder().
    if (length > cursor->size - cursor->offset)
        png_error(png, "truncated");
    std::memcpy(out, cursor->data + cursor->offset, length);
    cursor->offset += length;
}

struct DecodeResult {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    bool hasTransparencyChunk;
};

// Reads all pixels and throws them away, so that damaged or truncated data fails instead of
// passing on its header alone. The caller owns the row buffer, since a vector here would be jumped
// over on an error.
bool runDecoder(png_structp png, png_infop info, png_bytep rowBuffer, size_t rowBufferSize, DecodeResult &result)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &result.width, &result.height, &result.bitDepth, &result.colorType, &interlace, nullptr,
                 nullptr);
    result.hasTransparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Interlaced files need the whole image in memory; every pass still reads each row.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Must come after the update, which settles the row size, and before the first row is written
    // to the buffer.
    if (png_get_rowbytes(png, info) > rowBufferSize)
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < result.height; ++y)
            png_read_row(png, rowBuffer, nullptr);
    // Reads on to the end chunk, so a file cut off after its pixels fails too.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool PngWriter::isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    // Both formats keep alpha in the same byte, and premultiplying does not change it, so either
    // can be scanned without a conversion.
    const QImage argb = (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

std::variant<QByteArray, PngWriteError> PngWriter::encode(const QImage &image)
{
    return encode(image, Options{});
}

std::variant<QByteArray, PngWriteError> PngWriter::encode(const QImage &image, Options options)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return PngWriteError::emptyImage;
    // Checked with 4 channels before the real number is known. The widest image let through has
    // 536870911 pixels a row, or 2147483644 bytes.
    if (qint64(image.width()) * 4 > std::numeric_limits<png_uint_32>::max() / 2)
        return PngWriteError::tooLarge;

    // With the option off, the pixel scan is skipped and even an opaque image is written as RGBA.
    const bool opaque = options.writeOpaqueAsRgb && isOpaque(image);
    // Opaque 32-bit images are read in place; others convert once.
    QImage source;
    Scanlines lines{nullptr, opaque ? 3 : 4, false, false};
    if (opaque) {
        // An RGBA8888 image gets here only when fully opaque, so dropping its fourth byte loses
        // nothing. The same goes for the ARGB formats below, where premultiplied and plain colours
        // agree at alpha 255.
        if (image.format() == QImage::Format_RGBX8888 || image.format() == QImage::Format_RGBA8888) {
            source = image;
            lines.fromRgbx = true;
        } else if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                   && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                       || image.format() == QImage::Format_ARGB32_Premultiplied)) {
            source = image;
            lines.fromBgrx = true;
        } else {
            source = image.convertToFormat(QImage::Format_RGB888);
        }
    } else {
        // PNG stores colours not multiplied by alpha, as this format does; premultiplied images
        // are converted back here.
        source = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    }
    if (source.isNull())
        return PngWriteError::encodingFailed;
    lines.source = &source;

    std::vector<unsigned char> imageData;
    // Levels outside 0 to 9 are clamped, so -1 does not select zlib's default but becomes 0, no
    // compression.
    if (!deflateImage(lines, std::clamp(options.compressionLevel, 0, 9), imageData))
        return PngWriteError::encodingFailed;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png)
        return PngWriteError::encoderUnavailable;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return PngWriteError::encoderUnavailable;
    }
    QByteArray buffer;
    // Room for the chunks around the pixel data; the buffer still grows if that is not enough.
    buffer.reserve(qsizetype(imageData.size()) + 1024);
    png_set_write_fn(png, &buffer, appendToBuffer, flushNothing);

    const EncodeJob job{png_uint_32(source.width()), png_uint_32(source.height()),
                        opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, imageData.data(), imageData.size()};
    const bool ok = runEncoder(png, info, job);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        return PngWriteError::encodingFailed;
    return buffer;
}

std::optional<PngWriteError> PngWriter::write(const QImage &image, const QString &path)
{
    return write(image, path, Options{});
}

std::optional<PngWriteError> PngWriter::write(const QImage &image, const QString &path, Options options)
{
    auto encoded = encode(image, options);
    if (const auto *error = std::get_if<PngWriteError>(&encoded))
        return *error;
    return writeData(std::get<QByteArray>(encoded), path);
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves an
// existing file at the path as it was.
std::optional<PngWriteError> PngWriter::writeData(const QByteArray &data, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return PngWriteError::fileNotWritable;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return PngWriteError::fileNotWritable;
    }
    if (!file.commit())
        return PngWriteError::fileNotWritable;
    return std::nullopt;
}

// Gives a header only if the whole image decodes; each kind of failure yields nullopt.
std::optional<PngWriter::Header> PngWriter::decodeHeader(const QByteArray &data)
{
    constexpr size_t signatureSize = 8;
    if (size_t(data.size()) < signatureSize
        || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, signatureSize) != 0)
        return std::nullopt;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    ReadCursor cursor{reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), 0};
    png_set_read_fn(png, &cursor, readFromCursor);

    // Widest row libpng may hand back: 16-bit RGBA of the declared width. The width is
    // read from the header chunk first so the buffer is sized once.
    std::vector<unsigned char> row;
    png_uint_32 declaredWidth = 0;
    // The signature takes 8 bytes, the chunk's length and type 4 each, so the width is at offset
    // 16 and the height ends at 24.
    if (data.size() >= 24)
        declaredWidth = png_get_uint_32(reinterpret_cast<png_const_bytep>(data.constData()) + 16);
    // Limits the allocation below, as the width comes straight from the data.
    if (declaredWidth == 0 || declaredWidth > PNG_USER_WIDTH_MAX) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    row.resize(size_t(declaredWidth) * 8);

    DecodeResult result{};
    const bool ok = runDecoder(png, info, row.data(), row.size(), result);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return std::nullopt;
    Header header;
    header.width = int(result.width);
    header.height = int(result.height);
    header.bitDepth = result.bitDepth;
    // Palette images carry the colour bit and count as colour, even if their entries are all grey.
    header.isColor = (result.colorType & PNG_COLOR_MASK_COLOR) != 0;
    // Palette, grey and RGB images can be transparent through a tRNS chunk without having an alpha
    // channel.
    header.hasAlpha = (result.colorType & PNG_COLOR_MASK_ALPHA) != 0 || result.hasTransparencyChunk;
    return header;
}
