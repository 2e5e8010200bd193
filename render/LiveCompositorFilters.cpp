#include "render/LiveCompositorFilters.h"

#include "platform/ParallelParts.h"
#include "platform/scene3d/Scene3DPictureBuffers.h"

#include <QColorSpace>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box blurs whose sequence approximates a Gaussian of sigma.
std::array<int, 3> boxWidths(double sigma)
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m
        = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4));
    std::array<int, 3> widths {};
    for (int i = 0; i < 3; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

// One box pass of radius r over a line of `count` samples; edges read as 0.
void boxLine(const uchar *src, uchar *dst, int count, int r)
{
    const int width = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += src[i];
    for (int i = 0; i < count; ++i) {
        dst[i] = uchar((sum + width / 2) / width);
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count)
            sum += src[add];
        if (drop >= 0)
            sum -= src[drop];
    }
}

// The same box pass down columns [x0, x1) at once, row by row, so memory is read in
// order. `source` holds the rows before the pass, `bits` receives them; both have rows
// of `bytesPerLine`.
void boxColumns(const uchar *source, uchar *bits, qsizetype bytesPerLine, int h, int x0, int x1, int r)
{
    const int width = 2 * r + 1;
    const int n = x1 - x0;
    std::vector<int> sums(static_cast<size_t>(n), 0);
    const auto sourceRow = [&](int y) { return source + qsizetype(y) * bytesPerLine + x0; };
    for (int y = 0; y <= std::min(r, h - 1); ++y) {
        const uchar *row = sourceRow(y);
        for (int x = 0; x < n; ++x)
            sums[size_t(x)] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar *dst = bits + qsizetype(y) * bytesPerLine + x0;
        for (int x = 0; x < n; ++x)
            dst[x] = uchar((sums[size_t(x)] + width / 2) / width);
        if (const int add = y + r + 1; add < h) {
            const uchar *row = sourceRow(add);
            for (int x = 0; x < n; ++x)
                sums[size_t(x)] += row[x];
        }
        if (const int drop = y - r; drop >= 0) {
            const uchar *row = sourceRow(drop);
            for (int x = 0; x < n; ++x)
                sums[size_t(x)] -= row[x];
        }
    }
}

// Runs work(begin, end) over [0, count) in ranges on several threads when `pixels` is
// large enough to pay for them; each range gives the same bytes it would alone.
template <typename Work> void splitAcrossThreads(int count, qint64 pixels, const Work &work)
{
    const qint64 byWork = pixels / (512 * 1024);
    const int parts
        = int(std::clamp<qint64>(std::min<qint64>(byWork, QThread::idealThreadCount()), 1, std::max(1, count)));
    const auto bound = [&](int i) { return int(qint64(count) * i / parts); };
    runParts(parts, [&](int i) { work(bound(i), bound(i + 1)); });
}

} // namespace

QImage recycledPicture(QSize size, QImage::Format format)
{
    QImage picture = Scene3DPictureBuffers::shared().take(size, format);
    return picture.isNull() ? QImage(size, format) : picture;
}

QImage pooledCopy(const QImage &from)
{
    QImage to = recycledPicture(from.size(), from.format());
    if (to.isNull())
        return to;
    const auto rowBytes = size_t(std::min(from.bytesPerLine(), to.bytesPerLine()));
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), rowBytes);
    return to;
}

QImage alphaCoverage(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_Alpha8);
    // A text's coverage is made at every edit of it: fresh memory would cost a page fault
    // per 4 KiB, and Qt's conversion wakes its threads for a read of one byte a pixel.
    QImage coverage = recycledPicture(image.size(), QImage::Format_Alpha8);
    if (coverage.isNull())
        return coverage;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *dst = coverage.scanLine(y);
        for (int x = 0; x < width; ++x)
            dst[x] = uchar(qAlpha(src[x]));
    }
    return coverage;
}

