/*
 * Checks that images survive PNG encoding, that incomplete or foreign data is refused, and that
 * App Store images come out opaque and at the expected size. Most tests draw a synthetic image,
 * encode it, read the header back with PngWriter::decodeHeader and then let Qt decode the bytes,
 * so the encoder is judged by a separate decoder. Qt's own encoder supplies the JPEG and PNG data
 * that PngWriter did not make. The last test is apart from this and checks the display names of
 * screenshot presets.
 */
#include "platform/gui/ASCOpaquePNG.h"
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "platform/gui/PngWriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the tests image files that do not come from PngWriter. The buffer writes straight into
// `bytes`, and a failed write is reported without stopping the test.
QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Unwraps the result variant. On an error it records a failure and returns an empty array instead
// of letting std::get throw, so the caller goes on to fail at its own header check.
QByteArray encoded(const QImage &image)
{
    auto result = PngWriter::encode(image);
    EXPECT_TRUE(std::holds_alternative<QByteArray>(result));
    return std::holds_alternative<QByteArray>(result) ? std::get<QByteArray>(result) : QByteArray();
}

// The pattern is drawn in straight ARGB32 and converted afterwards, so the same colours reach
// whichever format is asked for. With `translucent`, alpha climbs by 13 per column and wraps:
// column 19 has 247, column 20 has 260 % 256 = 4.
QImage gradient(int width, int height, QImage::Format format, bool translucent)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 5 % 256, (x + y) % 256, translucent ? (x * 13 % 256) : 255));
    return image.convertToFormat(format);
}

// Pixels only: a decoded PNG also carries the colour space of its sRGB chunk.
bool sameRgbPixels(const QImage &a, const QImage &b)
{
    // Sizes must match before the loops, which use a's bounds to read pixels from both images.
    if (a.size() != b.size())
        return false;
    // Rebuilding both values with qRgb sets their alpha to 255, so a difference in alpha alone
    // does not count.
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
    // Two of these formats can hold alpha, yet all four must give the same header, because the
    // source pixels are fully opaque.
    for (const auto format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGBA8888,
                              QImage::Format_RGB888}) {
        SCOPED_TRACE(int(format));
        // An RGB888 row of 37 pixels takes 111 bytes, which QImage pads to 112. An encoder that
        // took the padding for pixel data would shift the picture and fail the comparison below.
        const QImage source = gradient(37, 23, format, false);
        const QByteArray bytes = encoded(source);
        const auto header = PngWriter::decodeHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(*header, (PngWriter::Header{37, 23, 8, true, false}));
        EXPECT_TRUE(sameRgbPixels(QImage::fromData(bytes, "PNG"), source));
    }
}

TEST(PngWriter, TranslucentImagesKeepStraightAlpha)
{
    const QImage source = gradient(31, 9, QImage::Format_ARGB32, true);
    // The encoder gets premultiplied pixels, while PNG stores straight alpha, so it has to divide
    // the alpha back out. The result is compared with the straight source.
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
            // At alpha 128 one premultiplied step is worth about two straight levels (255 / 128),
            // hence the tolerance of 2. Column 1 has alpha 13 and is checked for alpha only;
            // column 10 has 130 and is checked for colour too.
            if (qAlpha(expected) >= 128) {
                EXPECT_NEAR(qRed(actual), qRed(expected), 2) << x << "," << y;
            }
        }
}

