/*
 * Spreads one wide picture over a row of screenshot artboards. The row is gathered first, with
 * language and tone variants folded into one place per base design; slice() then measures that row
 * in scene units and turns it into pixels of the asking artboard's canvas. The resulting plan is
 * all that sliceImage() needs besides the picture, so no state is kept between the calls. An
 * absent answer means there is no usable row, size or image.
 */
#include "render/board/PanoramaMath.h"

#include "model/catalogs/AssetPurpose.h"
#include "model/catalogs/ImageDecoder.h"
#include "model/catalogs/VXArtboard+Purpose.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Cache key products are rounded half away from zero.
QString rounded(double value)
{
    return QString::number(std::llround(value));
}

struct Item {
    QUuid baseID;
    QString baseName;
    std::optional<qint64> sequenceIndex;
    std::shared_ptr<VXArtboard> representative;
};

void printLine(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

QString PanoramaMath::SlicePlan::cacheKey() const
{
    // Sizes are keyed in hundredths of a pixel: slice 2 of 3 at offset 1100.25 in a 3200 by 2000
    // giant gives "pano:2/3@110025|320000x200000". The gap is not part of the key.
    return QStringLiteral("pano:%1/%2@%3|%4x%5")
        .arg(index)
        .arg(total)
        .arg(rounded(offsetPx * 100), rounded(giantSizePx.width() * 100), rounded(giantSizePx.height() * 100));
}

QUuid PanoramaMath::baseID(const VXArtboard &artboard)
{
    // A variant without a parent falls back to its own id and so counts as a separate design.
    if (artboard.variation().has_value())
        return artboard.parentID().value_or(artboard.id());
    return artboard.id();
}

std::optional<PanoramaMath::Row> PanoramaMath::panoramaRow(
    const VXArtboard &artboard, const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    if (!isAppStoreScreenshot(artboard))
        return std::nullopt;
    const QString rowKey = AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
    std::vector<Item> items;
    QSet<QUuid> taken;
    for (const auto &candidate : artboards) {
        if (!candidate || !isAppStoreScreenshot(*candidate))
            continue;
        if (AssetPurpose::groupKey(candidate->sizePresetID(), candidate->assetPurpose()) != rowKey)
            continue;
        const QUuid base = baseID(*candidate);
        // Several variants of one design may match the group, but the design takes one place in
        // the row.
        if (taken.contains(base))
            continue;
        taken.insert(base);
        // The first screenshot of the base in list order stands for it, even outside the row's group.
        std::shared_ptr<VXArtboard> representative = candidate;
        for (const auto &other : artboards) {
            if (other && isAppStoreScreenshot(*other) && baseID(*other) == base) {
                representative = other;
                break;
            }
        }
        QString name = representative->name().trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Artboard");
        items.push_back({ base, name, representative->sequenceIndex(), representative });
    }
    // Numbered designs come first in ascending order, then the others by name: 2, "B", 1, "a"
    // becomes 1, 2, "a", "B". The stable sort leaves ties in list order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        if (a.sequenceIndex && b.sequenceIndex)
            return *a.sequenceIndex < *b.sequenceIndex;
        if (a.sequenceIndex || b.sequenceIndex)
            return a.sequenceIndex.has_value();
        return TextOrder::localizedCaseInsensitiveCompare(a.baseName, b.baseName) < 0;
    });
    const QUuid ownBase = baseID(artboard);
    // Matched by base, so a variant gets the position of its design even when another artboard
    // represents it.
    const auto own = std::find_if(items.begin(), items.end(), [&](const Item &item) { return item.baseID == ownBase; });
    if (own == items.end())
        return std::nullopt;
    Row row;
    for (const Item &item : items)
        row.members.push_back(item.representative);
    row.position = int(own - items.begin());
    return row;
}

