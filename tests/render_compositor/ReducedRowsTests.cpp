#include "render/LiveCompositorFilters.h"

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
