#include "platform/png/PngWriter.h"
#include "tests/png/PngTestSupport.h"
#include "tests/support/ImageOpacity.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/SampleBoards.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <png.h>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

using namespace PngTestSupport;

QByteArray encoded(const QImage &image)
{
    auto result = PngWriter::encode(image);
    EXPECT_TRUE(std::holds_alternative<QByteArray>(result));
    return std::holds_alternative<QByteArray>(result) ? std::get<QByteArray>(result) : QByteArray();
}

// The bytes with one byte of the header chunk's body changed and its checksum made right.
QByteArray withHeaderByte(QByteArray png, int index, char value)
{
    constexpr int body = 16;
    constexpr int bodySize = 13;
    png[body + index] = value;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.constData() + body - 4), bodySize + 4);
    for (int i = 0; i < 4; ++i)
        png[body + bodySize + i] = char((crc >> (24 - 8 * i)) & 0xff);
    return png;
}

// Pixels only: a decoded PNG also carries the colour space of its sRGB chunk.
bool sameRgbPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qRgb(qRed(a.pixel(x, y)), qGreen(a.pixel(x, y)), qBlue(a.pixel(x, y)))
                != qRgb(qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y))))
                return false;
    return true;
}

} // namespace

TEST(PngWriter, OpaqueImagesRoundTripAsRgbWithoutAlpha)
{
    for (const auto format :
        { QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGBA8888, QImage::Format_RGB888 }) {
        SCOPED_TRACE(int(format));
        const QImage source = gradient(37, 23, format, false);
        const QByteArray bytes = encoded(source);
        const auto header = PngWriter::decodeHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(*header, (PngWriter::Header { 37, 23, 8, true, false }));
        EXPECT_TRUE(sameRgbPixels(QImage::fromData(bytes, "PNG"), source));
    }
}

TEST(PngWriter, TranslucentImagesKeepStraightAlpha)
{
    const QImage source = gradient(31, 9, QImage::Format_ARGB32, true);
    const QByteArray bytes = encoded(source.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const auto header = PngWriter::decodeHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->hasAlpha);
    const QImage decoded = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), source.size());
    // Premultiplying loses precision at low alpha; colour must survive where alpha is high.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb expected = source.pixel(x, y);
            const QRgb actual = decoded.pixel(x, y);
            EXPECT_EQ(qAlpha(actual), qAlpha(expected));
            if (qAlpha(expected) >= 128) {
                EXPECT_NEAR(qRed(actual), qRed(expected), 2) << x << "," << y;
            }
        }
}

