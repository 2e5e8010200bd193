#include "render/LiveCompositorFilters.h"
#include "render/overlay/OverlayPicture.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Noise of every alpha, premultiplied, so that every channel's weights show.
QImage noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = int(random.bounded(256));
            line[x] = qRgba(int(random.bounded(a + 1)), int(random.bounded(a + 1)), int(random.bounded(a + 1)), a);
        }
    }
    return image;
}

} // namespace

// Rows of a reduction worked out in bands are the rows Qt's smooth scaling makes of the
// whole picture, to the byte, whatever the ratio: a board's picture to its tile, a third,
// a ratio that leaves a remainder on every row, a large one, a picture a pixel narrower.
TEST(ReducedPictureRows, BandsOfTheReductionAreQtsSmoothScalingToTheByte)
{
    const struct {
        QSize from;
        QSize to;
    } cases[] = {
        { { 368, 800 }, { 305, 663 } },
        { { 660, 1434 }, { 156, 339 } },
        { { 300, 90 }, { 100, 30 } },
        { { 97, 211 }, { 13, 29 } },
        { { 1206, 60 }, { 7, 3 } },
        { { 64, 64 }, { 63, 63 } },
    };
    quint32 seed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4")
                         .arg(c.from.width())
                         .arg(c.from.height())
                         .arg(c.to.width())
                         .arg(c.to.height())
                         .toStdString());
        const QImage source = noise(c.from, seed++);
        const QImage expected = source.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage banded(c.to, QImage::Format_ARGB32_Premultiplied);
        banded.fill(Qt::transparent);
        const int h = c.to.height();
        for (const auto &[first, end] :
            { std::pair { 0, h / 3 }, std::pair { h / 3, h / 3 + 1 }, std::pair { h / 3 + 1, h } })
            ASSERT_TRUE(reducedPictureRows(source, banded, first, end));
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(banded.constScanLine(y), expected.constScanLine(y), size_t(c.to.width()) * 4), 0)
                << "row " << y;
    }
}

// A band is written and nothing else; a picture enlarged either way, or not premultiplied,
// is left to Qt with nothing written.
TEST(ReducedPictureRows, WritesOnlyItsBandAndDeclinesWhatItDoesNotReduce)
{
    const QImage source = noise({ 120, 240 }, 7);
    QImage into(60, 120, QImage::Format_ARGB32_Premultiplied);
    into.fill(qRgba(1, 2, 3, 4));
    ASSERT_TRUE(reducedPictureRows(source, into, 50, 60));
    for (int y = 0; y < 120; ++y) {
        const bool inBand = y >= 50 && y < 60;
        int unchanged = 0;
        for (int x = 0; x < 60; ++x)
            unchanged += into.pixel(x, y) == qRgba(1, 2, 3, 4) ? 1 : 0;
        EXPECT_EQ(unchanged == 60, !inBand) << "row " << y;
    }

    for (const QSize size : { QSize(120, 120), QSize(60, 240), QSize(200, 300) }) {
        QImage other(size, QImage::Format_ARGB32_Premultiplied);
        other.fill(Qt::transparent);
        EXPECT_FALSE(reducedPictureRows(source, other, 0, size.height())) << size.width() << "x" << size.height();
        EXPECT_EQ(other.pixel(0, 0), 0u);
    }
    QImage straight = source.convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(reducedPictureRows(straight, into, 0, 120));
}

namespace {

// The canvas reduced by the book: each pixel the mean of the canvas pixels under it, each
// weighted by how much of it lies there, rounded to the nearest.
QImage meanOfTheCanvas(const OverlayPicture &overlay, QSize size)
{
    const qint64 inWidth = overlay.canvasSize.width();
    const qint64 inHeight = overlay.canvasSize.height();
    const qint64 whole = inWidth * inHeight;
    const QRect part = overlay.placed & QRect(QPoint(0, 0), overlay.canvasSize);
    const auto overlap = [](qint64 i, qint64 o, qint64 in, qint64 out) {
        return std::max<qint64>(0, std::min((i + 1) * out, (o + 1) * in) - std::max(i * out, o * in));
    };
    QImage mean(size, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < size.height(); ++r) {
        for (int o = 0; o < size.width(); ++o) {
            qint64 sums[4] = {};
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const qint64 wy = overlap(y, r, inHeight, size.height());
                for (int x = part.left(); wy && x <= part.right(); ++x) {
                    const qint64 w = wy * overlap(x, o, inWidth, size.width());
                    const QRgb p = overlay.image.pixel(x - overlay.placed.left(), y - overlay.placed.top());
                    sums[0] += qRed(p) * w;
                    sums[1] += qGreen(p) * w;
                    sums[2] += qBlue(p) * w;
                    sums[3] += qAlpha(p) * w;
                }
            }
            const auto rounded = [&](qint64 sum) { return int((sum + whole / 2) / whole); };
            mean.setPixel(
                o, r, sums[3] == 0 ? 0 : qRgba(rounded(sums[0]), rounded(sums[1]), rounded(sums[2]), rounded(sums[3])));
        }
    }
    return mean;
}

} // namespace

// A part of the canvas reduced from the part alone is the mean of the canvas under each
// pixel, to the byte: at a live board's ratio, a third, three to two, to a pixel, with the
// part inside, on the canvas's edges and partly outside it, its pixels with runs of
// transparent ones as a text's are.
TEST(ReducedOverlay, APartReducesToTheMeanOfTheCanvasUnderEachPixel)
{
    const struct {
        QSize canvas;
        QRect placed;
        QSize to;
    } cases[] = {
        { { 241, 524 }, { 17, 261, 207, 28 }, { 74, 160 } },
        { { 300, 90 }, { 0, 0, 31, 90 }, { 100, 30 } },
        { { 300, 90 }, { 280, 70, 40, 40 }, { 100, 30 } },
        { { 90, 60 }, { -5, 7, 50, 20 }, { 60, 40 } },
        { { 97, 211 }, { 3, 100, 90, 111 }, { 13, 29 } },
        { { 40, 30 }, { 10, 10, 20, 10 }, { 1, 1 } },
        // Past 2^32 ÷ 255 canvas pixels, a channel's sum needs a number of its own.
        { { 5000, 4000 }, { 2400, 1990, 61, 25 }, { 50, 40 } },
    };
    quint32 seed = 7;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width() << "x" << c.canvas.height() << " to " << c.to.width() << "x"
                                        << c.to.height() << ", placed at " << c.placed.x() << "," << c.placed.y());
        QImage image = noise(c.placed.size(), seed++);
        QRandomGenerator runs(seed++);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); x += int(runs.bounded(40)) + 1) {
                const int length = int(runs.bounded(30));
                for (int k = x; k < std::min(image.width(), x + length); ++k)
                    line[k] = 0;
                x += length;
            }
        }
        const OverlayPicture overlay(image, c.placed, c.canvas);
        const OverlayPicture reduced = overlay.reduced(c.to);
        ASSERT_EQ(reduced.canvasSize, c.to);
        EXPECT_EQ(reduced.wholeCanvas(), meanOfTheCanvas(overlay, c.to));
    }
}
