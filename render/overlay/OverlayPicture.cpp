#include "render/overlay/OverlayPicture.h"

#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <QPainter>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Where a canvas pixel falls among the `out` pixels that `in` canvas pixels reduce to, along
// one axis: pixel i spans [i·out, (i + 1)·out) and output pixel o spans [o·in, (o + 1)·in),
// so a pixel lies in one output pixel or two, with these overlaps.
struct Share {
    int first;
    qint64 firstWeight;
    qint64 secondWeight;
};

Share shareOf(int i, int in, int out)
{
    const qint64 start = qint64(i) * out;
    const qint64 end = start + out;
    const int first = int(start / in);
    const qint64 boundary = qint64(first + 1) * in;
    if (end <= boundary)
        return { first, out, 0 };
    return { first, boundary - start, end - boundary };
}

// Whether the eight pixels from `pixels` are all transparent black.
bool allTransparent(const QRgb *pixels)
{
    quint64 words[4];
    std::memcpy(words, pixels, sizeof(words));
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// The pixels of a row one reduced column sums: `count` from `first`, the first weighted
// `firstWeight` and the last `lastWeight`; those between lie in it whole.
struct ColumnRun {
    int first = 0;
    int count = 0;
    quint64 firstWeight = 0;
    quint64 lastWeight = 0;

    void add(int x, qint64 weight)
    {
        if (count++ == 0) {
            first = x;
            firstWeight = quint64(weight);
        }
        lastWeight = quint64(weight);
    }
};

// Two channels of a premultiplied pixel, 32 bits apart: red and blue, alpha and green.
quint64 redBlue(QRgb pixel)
{
    return (quint64(pixel & 0xff0000) << 16) | (pixel & 0xff);
}
quint64 alphaGreen(QRgb pixel)
{
    return (quint64(pixel & 0xff000000) << 8) | ((pixel >> 8) & 0xff);
}

// Where a row's drawn pixels begin and end, [first, end): most of a text's row is
// transparent, eight pixels at a time.
std::pair<int, int> drawnSpan(const QRgb *pixels, int width)
{
    int first = 0;
    while (first + 8 <= width && allTransparent(pixels + first))
        first += 8;
    while (first < width && pixels[first] == 0)
        ++first;
    int end = width;
    while (end - 8 >= first && allTransparent(pixels + end - 8))
        end -= 8;
    while (end > first && pixels[end - 1] == 0)
        --end;
    return { first, end };
}

// The reduction's sums, row by row of the part, into `out`. With `Packed`, two channels
// share a number to the end, as they do along a row; otherwise each has its own.
template <bool Packed>
void reduceRows(const QImage &source, QPoint from, const QRect &part, QSize canvas, QSize size,
    const QRect &reducedPart, const std::vector<ColumnRun> &runs, const std::vector<int> &columnOf, QImage &out)
{
    constexpr size_t lanes = Packed ? 2 : 4;
    const int columnCount = reducedPart.width();
    const quint64 outWidth = quint64(size.width());
    std::vector<quint64> current(size_t(columnCount) * lanes);
    std::vector<quint64> next(current.size());
    const quint64 whole = quint64(canvas.width()) * quint64(canvas.height());
    const double reciprocal = 1.0 / double(whole);
    // Rounded to the nearest; by a multiplication, corrected to the exact quotient, as a
    // division per channel would cost more than all the sums.
    const auto mean = [&](quint64 sum) {
        const quint64 rounded = sum + whole / 2;
        // Through signed numbers, which convert in one instruction.
        auto q = quint64(qint64(double(qint64(rounded)) * reciprocal));
        if (q * whole > rounded)
            --q;
        else if ((q + 1) * whole <= rounded)
            ++q;
        return int(q);
    };
    constexpr quint64 low = 0xffffffff;
    const auto finish = [&](int row) {
        auto *pixels = reinterpret_cast<QRgb *>(out.scanLine(row - reducedPart.top()));
        for (int c = 0; c < columnCount; ++c) {
            const quint64 *sum = &current[size_t(c) * lanes];
            const quint64 red = Packed ? sum[0] >> 32 : sum[0];
            const quint64 blue = Packed ? sum[0] & low : sum[2];
            const quint64 alpha = Packed ? sum[1] >> 32 : sum[3];
            const quint64 green = Packed ? sum[1] & low : sum[1];
            // Premultiplied: no alpha, no colour.
            pixels[c] = alpha == 0 ? 0 : qRgba(mean(red), mean(green), mean(blue), mean(alpha));
        }
        std::fill(current.begin(), current.end(), 0);
        std::swap(current, next);
    };

    int row = reducedPart.top();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const Share rows = shareOf(y, canvas.height(), size.height());
        if (rows.first > row) {
            finish(row);
            row = rows.first;
        }
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(from.y() + y - part.top())) + from.x();
        const auto [drawn, drawnEnd] = drawnSpan(pixels, part.width());
        if (drawn >= drawnEnd)
            continue;
        const int firstColumn = columnOf[size_t(drawn)];
        const int lastColumn = std::min(columnCount - 1, columnOf[size_t(drawnEnd - 1)] + 1);
        const quint64 firstRowWeight = quint64(rows.firstWeight);
        const quint64 secondRowWeight = quint64(rows.secondWeight);
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const ColumnRun &run = runs[size_t(c)];
            if (run.count == 0)
                continue;
            const QRgb *p = pixels + run.first;
            const int last = run.count - 1;
            QRgb any = p[0] | p[last];
            quint64 rb = 0;
            quint64 ag = 0;
            for (int k = 1; k < last; ++k) {
                any |= p[k];
                rb += redBlue(p[k]);
                ag += alphaGreen(p[k]);
            }
            if (any == 0)
                continue;
            rb *= outWidth;
            ag *= outWidth;
            rb += redBlue(p[0]) * run.firstWeight;
            ag += alphaGreen(p[0]) * run.firstWeight;
            if (last > 0) {
                rb += redBlue(p[last]) * run.lastWeight;
                ag += alphaGreen(p[last]) * run.lastWeight;
            }
            quint64 *into = &current[size_t(c) * lanes];
            quint64 *after = &next[size_t(c) * lanes];
            if constexpr (Packed) {
                into[0] += rb * firstRowWeight;
                into[1] += ag * firstRowWeight;
                after[0] += rb * secondRowWeight;
                after[1] += ag * secondRowWeight;
            } else {
                const quint64 sums[] = { rb >> 32, ag & low, rb & low, ag >> 32 };
                for (size_t k = 0; k < 4; ++k) {
                    into[k] += sums[k] * firstRowWeight;
                    after[k] += sums[k] * secondRowWeight;
                }
            }
        }
    }
    for (; row <= reducedPart.bottom(); ++row)
        finish(row);
}

} // namespace