// Large images are deflated in bands on several threads; the bands must join into one
// stream that decodes to the very same pixels, whatever the shape. Each band ends at
// another bit of its last byte, so the cases vary the rows' contents and widths.
TEST(PngWriter, ImagesSplitIntoBandsDecodeExactly)
{
    // Runs of pixels deflate into blocks with codes of their own; one flat colour into
    // blocks with the fixed codes; noise does not deflate and is stored as it is. Stripes
    // of lines that repeat the line above, a flat colour or a gradient, between lines of
    // noise, are coded by hand between blocks libdeflate codes. Lines of text on a plain
    // background, whose runs of rows each the same as the one above are bands of their
    // own: a run just after the first row, runs too short for that, one to the last row.
    enum class Content { runs, flat, noise, stripes, titled };
    struct Case {
        const char *what;
        QSize size;
        bool translucent;
        Content content;
    };
    const Case cases[] = {
        { "tall opaque board", { 700, 2400 }, false, Content::runs },
        { "tall straight-alpha board", { 600, 1900 }, true, Content::runs },
        { "odd width", { 1001, 1703 }, false, Content::runs },
        { "another odd width", { 999, 1557 }, false, Content::runs },
        { "narrow and very tall", { 97, 9001 }, false, Content::runs },
        { "one row wider than a band", { 400000, 1 }, false, Content::runs },
        { "a few very wide rows", { 150000, 3 }, true, Content::runs },
        { "flat colour", { 1200, 1500 }, false, Content::flat },
        { "noise", { 800, 900 }, false, Content::noise },
        { "translucent noise", { 500, 700 }, true, Content::noise },
        { "stripes", { 1001, 2003 }, false, Content::stripes },
        { "translucent stripes", { 777, 3001 }, true, Content::stripes },
        { "stripes of lines too long to copy", { 9000, 400 }, true, Content::stripes },
        { "lines of text on a plain board", { 1206, 2622 }, false, Content::titled },
        { "lines of text on a see-through board", { 1001, 2622 }, true, Content::titled },
        { "lines of text in rows too short to copy whole", { 150, 3000 }, false, Content::titled },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage source(c.size, QImage::Format_ARGB32);
        uint32_t noise = 12345;
        for (int y = 0; y < source.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                unsigned n = 0x40c08020;
                const int stripe = y / 37;
                const bool noisyLine = c.content == Content::stripes && y % 37 >= 34;
                const int inTitle = y % 300;
                if (c.content == Content::titled) {
                    n = y == 0 || (inTitle > 0 && inTitle < 20) || (inTitle >= 30 && inTitle < 40)
                        ? unsigned(x / 7) * 2654435761u ^ unsigned(y) * 40503u
                        : 0xc0f0e0d0u;
                } else if (c.content == Content::runs) {
                    // Pseudo-random runs, so the bands hold data that deflates unevenly.
                    n = unsigned(x / 7) * 2654435761u ^ unsigned(y / 5) * 40503u;
                } else if (c.content == Content::stripes && !noisyLine) {
                    // Repeated rows, then a flat colour a little darker each row, then a
                    // gradient across with runs of pixels.
                    n = stripe % 3 == 0   ? unsigned(x / 3) * 2654435761u
                        : stripe % 3 == 1 ? 0x80604020u - unsigned(y % 37) * 0x01010101u
                                          : unsigned(x / 9) * 0x00010203u + unsigned(stripe);
                } else if (c.content == Content::noise || noisyLine) {
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    n = noise;
                }
                line[x] = qRgba(int(n & 0xff), int((n >> 8) & 0xff),
                    c.content == Content::runs ? (x + y) & 0xff : int((n >> 24) & 0xff),
                    c.translucent ? int((n >> 16) & 0xff) : 255);
            }
        }
        const QByteArray bytes = encoded(c.translucent ? source : source.convertToFormat(QImage::Format_RGB32));
        const auto header = PngWriter::decodeHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->hasAlpha, c.translucent);
        QImage decoded = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(decoded.size(), source.size());
        decoded.setColorSpace(source.colorSpace());
        EXPECT_TRUE(decoded == source);
        QSize libpngSize;
        const std::vector<unsigned char> libpngPixels = decodeWithLibpng(bytes, libpngSize);
        EXPECT_EQ(libpngSize, source.size());
        EXPECT_TRUE(libpngPixels == rgbaBytes(source));
    }
}

// The filter byte of every row, read back from the image data.
std::vector<int> rowFilters(const QByteArray &png, int width, int height, int pixelBytes)
{
    QByteArray stream;
    for (qsizetype at = png.indexOf("IDAT"); at >= 4; at = png.indexOf("IDAT", at + 4)) {
        const auto *length = reinterpret_cast<const unsigned char *>(png.constData() + at - 4);
        stream += png.mid(at + 4, qsizetype(length[0]) << 24 | length[1] << 16 | length[2] << 8 | length[3]);
    }
    const size_t lineBytes = size_t(width) * size_t(pixelBytes) + 1;
    std::vector<unsigned char> lines(lineBytes * size_t(height));
    uLongf size = uLongf(lines.size());
    if (uncompress(lines.data(), &size, reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size()))
            != Z_OK
        || size != lines.size())
        return {};
    std::vector<int> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(lines[size_t(y) * lineBytes]);
    return filters;
}