void gaussianBlurCoverage(QImage &coverage, double sigma)
{
    if (coverage.isNull() || !(sigma > 0))
        return;
    if (coverage.format() != QImage::Format_Alpha8)
        coverage = coverage.convertToFormat(QImage::Format_Alpha8);
    const int w = coverage.width();
    const int h = coverage.height();
    uchar *bits = coverage.bits();
    const qsizetype bytesPerLine = coverage.bytesPerLine();
    const qint64 pixels = qint64(w) * h;
    QImage source = recycledPicture(coverage.size(), QImage::Format_Alpha8);
    if (source.bytesPerLine() != bytesPerLine)
        source = QImage(coverage.size(), QImage::Format_Alpha8);
    if (source.isNull())
        return;
    for (const int boxWidth : boxWidths(sigma)) {
        const int r = std::max(0, (boxWidth - 1) / 2);
        if (r == 0)
            continue;
        splitAcrossThreads(h, pixels, [&](int y0, int y1) {
            std::vector<uchar> line(static_cast<size_t>(w));
            for (int y = y0; y < y1; ++y) {
                uchar *row = bits + qsizetype(y) * bytesPerLine;
                std::copy(row, row + w, line.begin());
                boxLine(line.data(), row, w, r);
            }
        });
        std::copy_n(bits, bytesPerLine * h, source.bits());
        splitAcrossThreads(
            w, pixels, [&](int x0, int x1) { boxColumns(source.constBits(), bits, bytesPerLine, h, x0, x1, r); });
    }
}