// Large images are deflated in bands on several threads; the bands must join into one
// stream that decodes to the very same pixels, whatever the shape.
TEST(PngWriter, ImagesSplitIntoBandsDecodeExactly)
{
    struct Case {
        const char *what;
        QSize size;
        bool translucent;
    };
    // The shapes put band boundaries under stress in different ways: many short rows, a single
    // huge row, and a few huge rows. At three bytes per opaque pixel the 400000-pixel row alone is
    // about 1.2 million bytes.
    const Case cases[] = {
        {"tall opaque board", {700, 2400}, false},
        {"tall straight-alpha board", {600, 1900}, true},
        {"one row wider than a band", {400000, 1}, false},
        {"a few very wide rows", {150000, 3}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage source(c.size, QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                // Pseudo-random runs, so the bands hold data that deflates unevenly.
                const unsigned n = unsigned(x / 7) * 2654435761u ^ unsigned(y / 5) * 40503u;
                line[x] = qRgba(int(n & 0xff), int((n >> 8) & 0xff), (x + y) & 0xff,
                                c.translucent ? int((n >> 16) & 0xff) : 255);
            }
        }
        // The translucent image goes in as straight ARGB32, without premultiplying, so no
        // precision is lost and the comparison below can be exact. Even colours under zero alpha
        // must survive, as in the top left block where n is 0.
        const QByteArray bytes = encoded(c.translucent ? source : source.convertToFormat(QImage::Format_RGB32));
        const auto header = PngWriter::decodeHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->hasAlpha, c.translucent);
        QImage decoded = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(decoded.size(), source.size());
        // This only relabels the decoded image and converts no pixels. Without it the colour space
        // could make the images unequal although their pixels match.
        decoded.setColorSpace(source.colorSpace());
        EXPECT_TRUE(decoded == source);
    }
}

TEST(PngWriter, RefusesEmptyImagesAndUnwritablePaths)
{
    // std::get throws if encode returned bytes instead of an error, so that outcome fails the test
    // too.
    EXPECT_EQ(std::get<PngWriteError>(PngWriter::encode(QImage())), PngWriteError::emptyImage);

    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("missing/board.png"));
    // The parent folder does not exist, and write must report that rather than create it.
    EXPECT_EQ(PngWriter::write(gradient(4, 4, QImage::Format_RGB32, false), missingFolder),
              PngWriteError::fileNotWritable);
    EXPECT_FALSE(QFile::exists(missingFolder));
}