// Interface as a board shows it: rows of rounded bars with a line of text on each, over
// a gradient from top to bottom.
QImage flatArtwork(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(30, 60, 200));
    gradient.setColorAt(1, QColor(200, 40, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    for (int row = 0; row * 50 + 40 < height; ++row) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(row * 9 % 360, 90, 235));
        painter.drawRoundedRect(QRectF(40, row * 50 + 5, width - 80, 40), 10, 10);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(60, row * 50 + 35), QStringLiteral("Groceries · Tuesday 12:45 · 3 items left"));
    }
    return image;
}

// Soft tones as a blurred photo has them: a few colours blended smoothly over the whole.
QImage smoothTones(int width, int height)
{
    QImage small(24, 18, QImage::Format_RGB32);
    uint32_t seed = 2463534242u;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            small.setPixel(x, y, qRgb(int(seed & 0xff), int((seed >> 8) & 0xff), int((seed >> 16) & 0xff)));
        }
    return small.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Each band of rows gets the filter that suits it: none where flat artwork's exact
// repeats deflate best as they are, Up for smooth tones, whose small steps from row to
// row do. Both in one image decode to the very same pixels.
TEST(PngWriter, FlatAndSmoothBandsTakeTheirOwnFilter)
{
    QImage source(900, 2400, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&source);
        painter.drawImage(0, 0, flatArtwork(source.width(), source.height() / 2));
        painter.drawImage(0, source.height() / 2, smoothTones(source.width(), source.height() / 2));
    }
    const QByteArray bytes = encoded(source);
    EXPECT_TRUE(sameRgbPixels(QImage::fromData(bytes, "PNG"), source));
    QSize libpngSize;
    EXPECT_TRUE(decodeWithLibpng(bytes, libpngSize) == rgbaBytes(source));

    const std::vector<int> filters = rowFilters(bytes, source.width(), source.height(), 3);
    ASSERT_EQ(filters.size(), size_t(source.height()));
    const auto count = [&](int first, int end, int filter) {
        return std::count(filters.begin() + first, filters.begin() + end, filter);
    };
    const int half = source.height() / 2;
    // Unfiltered, smooth tones deflate to about twice the size.
    EXPECT_GT(count(half, source.height(), PNG_FILTER_VALUE_UP), half * 9 / 10);
    EXPECT_GT(count(0, half, PNG_FILTER_VALUE_NONE), 0);
}

// libpng's choice of filter for each row of straight samples: of the five, the one whose
// bytes, read as signed, sum to the least, the first on a tie.
std::vector<int> libpngFilters(const std::vector<unsigned char> &samples, int width, int height, int pixelBytes)
{
    const auto rowBytes = size_t(width) * size_t(pixelBytes);
    const std::vector<unsigned char> zeros(rowBytes, 0);
    std::vector<int> chosen;
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = samples.data() + size_t(y) * rowBytes;
        const unsigned char *up = y > 0 ? row - rowBytes : zeros.data();
        unsigned best = std::numeric_limits<unsigned>::max();
        int filter = 0;
        for (int f = 0; f < 5; ++f) {
            unsigned sum = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= size_t(pixelBytes) ? row[i - size_t(pixelBytes)] : 0;
                const int b = up[i];
                const int c = i >= size_t(pixelBytes) ? up[i - size_t(pixelBytes)] : 0;
                const int pa = std::abs(b - c);
                const int pb = std::abs(a - c);
                const int pc = std::abs(a + b - 2 * c);
                const int paeth = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                const int predicted[] = { 0, a, b, (a + b) / 2, paeth };
                const auto value = static_cast<unsigned char>(row[i] - predicted[f]);
                sum += value < 128 ? value : 256u - value;
            }
            if (sum < best) {
                best = sum;
                filter = f;
            }
        }
        chosen.push_back(filter);
    }
    return chosen;
}

