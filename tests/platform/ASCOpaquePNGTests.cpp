// The App Store's opaque PNG path: pictures flattened over white and written without
// alpha, and the check of what it wrote.
#include "platform/gui/ASCOpaquePNG.h"
#include "platform/png/PngWriter.h"
#include "tests/png/PngTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>
#include <optional>

using namespace PngTestSupport;

TEST(ASCOpaquePNG, TransparencyBecomesWhite)
{
    QImage image(5, 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // This format holds premultiplied colour and setPixel writes it raw, so the red goes in as
    // (128, 0, 0) with alpha 128. Over white each channel gains 255 - 128 = 127, which makes red
    // 255 and green and blue 127.
    image.setPixel(1, 1, qPremultiply(qRgba(255, 0, 0, 128)));

    const QByteArray bytes = ASCOpaquePNG::prepare(image);
    const auto header = PngWriter::decodeHeader(bytes);
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->hasAlpha);
    const QImage decoded = QImage::fromData(bytes, "PNG");
    EXPECT_FALSE(decoded.hasAlphaChannel());
    EXPECT_EQ(decoded.pixel(0, 0), qRgb(255, 255, 255));
    const QRgb blended = decoded.pixel(1, 1);
    EXPECT_EQ(qRed(blended), 255);
    // The tolerance leaves room for rounding in the blend.
    EXPECT_NEAR(qGreen(blended), 127, 2);
    EXPECT_NEAR(qBlue(blended), 127, 2);
}

// Opaque pictures skip the composite over white: they must come out as they went in, and
// a picture with a single translucent pixel, wherever it is, must still be flattened.
TEST(ASCOpaquePNG, OpaquePicturesKeepTheirPixelsAndOneTranslucentPixelIsFlattened)
{
    struct Case {
        QImage::Format format;
        // The translucent pixel, if any.
        std::optional<QPoint> translucent;
    };
    // The first six have no translucent pixel and must come back exact, whether or not the format
    // can hold alpha. The others put one at the last pixel of 37 x 23, at the first or inside, so
    // a scan that stops early is caught.
    const Case cases[] = {
        { QImage::Format_ARGB32_Premultiplied, std::nullopt },
        { QImage::Format_ARGB32, std::nullopt },
        { QImage::Format_RGBA8888, std::nullopt },
        { QImage::Format_RGBA8888_Premultiplied, std::nullopt },
        { QImage::Format_RGB32, std::nullopt },
        { QImage::Format_RGB888, std::nullopt },
        { QImage::Format_ARGB32_Premultiplied, QPoint(36, 22) },
        { QImage::Format_ARGB32_Premultiplied, QPoint(0, 0) },
        { QImage::Format_RGBA8888, QPoint(36, 22) },
        { QImage::Format_ARGB32, QPoint(5, 11) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << (c.translucent ? " translucent" : ""));
        // The odd width makes RGB888 rows 111 bytes long, which QImage pads to 112; code that took
        // the rows as packed would shift the picture. The source is held with alpha so that one
        // pixel can be cleared before the conversion.
        QImage source = gradient(37, 23, QImage::Format_ARGB32, false);
        // Fully clear and not half, so the flattened pixel is exactly white and needs no
        // tolerance.
        if (c.translucent)
            source.setPixel(*c.translucent, qRgba(0, 0, 0, 0));
        const QByteArray bytes = ASCOpaquePNG::prepare(source.convertToFormat(c.format));
        const auto header = PngWriter::decodeHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_FALSE(header->hasAlpha);
        // RGB32 pixels read back with alpha 255, whichever format the decoder chose.
        const QImage decoded = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.size(), source.size());
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                // An empty optional equals no point, so without a translucent pixel each position
                // is compared with the source.
                const QRgb expected = c.translucent == QPoint(x, y) ? qRgb(255, 255, 255) : source.pixel(x, y);
                ASSERT_EQ(decoded.pixel(x, y), expected | 0xff000000u) << x << "," << y;
            }
    }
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
    // The sizes are what the caller expects; the pictures themselves stay 12 x 20. The landscape
    // case has the same number of pixels, so width and height must be checked separately. A tRNS
    // chunk gives an RGB PNG transparency without an alpha channel, in six bytes, two per channel.
    const Case cases[] = {
        { "own output", good, 12, 20, true },
        { "one pixel narrower", good, 13, 20, false },
        { "one pixel shorter", good, 12, 21, false },
        { "turned to landscape", good, 20, 12, false },
        { "alpha channel", withAlpha, 12, 20, false },
        { "transparency chunk", withChunk(good, "tRNS", QByteArray(6, '\0')), 12, 20, false },
        { "jpeg", jpeg, 12, 20, false },
        { "rgb from another encoder", encodeWithQt(opaque.convertToFormat(QImage::Format_RGB888), "PNG"), 12, 20,
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.passes) {
            EXPECT_NO_THROW(ASCOpaquePNG::validate(c.data, c.width, c.height));
        } else {
            try {
                ASCOpaquePNG::validate(c.data, c.width, c.height);
                // Reached only when validate returns; an exception of another type is not caught
                // here and fails the test too.
                ADD_FAILURE() << "accepted";
            } catch (const ASCOpaquePNG::Failure &failure) {
                // One message serves every refusal, so the trace name is what tells the cases
                // apart.
                EXPECT_EQ(failure.errorDescription(),
                    "The encoded App Store image must have the expected dimensions and no alpha channel.");
            }
        }
    }
}

// A null image has no pixels to flatten, so prepare must throw and not return empty bytes.
TEST(ASCOpaquePNG, RefusesAnEmptyImage)
{
    try {
        (void)ASCOpaquePNG::prepare(QImage());
        ADD_FAILURE() << "accepted";
    } catch (const ASCOpaquePNG::Failure &failure) {
        EXPECT_EQ(failure.errorDescription(), "Could not prepare an opaque App Store image.");
    }
}
