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

// Half the pictures small, a quarter up to 600 pixels a side, and an eighth each up to
// 1024 a side and past the quick coder's limit, which take the longest to run.
Canvas sizedCanvas(InputBytes &in, int sizeBits)
{
    Canvas canvas;
    if (sizeBits == 7) {
        canvas.width = 1024 + int(in.word() % 1077);
        canvas.height = int(quickCoderBytes / (size_t(canvas.width) * 3 + 1)) + 1 + int(in.byte() % 64);
    } else {
        const int side = sizeBits < 4 ? 64 : sizeBits < 6 ? 600 : 1024;
        canvas.width = 1 + int(in.word() % unsigned(side));
        canvas.height = 1 + int(in.word() % unsigned(side));
    }
    canvas.bytes.assign(size_t(canvas.width) * size_t(canvas.height) * 4, in.byte());
    return canvas;
}

// `length` bytes at `at` filled with copies of the `period` bytes before them, a whole
// period at a time: the copy runs over what it has just written, as deflate's copies do.
void repeatBefore(unsigned char *at, size_t length, size_t period)
{
    for (size_t done = 0; done < length;) {
        const size_t n = std::min(period, length - done);
        std::memcpy(at + done, at + done - period, n);
        done += n;
    }
}

void paint(Canvas &canvas, InputBytes &in)
{
    std::vector<unsigned char> &bytes = canvas.bytes;
    const size_t total = bytes.size();
    const size_t rowBytes = size_t(canvas.width) * 4;
    uint32_t noise = 0x9e3779b9u;
    for (int stroke = 0; stroke < 32 && in.more(); ++stroke) {
        const int kind = in.byte() % 5;
        const size_t start = (size_t(in.word()) << 8 | in.byte()) * 97 % total;
        const size_t length = std::min(total - start, (size_t(in.word()) + 1) * (total > (size_t(1) << 20) ? 8 : 1));
        unsigned char *at = bytes.data() + start;
        switch (kind) {
        case 0:
            for (size_t i = 0; i + 4 <= length; i += 4) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                std::memcpy(at + i, &noise, 4);
            }
            break;
        case 1: {
            const size_t period = std::min<size_t>(4, length);
            for (size_t i = 0; i < period; ++i)
                at[i] = in.byte();
            repeatBefore(at + period, length - period, period);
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
            const size_t from = std::max(start, distance);
            if (from < start + length)
                repeatBefore(bytes.data() + from, start + length - from, distance);
            break;
        }
        default: {
            // Rows repeated from the one above, from where the stroke starts.
            const size_t first = std::max(start - start % rowBytes, rowBytes);
            if (first < total)
                repeatBefore(
                    bytes.data() + first, std::min(total - first, length - length % rowBytes + rowBytes), rowBytes);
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
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(straight.scanLine(y), canvas.bytes.data() + size_t(y) * rowBytes, rowBytes);
    // Qt's conversion without alpha keeps the colours and makes every pixel opaque.
    if (opaque)
        straight = straight.convertToFormat(QImage::Format_RGBX8888);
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
    Canvas canvas = sizedCanvas(in, flags >> 2 & 7);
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