// Steps of at most 3 between neighbours in every colour, as gradients and shading have
// them: no byte repeats the one before it or the one above.
QImage softGradient(int width, int height, QImage::Format format, bool translucent)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgba((3 * x + y) % 256, (x + 2 * y) % 256, (2 * x + 3 * y) % 256, translucent ? x * 13 % 256 : 255));
    return image.convertToFormat(format);
}

// Small pictures of smooth tones are filtered row by row as libpng chooses, worked out
// here byte by byte against the writer's 32 bytes at a time: rows shorter than that, rows
// ending partway through them, whose last bytes must each count once, a pixel's
// neighbours before the row, RGB and RGBA. Flat artwork, noise and a lone pixel are
// written unfiltered, which codes text and shapes a tenth smaller. All decode to the very
// pixels in Qt's reader and libpng's.
TEST(PngWriter, SmallPicturesOfSmoothTonesTakeLibpngsFilterForEveryRow)
{
    struct Case {
        const char *what;
        QImage image;
        int pixelBytes;
        bool libpngsFilters;
    };
    QImage lateTranslucent = softGradient(151, 90, QImage::Format_ARGB32, false);
    lateTranslucent.setPixel(150, 89, qRgba(10, 20, 30, 40));
    QImage noise(200, 160, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    // Rows of 40 bytes: all but a few of the last step of 32 were counted by the step before.
    QImage translucentNoise(10, 60, QImage::Format_ARGB32);
    for (int y = 0; y < translucentNoise.height(); ++y)
        for (int x = 0; x < translucentNoise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            translucentNoise.setPixel(x, y, seed);
        }
    const Case cases[] = {
        { "rows shorter than 32 bytes", softGradient(5, 40, QImage::Format_RGB32, false), 3, true },
        { "translucent noise, rows a few bytes past 32", translucentNoise, 4, true },
        { "rows ending partway", softGradient(37, 50, QImage::Format_RGB32, false), 3, true },
        { "translucent rows ending partway", softGradient(45, 30, QImage::Format_ARGB32, true), 4, true },
        { "translucent from the last pixel", lateTranslucent, 4, true },
        { "one pixel", softGradient(1, 1, QImage::Format_RGB32, false), 3, false },
        { "text", flatArtwork(300, 200), 3, false },
        { "noise, coded poorly", noise, 3, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = encoded(c.image);
        const QImage samples
            = c.image.convertToFormat(c.pixelBytes == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        std::vector<unsigned char> rows;
        for (int y = 0; y < samples.height(); ++y)
            rows.insert(rows.end(), samples.constScanLine(y),
                samples.constScanLine(y) + size_t(samples.width()) * size_t(c.pixelBytes));
        EXPECT_EQ(rowFilters(bytes, c.image.width(), c.image.height(), c.pixelBytes),
            c.libpngsFilters ? libpngFilters(rows, c.image.width(), c.image.height(), c.pixelBytes)
                             : std::vector<int>(size_t(c.image.height()), PNG_FILTER_VALUE_NONE));
        EXPECT_TRUE(sameArgbPixels(QImage::fromData(bytes, "PNG"), c.image));
        QSize size;
        EXPECT_TRUE(decodeWithLibpng(bytes, size) == rgbaBytes(c.image));
    }
}

QImage glowBoard()
{
    return sampleBoard(SampleBackdrop::glow);
}

QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Every row the same, but not one colour.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        image.setPixel(x, 0, qRgb(x / 40 % 2 ? 240 : 20, x / 40 % 3 * 100, 90));
    for (int y = 1; y < height; ++y)
        std::memcpy(image.scanLine(y), image.constScanLine(0), size_t(width) * 4);
    return image;
}

// A full-size white board with a title and a subtitle in its middle, as most rows of an
// exported text board are the same as the one above.
QImage titledBoard()
{
    QImage image = filled(QSize(1206, 2622), Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(120, 120, 120));
    QFont font = painter.font();
    font.setPixelSize(90);
    painter.setFont(font);
    painter.drawText(QRect(0, 1250, 1206, 120), Qt::AlignCenter, QStringLiteral("Everything in one place"));
    font.setPixelSize(50);
    painter.setFont(font);
    painter.drawText(QRect(0, 1400, 1206, 80), Qt::AlignCenter, QStringLiteral("Plans you can keep"));
    return image;
}

extern const char *const glimmetSourceDir;

// A full-size board (the 6.3-inch iPhone's 1206 × 2622) of a built-in background picture,
// filled as the export fills a board with it: enlarged to cover the board, its middle kept.
QImage builtInBackgroundBoard(const QString &path)
{
    const QSize board(1206, 2622);
    const QImage enlarged = QImage(path).scaled(board, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return enlarged
        .copy(QRect(QPoint((enlarged.width() - board.width()) / 2, (enlarged.height() - board.height()) / 2), board))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Boards come out no larger than Qt's writer makes them of the same pixels (as RGB where
// they are opaque, as ours writes them, else with alpha), although that one tries every
// filter on every row: flat artwork, most of a board, a board over soft glows, whose
// gentle steps the fastest level codes a sixth larger, boards whose smooth tones libpng's
// row by row choice codes smaller than a band's one filter, a board nearly all white,
// whose bands the writer mostly no longer samples, and every reference picture: the
// starter and template boards, whose flat shapes over gradients the sample that decides
// on that choice must not misjudge, small pictures that the fastest level coded a few
// percent larger, and the translucent renders of materials, which came out a few bytes
// larger at the plain writer's own level; and full-size boards of every built-in
// background picture, past the size the quick coder takes: their bands' one filter at
// libdeflate's quick levels left the soft glows of the panoramas and the edges of the
// stripes a tenth to a third larger than Qt's writer makes them.
TEST(PngWriter, BoardsAreNoLargerThanQtWritesThem)
{
    struct Case {
        QString what;
        QImage image;
    };
    std::vector<Case> cases = {
        { QStringLiteral("flat artwork"), flatArtwork(1000, 2000) },
        { QStringLiteral("board over soft glows"), glowBoard() },
        { QStringLiteral("board over a gradient"), sampleBoard(SampleBackdrop::gradient) },
        { QStringLiteral("plain phone board"), plainPhoneBoard() },
        { QStringLiteral("near-white board"), nearWhiteBoard() },
        { QStringLiteral("white board"), filled(QSize(1290, 2796), Qt::white) },
        { QStringLiteral("board of one colour"), filled(QSize(1242, 2688), QColor(30, 60, 200)) },
        { QStringLiteral("one colour, a row just long enough"), filled(QSize(172, 3000), QColor(250, 240, 10)) },
        { QStringLiteral("vertical stripes"), stripes(1290, 2796) },
        { QStringLiteral("full-size board with a title"), titledBoard() },
    };
    const QString folder = TestSupport::referencePicturesFolder();
    QStringList paths;
    QDirIterator files(folder, { QStringLiteral("*.png") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths.push_back(files.next());
    paths.sort();
    ASSERT_GE(paths.size(), 70) << qPrintable(folder);
    bool someTranslucent = false;
    for (const QString &path : paths)
        cases.push_back({ path.mid(folder.size() + 1), QImage(path) });
    const QDir backgrounds(QString::fromUtf8(glimmetSourceDir) + QStringLiteral("/resources/backgrounds"));
    const QStringList builtIn = backgrounds.entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
    ASSERT_GE(builtIn.size(), 9) << qPrintable(backgrounds.path());
    for (const QString &name : builtIn)
        cases.push_back(
            { QStringLiteral("full-size board of ") + name, builtInBackgroundBoard(backgrounds.filePath(name)) });
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.what));
        ASSERT_FALSE(c.image.isNull());
        const bool opaque = TestSupport::isOpaque(c.image);
        someTranslucent = someTranslucent || !opaque;
        const QByteArray bytes = encoded(c.image);
        const QImage asQtWrites = c.image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_ARGB32);
        EXPECT_LE(bytes.size(), encodeWithQt(asQtWrites, "PNG").size());
        EXPECT_TRUE(sameArgbPixels(QImage::fromData(bytes, "PNG"), c.image));
        QSize size;
        EXPECT_TRUE(decodeWithLibpng(bytes, size) == rgbaBytes(c.image));
        EXPECT_EQ(size, c.image.size());
    }
    EXPECT_TRUE(someTranslucent);
}

// Each thread keeps its compressors and buffers from picture to picture: what it encoded
// before, at whatever level and size, leaves no trace in the next picture's bytes.
TEST(PngWriter, BytesDoNotDependOnWhatTheThreadEncodedBefore)
{
    const QImage translucent = gradient(150, 200, QImage::Format_ARGB32, true);
    const QImage board = sampleBoard(SampleBackdrop::glow);
    const QImage small = gradient(120, 80, QImage::Format_RGB32, false);
    PngWriter::Options deep;
    deep.compressionLevel = 9;
    deep.flatCompressionLevel = 9;
    const auto onFreshThread = [](const QImage &image, PngWriter::Options options) {
        QByteArray bytes;
        std::thread([&] { bytes = std::get<QByteArray>(PngWriter::encode(image, options)); }).join();
        return bytes;
    };
    const QImage titled = titledBoard();
    const QByteArray translucentBytes = onFreshThread(translucent, {});
    const QByteArray boardBytes = onFreshThread(board, {});
    const QByteArray titledBytes = onFreshThread(titled, {});
    const QByteArray smallBytes = onFreshThread(small, {});
    const QByteArray smallDeepBytes = onFreshThread(small, deep);
    ASSERT_NE(smallBytes, smallDeepBytes);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(encoded(board), boardBytes);
        EXPECT_EQ(encoded(titled), titledBytes);
        EXPECT_EQ(encoded(small), smallBytes);
        EXPECT_EQ(std::get<QByteArray>(PngWriter::encode(small, deep)), smallDeepBytes);
        EXPECT_EQ(encoded(translucent), translucentBytes);
        EXPECT_EQ(encoded(small), smallBytes);
    }
}

// Level 0 stores the bands as they are; every other level codes them its own way.
TEST(PngWriter, EveryCompressionLevelDecodesExactly)
{
    const QImage source = gradient(600, 700, QImage::Format_RGB32, false);
    for (int level = 0; level <= 12; ++level) {
        SCOPED_TRACE(level);
        PngWriter::Options options;
        options.compressionLevel = level;
        auto result = PngWriter::encode(source, options);
        ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
        QSize size;
        EXPECT_TRUE(decodeWithLibpng(std::get<QByteArray>(result), size) == rgbaBytes(source));
    }
}

// Images with an alpha channel go out as RGB while every pixel is opaque; one pixel that
// is not, anywhere, even in the last band, makes them RGBA with the same pixels.
TEST(PngWriter, AlphaChannelIsWrittenOnlyWhenSomePixelNeedsIt)
{
    struct Case {
        const char *what;
        QImage::Format format;
        QPoint translucentPixel;
        bool hasAlpha;
    };
    const QPoint none(-1, -1);
    const Case cases[] = {
        { "opaque premultiplied", QImage::Format_ARGB32_Premultiplied, none, false },
        { "opaque straight rgba", QImage::Format_RGBA8888, none, false },
        { "opaque 16-bit rgba", QImage::Format_RGBA64, none, false },
        { "first pixel translucent", QImage::Format_ARGB32_Premultiplied, { 0, 0 }, true },
        { "last pixel translucent", QImage::Format_ARGB32_Premultiplied, { 699, 1999 }, true },
        { "middle pixel translucent, rgba", QImage::Format_RGBA8888, { 350, 1000 }, true },
        { "last pixel translucent, 16-bit", QImage::Format_RGBA64, { 699, 1999 }, true },
    };
    const QImage opaque = gradient(700, 2000, QImage::Format_ARGB32, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage straight = opaque;
        if (c.translucentPixel != none)
            straight.setPixel(c.translucentPixel, qRgba(200, 100, 50, 128));
        const QImage source = straight.convertToFormat(c.format);
        const QByteArray bytes = encoded(source);
        const auto header = PngWriter::decodeHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->hasAlpha, c.hasAlpha);
        QSize size;
        EXPECT_TRUE(decodeWithLibpng(bytes, size) == rgbaBytes(source));
    }
}