TEST(PngWriter, WriteReplacesTheTargetWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.png"));
    {
        // The scope closes the old file, which flushes its bytes to disk before PngWriter replaces
        // it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    const QImage image = gradient(8, 6, QImage::Format_RGB32, false);
    EXPECT_EQ(PngWriter::write(image, path), std::nullopt);
    EXPECT_TRUE(sameRgbPixels(QImage(path), image));
    // The listing must hold the target and nothing else, so a temporary file left beside it would
    // fail here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("board.png")});
}

TEST(PngWriter, DecodeHeaderRefusesWhatIsNotAWholePng)
{
    const QImage image = gradient(16, 16, QImage::Format_RGB32, false);
    const QByteArray png = encoded(image);
    EXPECT_FALSE(PngWriter::decodeHeader(encodeWithQt(image, "JPEG")));
    // Half a PNG still begins with intact width and height fields, so decodeHeader has to look
    // beyond them to refuse it. The uncut bytes pass below.
    EXPECT_FALSE(PngWriter::decodeHeader(png.left(png.size() / 2)));
    EXPECT_FALSE(PngWriter::decodeHeader(QByteArray()));
    EXPECT_TRUE(PngWriter::decodeHeader(png));
}

TEST(ASCOpaquePNG, TransparencyBecomesWhite)
{
    QImage image(5, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // setPixel stores the value as it is, and this format expects premultiplied colour, so the
    // pixel is premultiplied by hand to (128, 0, 0) at alpha 128.
    image.setPixel(1, 1, qPremultiply(qRgba(255, 0, 0, 128)));

    const QByteArray bytes = ASCOpaquePNG::prepare(image);
    const auto header = PngWriter::decodeHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->hasAlpha);
    const QImage decoded = QImage::fromData(bytes, "PNG");
    EXPECT_FALSE(decoded.hasAlphaChannel());
    EXPECT_EQ(decoded.pixel(0, 0), qRgb(255, 255, 255));
    // Over white the pixel gains 255 - 128 = 127 in each channel: red becomes 128 + 127 = 255,
    // green and blue 0 + 127 = 127.
    const QRgb blended = decoded.pixel(1, 1);
    EXPECT_EQ(qRed(blended), 255);
    EXPECT_NEAR(qGreen(blended), 127, 2);
    EXPECT_NEAR(qBlue(blended), 127, 2);
}

TEST(ASCOpaquePNG, ValidateChecksFormatSizeAndAlpha)
{
    const QImage opaque = gradient(12, 20, QImage::Format_RGB32, false);
    const QByteArray good = ASCOpaquePNG::prepare(opaque);
    const QByteArray withAlpha = encodeWithQt(gradient(12, 20, QImage::Format_ARGB32, true), "PNG");
    const QByteArray jpeg = encodeWithQt(opaque, "JPEG");
    struct Case {
        const char *name;
        QByteArray data;
        int width;
        int height;
        bool passes;
    };
    // Width and height are what the caller expects; the data is 12 by 20 throughout. The landscape
    // case has the same pixel count, so only comparing each side separately catches it. The last
    // case shows that validity depends on the file and not on which encoder wrote it.
    const Case cases[] = {
        {"own output", good, 12, 20, true},
        {"one pixel narrower", good, 13, 20, false},
        {"one pixel shorter", good, 12, 21, false},
        {"turned to landscape", good, 20, 12, false},
        {"alpha channel", withAlpha, 12, 20, false},
        {"jpeg", jpeg, 12, 20, false},
        {"rgb from another encoder", encodeWithQt(opaque.convertToFormat(QImage::Format_RGB888), "PNG"), 12, 20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.passes) {
            EXPECT_NO_THROW(ASCOpaquePNG::validate(c.data, c.width, c.height));
        } else {
            // Reaching ADD_FAILURE means validate accepted bad data. The five refused cases share
            // one message, so the trace name is what tells them apart.
            try {
                ASCOpaquePNG::validate(c.data, c.width, c.height);
                ADD_FAILURE() << "accepted";
            } catch (const ASCOpaquePNG::Failure &failure) {
                EXPECT_EQ(failure.errorDescription(),
                          "The encoded App Store image must have the expected dimensions and no alpha channel.");
            }
        }
    }
}

TEST(ASCOpaquePNG, RefusesAnEmptyImage)
{
    // prepare throws the same Failure type as validate, but with a message of its own, so the text
    // shows which stage refused.
    try {
        (void)ASCOpaquePNG::prepare(QImage());
        ADD_FAILURE() << "accepted";
    } catch (const ASCOpaquePNG::Failure &failure) {
        EXPECT_EQ(failure.errorDescription(), "Could not prepare an opaque App Store image.");
    }
}

TEST(ASCScreenshotDisplayTypeName, IPhoneTypesHaveFixedNamesOthersTheirLabel)
{
    const std::pair<const char *, QString> cases[] = {
        {"app_store_iphone", QStringLiteral("iPhone 6.9\u2033 for App Store")},
        {"app_store_iphone_6_5_landscape", QStringLiteral("iPhone 6.5\u2033 for App Store (Landscape)")},
        {"app_store_iphone_medium", QStringLiteral("iPhone Medium for App Store")},
        {"app_store_iphone_duo_closed_landscape", QStringLiteral("iPhone Duo")},
        {"app_store_ipad", QStringLiteral("Label of app_store_ipad")},
        {"custom", QStringLiteral("Label of custom")},
    };
    for (const auto &[id, name] : cases) {
        ArtboardSizePreset preset;
        preset.id = QString::fromLatin1(id);
        // The label is built from the id so that it cannot equal a fixed name. A result such as
        // "Label of custom" therefore proves that the fallback was taken.
        preset.label = QStringLiteral("Label of ") + preset.id;
        EXPECT_EQ(ascScreenshotDisplayTypeName(preset), name) << id;
    }
}
