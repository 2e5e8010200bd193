/*
 * Pins down the numbers behind a document's preview pictures, from the placing of the cards to the
 * finished files. The geometry tests compare card frames, angles and stacking with fixed values,
 * then sample pixels of a rendered fan. The output tests pass fan images and page images to
 * DocumentPreviewService::makeOutputs and read back the resulting PNG and PDF. They show that the
 * fan supplies both the thumbnail and the PDF's cover page, while the page images supply the pages
 * after it.
 */
#include "PreviewSupport.h"
#include "templates/DocumentPreviewFanGeometry.h"
#include "templates/DocumentPreviewService.h"

#include <gtest/gtest.h>

namespace {

using Card = DocumentPreviewFanGeometry::Card;

struct FanCase {
    const char *name;
    // Only the first three count towards the fan; the position in this list is also the index
    // expected on the resulting card.
    QList<QSizeF> sizes;
    double side;
    // x, y, width, height rounded to 0.1, angle, z.
    QList<std::tuple<QRectF, double, qint64>> expected;
};

// Rounding to a whole number and then dividing by ten gives the same double as the literal in the
// table (3807 / 10 is 380.7), which is why the results can be compared for equality.
double tenth(double v)
{
    return std::round(v * 10) / 10;
}

const QSizeF portrait { 1290, 2796 };

} // namespace

TEST(DocumentPreviewFanGeometry, LaysOutTheCardsOfTheFan)
{
    // Cards are listed back to front. With three sizes the third becomes the upright middle card:
    // its centre is 321.6 + 380.7 / 2, about 512, half of 1024, and it sits 33 higher than the two
    // tilted ones. Limiting a card keeps its proportions: 526.0 by 131.5 is still 4 to 1, as 4000
    // by 1000 is.
    const std::vector<FanCase> cases {
        { "three portraits", { portrait, portrait, portrait }, 1024,
            { { QRectF(161.8, 104.7, 380.7, 825.2), -8, 0 }, { QRectF(481.5, 104.7, 380.7, 825.2), 8, 1 },
                { QRectF(321.6, 71.7, 380.7, 825.2), 0, 2 } } },
        { "one portrait", { portrait }, 1024, { { QRectF(311.9, 78.4, 400.1, 867.2), -2, 0 } } },
        { "a very wide second card is limited", { portrait, QSizeF(4000, 1000) }, 1024,
            { { QRectF(173.7, 89.7, 389.6, 844.5), -6, 0 }, { QRectF(361.9, 446.2, 526.0, 131.5), 6, 1 } } },
        { "five sizes keep three", { portrait, portrait, portrait, portrait, portrait }, 1024,
            { { QRectF(161.8, 104.7, 380.7, 825.2), -8, 0 }, { QRectF(481.5, 104.7, 380.7, 825.2), 8, 1 },
                { QRectF(321.6, 71.7, 380.7, 825.2), 0, 2 } } },
    };
    for (const FanCase &c : cases) {
        const auto cards = DocumentPreviewFanGeometry::cards(c.sizes, c.side);
        // The loop indexes the expected list by card, so a different count has to end the test
        // here.
        ASSERT_EQ(cards.size(), c.expected.size()) << c.name;
        for (qsizetype k = 0; k < cards.size(); ++k) {
            const auto &[frame, angle, z] = c.expected[k];
            EXPECT_EQ(cards[k].index, k) << c.name;
            EXPECT_DOUBLE_EQ(tenth(cards[k].frame.x()), frame.x()) << c.name << " card " << k;
            EXPECT_DOUBLE_EQ(tenth(cards[k].frame.y()), frame.y()) << c.name << " card " << k;
            EXPECT_DOUBLE_EQ(tenth(cards[k].frame.width()), frame.width()) << c.name << " card " << k;
            EXPECT_DOUBLE_EQ(tenth(cards[k].frame.height()), frame.height()) << c.name << " card " << k;
            EXPECT_EQ(cards[k].rotationDegrees, angle) << c.name;
            EXPECT_EQ(cards[k].zOrder, z) << c.name;
        }
    }
}

TEST(DocumentPreviewFanGeometry, EdgeCasesOfTheLayout)
{
    EXPECT_TRUE(DocumentPreviewFanGeometry::cards({}, 1024).isEmpty());
    EXPECT_TRUE(DocumentPreviewFanGeometry::cards({ portrait }, 0).isEmpty());
    EXPECT_FALSE(DocumentPreviewFanGeometry::renderFan({}, std::nullopt, 1024));
    // Below the threshold nothing is limited.
    const auto mixed = DocumentPreviewFanGeometry::cards({ portrait, QSizeF(2796, 1290) }, 2048);
    ASSERT_EQ(mixed.size(), 2);
    // The longer side now lies across: 1689.1 / 779.3 is the 2796 / 1290 of the input, and the
    // width is about twice the 844.5 that a portrait's height has in a two-card fan of side 1024.
    EXPECT_DOUBLE_EQ(tenth(mixed[1].frame.width()), 1689.1);
    EXPECT_DOUBLE_EQ(tenth(mixed[1].frame.height()), 779.3);
    // A single very wide card is never limited.
    const auto wide = DocumentPreviewFanGeometry::cards({ QSizeF(4000, 1000) }, 1024);
    ASSERT_EQ(wide.size(), 1);
    EXPECT_NEAR(wide[0].frame.width() / wide[0].frame.height(), 4, 1e-9);
    // A size without area among the first three leaves a smaller fan.
    const auto dropped = DocumentPreviewFanGeometry::cards({ portrait, QSizeF(0, 100), portrait, portrait }, 1024);
    // The first three sizes are taken before the empty one is dropped, so the fourth does not move
    // up. The angle of -6 belongs to the two-card layout; three cards would begin at -8.
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped[0].rotationDegrees, -6);
}