std::optional<PanoramaMath::Slice> PanoramaMath::slice(
    const VXArtboard &artboard, const std::vector<std::shared_ptr<VXArtboard>> &artboards, QSizeF canvasSize)
{
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(W > 0) || !(H > 0) || !(artboard.size().x > 0))
        return std::nullopt;
    const auto row = panoramaRow(artboard, artboards);
    if (!row || row->members.size() < 2)
        return std::nullopt;
    const int n = int(row->members.size());
    SlicePlan plan;
    plan.index = row->position + 1;
    plan.total = n;
    const Float2 own = pairedGroupScale(artboard);
    const double a = own.x;
    const double b = own.y;
    if (!(a > 0))
        return std::nullopt;
    // Pixels per scene unit, taken from this artboard's own width; the other members are measured
    // at the same scale.
    const double P = W / a;

    std::vector<Float2> sizes;
    for (const auto &member : row->members)
        sizes.push_back(pairedGroupScale(*member));
    const bool uniform = std::all_of(sizes.begin(), sizes.end(), [&](Float2 s) { return s == own; });
    // With equal sizes the gap is rounded to whole pixels. For W = 1000 and a = 0.5, P is 2000 and
    // the gap 160; the second of three slices starts at 1160 in a giant 3320 wide.
    if (uniform) {
        plan.gapPx = double(std::llround(P * double(gapUnits)));
        plan.offsetPx = (W + plan.gapPx) * (plan.index - 1);
        plan.giantSizePx = QSizeF(W * n + plan.gapPx * (n - 1), H);
        return Slice { plan, plan.giantSizePx.width() / std::max(H, 1.0) };
    }
    if (std::any_of(sizes.begin(), sizes.end(), [](Float2 s) { return !(s.x > 0) || !(s.y > 0); }))
        return std::nullopt;
    double offsetUnits = 0;
    double rowWidthUnits = 0;
    double tallest = 0;
    // Widths 0.5, 0.25 and 0.5 put the third member at 0.5 + 0.08 + 0.25 + 0.08 = 0.91 units, in a
    // row 1.41 units wide.
    for (int i = 0; i < n; ++i) {
        if (i < row->position)
            offsetUnits += double(sizes[size_t(i)].x) + double(gapUnits);
        rowWidthUnits += sizes[size_t(i)].x;
        tallest = std::max(tallest, double(sizes[size_t(i)].y));
    }
    rowWidthUnits += double(gapUnits) * (n - 1);
    plan.gapPx = double(gapUnits) * P;
    plan.offsetPx = offsetUnits * P;
    double giantHeight = H;
    // An artboard within 0.001% of the tallest height keeps H exactly, free of rounding from the
    // scaling. A shorter one gets the tallest member's height in pixels, but not less than H.
    if (!(std::abs(tallest - b) <= b * 0.00001))
        giantHeight = H <= P * tallest ? P * tallest : H;
    plan.giantSizePx = QSizeF(rowWidthUnits * P, giantHeight);
    return Slice { plan, rowWidthUnits / tallest };
}

std::optional<QImage> PanoramaMath::sliceImage(const QUrl &url, const SlicePlan &plan, QSizeF pixelSize)
{
    const QImage image = url.isLocalFile() ? ImageDecoder::loadImage(url.toLocalFile()).value_or(QImage()) : QImage();
    if (image.isNull()) {
        printLine(QStringLiteral("PanoramaMath: Failed to load image for panorama from URL: ") + url.toString());
        return std::nullopt;
    }
    if (image.width() <= 0 || image.height() <= 0 || !(pixelSize.width() > 0) || !(pixelSize.height() > 0))
        return std::nullopt;
    const int w = int(pixelSize.width());
    const int h = int(pixelSize.height());
    QImage bitmap(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    // Fractions are cut off, so a width of 0.5 passes the check above yet becomes 0 and is refused
    // here.
    if (w <= 0 || h <= 0 || bitmap.isNull()) {
        printLine(QStringLiteral("PanoramaMath: Failed to create CGContext for panorama processing"));
        return std::nullopt;
    }
    const double G = plan.giantSizePx.width();
    const double K = plan.giantSizePx.height();
    if (!(G > 0) || !(K > 0))
        return std::nullopt;
    const double r = double(image.width()) / image.height();
    QSizeF drawn;
    double verticalOffset = 0;
    // The picture covers the giant and keeps its proportions. In a 3320 by 2000 giant, a 2:1
    // picture is drawn 4000 by 2000 and loses 680 pixels on the right; a square one is drawn 3320
    // by 3320 and starts at -660, centred.
    if (r > G / K) {
        drawn = QSizeF(r * K, K);
    } else {
        drawn = QSizeF(G, G / r);
        verticalOffset = (K - G / r) / 2;
    }
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Installed backgrounds are kept mirrored; the compositor mirrors them back.
    painter.translate(w, 0);
    painter.scale(-1, 1);
    // Before the mirroring, the slice's left edge lands at x = 0. A canvas shorter than the giant
    // shows its vertical middle: K = 2000 and h = 1600 move the picture up by 200.
    painter.drawImage(QRectF(QPointF(-plan.offsetPx, verticalOffset - (K - h) / 2), drawn), image);
    painter.end();
    return bitmap;
}
