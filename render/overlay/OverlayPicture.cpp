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

    std::vector<Share> columns;
    columns.reserve(size_t(part.width()));
    for (int x = part.left(); x <= part.right(); ++x)
        columns.push_back(shareOf(x, inWidth, size.width()));
    const Share top = shareOf(part.top(), inHeight, size.height());
    const Share bottom = shareOf(part.bottom(), inHeight, size.height());
    const QRect reducedPart(QPoint(columns.front().first, top.first),
        QPoint(columns.back().first + (columns.back().secondWeight ? 1 : 0),
            bottom.first + (bottom.secondWeight ? 1 : 0)));
    QImage out(reducedPart.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const int columnCount = reducedPart.width();

    // A row's sums per output column, two channels to a number 32 bits apart (red and
    // blue, alpha and green): a canvas row sums at most 255 times its width in a channel.
    // Then two output rows' sums per channel, the one being made and the next, which a
    // canvas row may share.
    std::vector<quint64> redBlue(static_cast<size_t>(columnCount));
    std::vector<quint64> alphaGreen(static_cast<size_t>(columnCount));
    std::vector<quint64> current(size_t(columnCount) * 4);
    std::vector<quint64> next(current.size());
    const quint64 whole = quint64(inWidth) * quint64(inHeight);
    const double reciprocal = 1.0 / double(whole);
    // Rounded to the nearest; by a multiplication, corrected to the exact quotient, as a
    // division per channel would cost more than all the sums.
    const auto mean = [&](quint64 sum) {
        const quint64 rounded = sum + whole / 2;
        quint64 q = quint64(double(rounded) * reciprocal);
        if (q * whole > rounded)
            --q;
        else if ((q + 1) * whole <= rounded)
            ++q;
        return int(q);
    };
    const auto finish = [&](int row) {
        auto *pixels = reinterpret_cast<QRgb *>(out.scanLine(row - reducedPart.top()));
        for (int c = 0; c < columnCount; ++c) {
            const quint64 *sum = &current[size_t(c) * 4];
            // Premultiplied: no alpha, no colour.
            pixels[c] = sum[3] == 0 ? 0 : qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
        }
        std::fill(current.begin(), current.end(), 0);
        std::swap(current, next);
    };

    int row = reducedPart.top();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const Share rows = shareOf(y, inHeight, size.height());
        if (rows.first > row) {
            finish(row);
            row = rows.first;
        }
        const auto *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(from.y() + y - part.top())) + from.x();
        // Most of a text's part is transparent: those pixels add nothing, and only the
        // columns the drawn ones reach are summed into the rows.
        size_t firstDrawn = size_t(columnCount);
        size_t lastDrawn = 0;
        const int width = part.width();
        for (int x = 0; x < width; ++x) {
            // Eight at a time through the runs of them.
            while (x + 8 <= width && allTransparent(pixels + x))
                x += 8;
            if (x >= width)
                break;
            const QRgb pixel = pixels[x];
            if (pixel == 0)
                continue;
            const quint64 rb = (quint64(pixel & 0xff0000) << 16) | (pixel & 0xff);
            const quint64 ag = (quint64(pixel & 0xff000000) << 8) | ((pixel >> 8) & 0xff);
            const Share &share = columns[size_t(x)];
            const size_t c = size_t(share.first - reducedPart.left());
            firstDrawn = std::min(firstDrawn, c);
            lastDrawn = std::max(lastDrawn, share.secondWeight ? c + 1 : c);
            redBlue[c] += rb * quint64(share.firstWeight);
            alphaGreen[c] += ag * quint64(share.firstWeight);
            if (share.secondWeight) {
                redBlue[c + 1] += rb * quint64(share.secondWeight);
                alphaGreen[c + 1] += ag * quint64(share.secondWeight);
            }
        }
        if (firstDrawn > lastDrawn)
            continue;
        const quint64 low = 0xffffffff;
        for (size_t c = firstDrawn; c <= lastDrawn; ++c) {
            const quint64 sums[] = { redBlue[c] >> 32, alphaGreen[c] & low, redBlue[c] & low, alphaGreen[c] >> 32 };
            for (size_t k = 0; k < 4; ++k) {
                current[c * 4 + k] += sums[k] * quint64(rows.firstWeight);
                next[c * 4 + k] += sums[k] * quint64(rows.secondWeight);
            }
            redBlue[c] = 0;
            alphaGreen[c] = 0;
        }
    }
    for (; row <= reducedPart.bottom(); ++row)
        finish(row);
    return { out, reducedPart, size };
}