TEST(DocumentPreviewFanGeometry, DrawsBackToFrontOnATransparentSquare)
{
    const QImage back = solidImage(1290, 2796, Qt::red);
    const QImage front = solidImage(1290, 2796, Qt::green);
    // No background colour is given, so whatever the cards leave uncovered has to stay
    // transparent. The green image comes third and therefore lands in the middle, on top.
    const auto fan = DocumentPreviewFanGeometry::renderFan({ back, back, front }, std::nullopt, 1024);
    ASSERT_TRUE(fan);
    EXPECT_EQ(fan->size(), QSize(1024, 1024));
    EXPECT_TRUE(fan->hasAlphaChannel());
    for (const QPoint corner : { QPoint(0, 0), QPoint(1023, 0), QPoint(0, 1023), QPoint(1023, 1023) })
        EXPECT_EQ(qAlpha(fan->pixel(corner)), 0);
    // The middle card is in front: its colour at the canvas centre.
    const QColor centre = fan->pixelColor(512, 512);
    // Bounds rather than exact values leave room for smoothing when the card is scaled.
    EXPECT_GT(centre.green(), 200);
    EXPECT_LT(centre.red(), 40);
    // Upright: the card's top half shows the image's top rows.
    QImage split = solidImage(1290, 2796, Qt::blue);
    // 1398 is half of 2796. Yellow has full red and no blue, and blue the reverse, so a card drawn
    // upside down would fail both samples below.
    for (int y = 0; y < 1398; ++y)
        for (int x = 0; x < 1290; ++x)
            split.setPixelColor(x, y, Qt::yellow);
    const auto upright = DocumentPreviewFanGeometry::renderFan({ split }, QColor(Qt::black), 1024);
    ASSERT_TRUE(upright);
    // A single card spans about 78 to 946 down the canvas, its middle near 512, so 300 and 750 lie
    // well inside its two halves.
    EXPECT_GT(upright->pixelColor(512, 300).red(), 200); // yellow above
    EXPECT_GT(upright->pixelColor(512, 750).blue(), 200); // blue below
    EXPECT_EQ(upright->pixelColor(2, 2), QColor(Qt::black));
}

TEST(DocumentPreviewOutputs, ThumbnailAndPreviewOfOneArtboard)
{
    const QImage shot = solidImage(1290, 2796);
    const auto alone = DocumentPreviewService::makeOutputs({ shot }, {});
    ASSERT_TRUE(alone.thumbnailPNG);
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(*alone.thumbnailPNG, "png"));
    EXPECT_EQ(thumbnail.size(), QSize(1024, 1024));
    EXPECT_TRUE(thumbnail.hasAlphaChannel());
    EXPECT_EQ(qAlpha(thumbnail.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(thumbnail.pixel(1023, 1023)), 0);
    ASSERT_TRUE(alone.previewPDF);
    const auto one = readPdf(*alone.previewPDF);
    ASSERT_TRUE(one);
    // The one page is the cover made from the fan, as no page images were passed.
    EXPECT_EQ(one->count, 1);
    EXPECT_EQ(one->sizes.value(0), QSizeF(1024, 1024));

    const auto both = DocumentPreviewService::makeOutputs({ shot }, { shot, solidImage(1000, 600) });
    const auto pages = readPdf(*both.previewPDF);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->count, 3);
    // Page images are first reduced to a longer side of 1440, making 1290 by 2796 into 664 by
    // 1440, and the page measures half of that. The 1000 by 600 image is below the limit and is
    // only halved.
    EXPECT_EQ(pages->sizes.value(1), QSizeF(332, 720));
    EXPECT_EQ(pages->sizes.value(2), QSizeF(500, 300));
}

TEST(DocumentPreviewOutputs, WithoutAFanThereIsNoThumbnailAndNoCover)
{
    const auto nothing = DocumentPreviewService::makeOutputs({}, {});
    EXPECT_FALSE(nothing.thumbnailPNG);
    EXPECT_FALSE(nothing.previewPDF);
    const auto pagesOnly = DocumentPreviewService::makeOutputs({}, { solidImage(200, 100), solidImage(100, 200) });
    EXPECT_FALSE(pagesOnly.thumbnailPNG);
    const auto pages = readPdf(*pagesOnly.previewPDF);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->count, 2);
    // With no cover in front, the first page is the first page image, 200 by 100 halved.
    EXPECT_EQ(pages->sizes.value(0), QSizeF(100, 50));
}

TEST(DocumentPreviewOutputs, DownscalingAndTheCoverColour)
{
    // The exact width would be 0.48, which rounds to zero and would leave an empty image; a side
    // is kept at one pixel at least.
    EXPECT_EQ(DocumentPreviewService::downscaled(solidImage(1, 3000), 1440)->size(), QSize(1, 1440));
    EXPECT_EQ(DocumentPreviewService::downscaled(solidImage(1290, 2796), 1440)->size(), QSize(664, 1440));
    // A longer side equal to the limit already fits, so the size stays as it is.
    EXPECT_EQ(DocumentPreviewService::downscaled(solidImage(800, 20), 800)->size(), QSize(800, 20));
    // White border of 40 pixels around a black square. The average reaches 255 only if no black
    // pixel enters it, so the sampled strip has to stay within that border.
    QImage framed = solidImage(300, 300, Qt::white);
    for (int y = 40; y < 260; ++y)
        for (int x = 40; x < 260; ++x)
            framed.setPixelColor(x, y, Qt::black);
    const QColor edge = DocumentPreviewService::averageEdgeColor(framed);
    EXPECT_EQ(edge.red(), 255);
    EXPECT_EQ(edge.blue(), 255);
}