QImage colorizeCoverage(const QImage &coverage, const Color &color, double opacity)
{
    // A picture's alpha is read where it lies, with no coverage made of it first.
    const bool fromArgb
        = coverage.format() == QImage::Format_ARGB32_Premultiplied || coverage.format() == QImage::Format_ARGB32;
    const QImage alpha = fromArgb || coverage.format() == QImage::Format_Alpha8 ? coverage : alphaCoverage(coverage);
    QImage result = recycledPicture(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const double k = std::clamp(opacity, 0.0, 1.0);
    const auto channel = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double r = channel(color.r), g = channel(color.g), b = channel(color.b);
    std::array<QRgb, 256> tinted {};
    for (int level = 0; level < 256; ++level) {
        const double a = level / 255.0 * k;
        tinted[size_t(level)] = qRgba(int(std::lround(r * a * 255)), int(std::lround(g * a * 255)),
            int(std::lround(b * a * 255)), int(std::lround(a * 255)));
    }
    // Read once: the stores through dst could alias the image's own fields, so the
    // compiler would otherwise call width() again for every pixel.
    const int width = alpha.width();
    const int height = alpha.height();
    for (int y = 0; y < height; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(result.scanLine(y));
        if (fromArgb) {
            const auto *src = reinterpret_cast<const QRgb *>(alpha.constScanLine(y));
            for (int x = 0; x < width; ++x)
                dst[x] = tinted[qAlpha(src[x])];
        } else {
            const uchar *src = alpha.constScanLine(y);
            for (int x = 0; x < width; ++x)
                dst[x] = tinted[src[x]];
        }
    }
    return result;
}

QImage redrawnAtSize(const QImage &image, QSize size, QImage::Format format)
{
    QImage result(size, format);
    if (result.isNull())
        return result;
    result.setColorSpace(image.colorSpace().isValid() ? image.colorSpace() : QColorSpace(QColorSpace::SRgb));
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return result;
}

void drawImageOnWholePixels(QPainter &painter, QPointF at, const QImage &image)
{
    const QTransform t = painter.combinedTransform();
    const double dx = t.dx() + at.x();
    const double dy = t.dy() + at.y();
    const bool whole = t.type() <= QTransform::TxTranslate && dx == std::round(dx) && dy == std::round(dy);
    const bool sameUnfiltered = painter.opacity() >= 1 || image.format() == QImage::Format_ARGB32_Premultiplied;
    if (!whole || !sameUnfiltered || !painter.testRenderHint(QPainter::SmoothPixmapTransform)) {
        painter.drawImage(at, image);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, image);
    painter.restore();
}

QImage reducedPicture(const QImage &image, int width)
{
    if (image.isNull() || width <= 0 || width >= image.width())
        return image;
    const int height = std::max(1, int(std::lround(double(width) * image.height() / std::max(1, image.width()))));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

// Where each output pixel of one axis starts among the source's, and its weights out of
// 2^14: the first source pixel's share, then every further one's but the last, as Qt's
// smooth scaling works them out for a reduction.
struct AreaStep {
    int start;
    int firstWeight;
    int weight;
};

AreaStep areaStep(qint64 at, int weight)
{
    return { int(at >> 16), int(((0x10000 - (at & 0xffff)) * weight) >> 16), weight };
}

// One output pixel's sums of a run of pixels `step` apart, its first at `firstWeight`,
// the rest at `weight` and the remainder of 2^14 on the last.
inline void weightedRun(const quint32 *pixel, int firstWeight, int weight, qsizetype step, quint32 sums[4])
{
    const auto add = [&](int at) {
        const quint32 p = *pixel;
        const auto w = quint32(at);
        sums[0] += qRed(p) * w;
        sums[1] += qGreen(p) * w;
        sums[2] += qBlue(p) * w;
        sums[3] += qAlpha(p) * w;
    };
    std::fill_n(sums, 4, 0u);
    add(firstWeight);
    int left = (1 << 14) - firstWeight;
    for (; left > weight; left -= weight) {
        pixel += step;
        add(weight);
    }
    pixel += step;
    add(left);
}

} // namespace

bool reducedPictureRows(const QImage &image, QImage &into, int first, int end)
{
    const int sw = image.width();
    const int sh = image.height();
    const int dw = into.width();
    const int dh = into.height();
    if (image.format() != QImage::Format_ARGB32_Premultiplied || into.format() != QImage::Format_ARGB32_Premultiplied
        || dw <= 0 || dh <= 0 || dw >= sw || dh >= sh)
        return false;
    first = std::max(first, 0);
    end = std::min(end, dh);
    const qint64 xIncrement = (qint64(sw) << 16) / dw;
    const qint64 yIncrement = (qint64(sh) << 16) / dh;
    const int xWeight = ((dw << 14) + sw - 1) / sw;
    const int yWeight = ((dh << 14) + sh - 1) / sh;
    std::vector<AreaStep> columns(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x)
        columns[size_t(x)] = areaStep(qint64(x) * xIncrement, xWeight);

    const qsizetype stride = image.bytesPerLine() / 4;
    const auto *bits = reinterpret_cast<const quint32 *>(image.constBits());
    for (int y = first; y < end; ++y) {
        const AreaStep row = areaStep(qint64(y) * yIncrement, yWeight);
        const quint32 *top = bits + qsizetype(row.start) * stride;
        auto *out = reinterpret_cast<quint32 *>(into.scanLine(y));
        for (int x = 0; x < dw; ++x) {
            const AreaStep &column = columns[size_t(x)];
            const quint32 *pixel = top + column.start;
            quint32 across[4];
            weightedRun(pixel, column.firstWeight, column.weight, 1, across);
            // Each row's sums a sixteenth of their size, weighted down the column.
            quint32 sums[4];
            for (int c = 0; c < 4; ++c)
                sums[c] = (across[c] >> 4) * quint32(row.firstWeight);
            int left = (1 << 14) - row.firstWeight;
            for (; left > row.weight; left -= row.weight) {
                pixel += stride;
                weightedRun(pixel, column.firstWeight, column.weight, 1, across);
                for (int c = 0; c < 4; ++c)
                    sums[c] += (across[c] >> 4) * quint32(row.weight);
            }
            pixel += stride;
            weightedRun(pixel, column.firstWeight, column.weight, 1, across);
            for (int c = 0; c < 4; ++c)
                sums[c] += (across[c] >> 4) * quint32(left);
            out[x] = qRgba(int(sums[0] >> 24), int(sums[1] >> 24), int(sums[2] >> 24), int(sums[3] >> 24));
        }
    }
    return true;
}