TEST(PngWriter, RefusesEmptyImagesAndUnwritablePaths)
{
    EXPECT_EQ(std::get<PngWriteError>(PngWriter::encode(QImage())), PngWriteError::emptyImage);

    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("missing/board.png"));
    EXPECT_EQ(
        PngWriter::write(gradient(4, 4, QImage::Format_RGB32, false), missingFolder), PngWriteError::fileNotWritable);
    EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST(PngWriter, WriteReplacesTheTargetWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    const QImage image = gradient(8, 6, QImage::Format_RGB32, false);
    EXPECT_EQ(PngWriter::write(image, path), std::nullopt);
    EXPECT_TRUE(sameRgbPixels(QImage(path), image));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("board.png") });
}

TEST(PngWriter, DecodeHeaderReadsTheChunksWithoutThePixels)
{
    const QImage image = gradient(16, 16, QImage::Format_RGB32, false);
    const QByteArray png = encoded(image);
    QByteArray brokenHeaderChecksum = png;
    brokenHeaderChecksum[29] = char(brokenHeaderChecksum[29] ^ 1);
    QByteArray changedHeader = png;
    changedHeader[19] = char(15);
    const QByteArray withoutEnd = png.left(png.size() - 12);
    const QByteArray translucentIndexed
        = encodeWithQt(gradient(16, 16, QImage::Format_ARGB32, true).convertToFormat(QImage::Format_Indexed8), "PNG");
    struct Case {
        const char *what;
        QByteArray data;
        std::optional<PngWriter::Header> header;
    };
    const PngWriter::Header rgb { 16, 16, 8, true, false };
    const PngWriter::Header rgbWithTransparency { 16, 16, 8, true, true };
    const Case cases[] = {
        { "own output", png, rgb },
        { "an ancillary chunk it does not know", withChunk(png, "teXt", "Title\0Board"), rgb },
        { "a transparency chunk", withChunk(png, "tRNS", QByteArray(6, '\0')), rgbWithTransparency },
        { "indexed with transparency", translucentIndexed, PngWriter::Header { 16, 16, 8, true, true } },
        { "a critical chunk it does not know", withChunk(png, "XBLK", "data"), std::nullopt },
        { "header checksum broken", brokenHeaderChecksum, std::nullopt },
        { "narrower in the header", withHeaderByte(png, 3, 15), PngWriter::Header { 15, 16, 8, true, false } },
        { "header changed, checksum kept", changedHeader, std::nullopt },
        { "bit depth the colour type cannot have", withHeaderByte(png, 8, 4), std::nullopt },
        { "unknown colour type", withHeaderByte(png, 9, 5), std::nullopt },
        { "unknown filter method", withHeaderByte(png, 11, 1), std::nullopt },
        { "cut in the image data", png.left(png.size() / 2), std::nullopt },
        { "no end chunk", withoutEnd, std::nullopt },
        { "signature only", png.left(8), std::nullopt },
        { "jpeg", encodeWithQt(image, "JPEG"), std::nullopt },
        { "empty", QByteArray(), std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PngWriter::decodeHeader(c.data), c.header);
    }
}
