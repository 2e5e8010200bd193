#include "render/LiveCompositorFilters.h"

#include <QColorSpace>
#include <QPainter>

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
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3)
                                / (-4.0 * lower - 4));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

// One box pass of radius r over `count` contiguous samples into a strided line; edges read as 0.
void boxLine(const uchar *src, uchar *dst, qsizetype dstStride, int count, int r)
{
    const int width = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += src[i];
    for (int i = 0; i < count; ++i) {
        dst[i * dstStride] = uchar((sum + width / 2) / width);
        const int add = i + r + 1;
        const int drop = i - r;
        if (add < count)
            sum += src[add];
        if (drop >= 0)
            sum -= src[drop];
    }
}

} // namespace

QImage alphaCoverage(const QImage &image)
{
    return image.convertToFormat(QImage::Format_Alpha8);
}

void gaussianBlurCoverage(QImage &coverage, double sigma)
{
    if (coverage.isNull() || !(sigma > 0))
        return;
    if (coverage.format() != QImage::Format_Alpha8)
        coverage = coverage.convertToFormat(QImage::Format_Alpha8);
    const int w = coverage.width();
    const int h = coverage.height();
    const qsizetype bpl = coverage.bytesPerLine();
    std::vector<uchar> line(static_cast<size_t>(std::max(w, h)));
    std::vector<uchar> column(static_cast<size_t>(h));
    for (const int boxWidth : boxWidths(sigma)) {
        const int r = std::max(0, (boxWidth - 1) / 2);
        if (r == 0)
            continue;
        for (int y = 0; y < h; ++y) {
            uchar *row = coverage.scanLine(y);
            std::copy(row, row + w, line.begin());
            boxLine(line.data(), row, 1, w, r);
        }
        uchar *bits = coverage.bits();
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                column[size_t(y)] = bits[y * bpl + x];
            boxLine(column.data(), bits + x, bpl, h, r);
        }
    }
}

QImage colorizeCoverage(const QImage &coverage, const Color &color, double opacity)
{
    const QImage alpha = coverage.format() == QImage::Format_Alpha8 ? coverage : alphaCoverage(coverage);
    QImage result(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const double k = std::clamp(opacity, 0.0, 1.0);
    const auto channel = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const double r = channel(color.r), g = channel(color.g), b = channel(color.b);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar *src = alpha.constScanLine(y);
        auto *dst = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            const double a = src[x] / 255.0 * k;
            dst[x] = qRgba(int(std::lround(r * a * 255)), int(std::lround(g * a * 255)),
                           int(std::lround(b * a * 255)), int(std::lround(a * 255)));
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
