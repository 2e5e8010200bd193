// Pictures made from anywhere's bytes, written by the PNG writer and read back by libpng and
// by Qt's reader: every pixel comes back as it went in, with an alpha channel exactly when
// one is needed. The input chooses the size (up to past what the quick coder takes), the
// format and the level, and paints noise, runs of one colour, soft steps, rows repeated
// from above, and copies from about 32 KiB back, where deflate's window ends.
#include "platform/png/PngWriter.h"
#include "tests/png/PngTestSupport.h"
#include "tests/support/FuzzTarget.h"
#include "tests/support/ImageOpacity.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <variant>

namespace {

class InputBytes
{
public:
    explicit InputBytes(const QByteArray &input)
        : m_bytes(reinterpret_cast<const unsigned char *>(input.constData()))
        , m_size(size_t(input.size()))
    {
    }
    [[nodiscard]] bool more() const { return m_next < m_size; }
    uint8_t byte() { return m_next < m_size ? m_bytes[m_next++] : 0; }
    uint32_t word()
    {
        const uint32_t high = byte();
        return high << 8 | byte();
    }

private:
    const unsigned char *m_bytes;
    size_t m_size;
    size_t m_next = 0;
};

// Pixels as straight R, G, B, A bytes, row after row.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
};

// Past the quick coder's 8 MiB of scanlines in three channels, and so also in four.
constexpr size_t quickCoderBytes = size_t(8) << 20;

Canvas sizedCanvas(InputBytes &in, int sizeClass)
{
    Canvas canvas;
    if (sizeClass == 3) {
        canvas.width = 1024 + int(in.word() % 1077);
        canvas.height = int(quickCoderBytes / (size_t(canvas.width) * 3 + 1)) + 1 + int(in.byte() % 64);
    } else {
        const int side = sizeClass == 0 ? 64 : sizeClass == 1 ? 600 : 1400;
        canvas.width = 1 + int(in.word() % unsigned(side));
        canvas.height = 1 + int(in.word() % unsigned(side));
    }
    canvas.bytes.assign(size_t(canvas.width) * size_t(canvas.height) * 4, in.byte());
    return canvas;
}

void paint(Canvas &canvas, InputBytes &in)
{
    std::vector<unsigned char> &bytes = canvas.bytes;
    const size_t total = bytes.size();
    const size_t rowBytes = size_t(canvas.width) * 4;
    uint32_t noise = 0x9e3779b9u;
    for (int stroke = 0; stroke < 64 && in.more(); ++stroke) {
        const int kind = in.byte() % 5;
        const size_t start = (size_t(in.word()) << 8 | in.byte()) * 97 % total;
        const size_t length = std::min(total - start, (size_t(in.word()) + 1) * (total > (size_t(1) << 20) ? 64 : 1));
        unsigned char *at = bytes.data() + start;
        switch (kind) {
        case 0:
            for (size_t i = 0; i < length; ++i) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                at[i] = static_cast<unsigned char>(noise);
            }
            break;
        case 1: {
            const unsigned char colour[4] = { in.byte(), in.byte(), in.byte(), in.byte() };
            for (size_t i = 0; i < length; ++i)
                at[i] = colour[(start + i) % 4];
            break;
        }
        case 2: {
            // Steps of a few levels every few bytes: the soft tones of glows and gradients.
            const unsigned base = in.byte();
            const unsigned step = 1 + in.byte() % 32;
            for (size_t i = 0; i < length; ++i)
                at[i] = static_cast<unsigned char>(base + (i * step >> 8));
            break;
        }
        case 3: {
            // A copy from 32 KiB back in three or four channels, give or take a few pixels.
            const size_t pixels = (in.byte() % 2 ? 8192 : 10923) + in.byte() % 7 - 3;
            const size_t distance = pixels * 4;
            for (size_t i = std::max(start, distance); i < start + length; ++i)
                bytes[i] = bytes[i - distance];
            break;
        }
        default: {
            // Rows repeated from the one above, from where the stroke starts.
            const size_t first = std::max(start - start % rowBytes, rowBytes);
            for (size_t row = first; row < std::min(total, first + length); row += rowBytes)
                std::memcpy(bytes.data() + row, bytes.data() + row - rowBytes, rowBytes);
            break;
        }
        }
    }
}

QImage pictureOf(const Canvas &canvas, bool opaque, QImage::Format format)
{
    QImage straight(canvas.width, canvas.height, QImage::Format_RGBA8888);
    if (straight.isNull())
        return {};
    const size_t rowBytes = size_t(canvas.width) * 4;
    for (int y = 0; y < canvas.height; ++y) {
        unsigned char *row = straight.scanLine(y);
        std::memcpy(row, canvas.bytes.data() + size_t(y) * rowBytes, rowBytes);
        if (opaque)
            for (size_t i = 3; i < rowBytes; i += 4)
                row[i] = 255;
    }
    return straight.convertToFormat(format);
}

} // namespace

GLIMMET_FUZZ_TARGET(PngRoundTrip, "tests/png/fuzz/PngRoundTrip")
{
    InputBytes in(input);
    const uint8_t flags = in.byte();
    const QImage::Format formats[]
        = { QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGBA8888,
              QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGBX8888, QImage::Format_RGB888 };
    const QImage::Format format = formats[in.byte() % std::size(formats)];
    PngWriter::Options options;
    // Levels other than the defaults take the bands' path at every size.
    if (flags & 0x40)
        options.compressionLevel = in.byte() % 13;
    Canvas canvas = sizedCanvas(in, flags >> 2 & 3);
    paint(canvas, in);
    const QImage image = pictureOf(canvas, (flags & 1) == 0, format);
    if (image.isNull())
        return;

    const auto encoded = PngWriter::encode(image, options);
    GLIMMET_FUZZ_CHECK(std::holds_alternative<QByteArray>(encoded));
    if (!std::holds_alternative<QByteArray>(encoded))
        return;
    const QByteArray &bytes = std::get<QByteArray>(encoded);
    const auto header = PngWriter::decodeHeader(bytes);
    GLIMMET_FUZZ_CHECK(header.has_value());
    if (header) {
        GLIMMET_FUZZ_CHECK(header->width == image.width() && header->height == image.height());
        GLIMMET_FUZZ_CHECK(header->hasAlpha == !TestSupport::isOpaque(image));
    }
    QSize size;
    GLIMMET_FUZZ_CHECK(PngTestSupport::decodeWithLibpng(bytes, size) == PngTestSupport::rgbaBytes(image));
    GLIMMET_FUZZ_CHECK(size == image.size());
    GLIMMET_FUZZ_CHECK(PngTestSupport::sameArgbPixels(QImage::fromData(bytes, "PNG"), image));
}
