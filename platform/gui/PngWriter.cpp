#include "platform/gui/PngWriter.h"

#include <QImage>
#include <QSaveFile>

#include <png.h>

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

void flushNothing(png_structp) {}

void quietWarning(png_structp, png_const_charp) {}

struct EncodeJob {
    const png_bytep *rows;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    int level;
    bool inputIsBgr;
    bool inputHasFiller;
};

bool runEncoder(png_structp png, png_infop info, const EncodeJob &job)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, job.width, job.height, 8, job.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_compression_level(png, job.level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    if (job.inputIsBgr)
        png_set_bgr(png);
    if (job.inputHasFiller)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_image(png, const_cast<png_bytepp>(job.rows));
    png_write_end(png, info);
    return true;
}

struct ReadCursor {
    const unsigned char *data;
    size_t size;
    size_t offset;
};

void readFromCursor(png_structp png, png_bytep out, png_size_t length)
{
    auto *cursor = static_cast<ReadCursor *>(png_get_io_ptr(png));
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
    if (png_get_rowbytes(png, info) > rowBufferSize)
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < result.height; ++y)
            png_read_row(png, rowBuffer, nullptr);
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool PngWriter::isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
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
    if (qint64(image.width()) * 4 > std::numeric_limits<png_uint_32>::max() / 2)
        return PngWriteError::tooLarge;

    const bool opaque = options.writeOpaqueAsRgb && isOpaque(image);
    // 32-bit pixels in memory order B, G, R, A on little-endian machines; libpng swaps and
    // strips as it writes, so an opaque image needs no copy at all.
    QImage source;
    bool bgr = false;
    bool filler = false;
    if (opaque) {
        if (image.format() == QImage::Format_RGBX8888 || image.format() == QImage::Format_RGBA8888) {
            source = image;
        } else if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                   && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                       || image.format() == QImage::Format_ARGB32_Premultiplied)) {
            source = image;
            bgr = true;
        } else {
            source = image.convertToFormat(QImage::Format_RGBX8888);
        }
        filler = true;
    } else {
        source = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    }
    if (source.isNull())
        return PngWriteError::encodingFailed;

    std::vector<png_bytep> rows(size_t(source.height()));
    for (int y = 0; y < source.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(source.constScanLine(y));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!png)
        return PngWriteError::encoderUnavailable;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return PngWriteError::encoderUnavailable;
    }
    QByteArray buffer;
    // Flat screenshots shrink to a few percent of raw size; a quarter is a cheap first guess.
    buffer.reserve(qsizetype(std::min<qint64>(qint64(source.width()) * source.height(), 64 << 20)));
    png_set_write_fn(png, &buffer, appendToBuffer, flushNothing);

    const EncodeJob job{rows.data(),
                        png_uint_32(source.width()),
                        png_uint_32(source.height()),
                        opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                        std::clamp(options.compressionLevel, 0, 9),
                        bgr,
                        filler};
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
    if (data.size() >= 24)
        declaredWidth = png_get_uint_32(reinterpret_cast<png_const_bytep>(data.constData()) + 16);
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
    header.isColor = (result.colorType & PNG_COLOR_MASK_COLOR) != 0;
    header.hasAlpha = (result.colorType & PNG_COLOR_MASK_ALPHA) != 0 || result.hasTransparencyChunk;
    return header;
}