QImage OverlayPicture::wholeCanvas() const
{
    if (coversCanvas() || image.isNull())
        return image;
    // From the pool: a board's fresh memory costs a page fault per 4 KiB.
    QImage whole = Scene3DPictureBuffers::shared().take(canvasSize);
    if (whole.isNull())
        return {};
    whole.fill(Qt::transparent);
    whole.setDotsPerMeterX(image.dotsPerMeterX());
    whole.setDotsPerMeterY(image.dotsPerMeterY());
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(placed.topLeft(), image);
    return whole;
}

OverlayPicture OverlayPicture::reduced(QSize size) const
{
    const int inWidth = canvasSize.width();
    const int inHeight = canvasSize.height();
    if (image.isNull() || size.isEmpty())
        return {};
    if (coversCanvas() || size.width() > inWidth || size.height() > inHeight)
        return wholeCanvas().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect part = placed & QRect(QPoint(0, 0), canvasSize);
    if (part.isEmpty()) {
        QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);
        nothing.fill(Qt::transparent);
        return { nothing, QRect(0, 0, 1, 1), size };
    }
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPoint from = part.topLeft() - placed.topLeft();

    const Share left = shareOf(part.left(), inWidth, size.width());
    const Share right = shareOf(part.right(), inWidth, size.width());
    const Share top = shareOf(part.top(), inHeight, size.height());
    const Share bottom = shareOf(part.bottom(), inHeight, size.height());
    const QRect reducedPart(QPoint(left.first, top.first),
        QPoint(right.first + (right.secondWeight ? 1 : 0), bottom.first + (bottom.secondWeight ? 1 : 0)));
    QImage out(reducedPart.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const int columnCount = reducedPart.width();

    // The part's pixels each reduced column sums along a row, and the column each pixel
    // starts in: a pixel lies in one column or two, so a column's are a run.
    std::vector<ColumnRun> runs(static_cast<size_t>(columnCount));
    std::vector<int> columnOf(static_cast<size_t>(part.width()));
    for (int x = 0; x < part.width(); ++x) {
        const Share share = shareOf(part.left() + x, inWidth, size.width());
        const int c = share.first - reducedPart.left();
        columnOf[size_t(x)] = c;
        runs[size_t(c)].add(x, share.firstWeight);
        if (share.secondWeight)
            runs[size_t(c) + 1].add(x, share.secondWeight);
    }

    const quint64 whole = quint64(inWidth) * quint64(inHeight);
    // A reduced pixel's sum of a channel is at most 255 times the canvas's pixels: below
    // 2^32, two channels share a number to the end, as they do along a row.
    if (whole <= quint64(0xffffffff) / 255)
        reduceRows<true>(source, from, part, canvasSize, size, reducedPart, runs, columnOf, out);
    else
        reduceRows<false>(source, from, part, canvasSize, size, reducedPart, runs, columnOf, out);
    return { out, reducedPart, size };
}
