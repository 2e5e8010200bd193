/*
 * Lays out up to three pictures as a fan and paints it. cards() works in units of one card height,
 * finds the box around the turned cards and scales it to the canvas; renderFan() paints those
 * cards from back to front, each with a blurred shadow, a white base, the picture and two thin
 * rims. The layout has y pointing up, and the flip to bitmap rows is part of each card's
 * transform.
 */
#include "templates/DocumentPreviewFanGeometry.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The angle is in degrees, x in mean card widths and y in card heights; a higher z lies further in
// front.
struct Slot {
    double angle;
    double x;
    double y;
    qint64 z;
};

// Any count but 1 and 2 gets the table of three, so callers must pass 1 to 3. With three cards the
// last one stands upright in front.
const QList<Slot> &fanSlots(qsizetype count)
{
    static const QList<Slot> one { { -2, 0, 0, 0 } };
    static const QList<Slot> two { { -6, -0.28, 0.03, 0 }, { 6, 0.28, 0.03, 1 } };
    static const QList<Slot> three { { -8, -0.42, 0.04, 0 }, { 8, 0.42, 0.04, 1 }, { 0, 0, 0, 2 } };
    return count == 1 ? one : count == 2 ? two : three;
}

struct Placed {
    QSizeF size;
    QPointF center;
    double angle = 0;
    qint64 z = 0;
};

// The default of -1 matches no index and leaves nothing out. With no card to count the mean is 0.
double meanWidth(const QList<QSizeF> &cards, qsizetype except = -1)
{
    double sum = 0;
    qsizetype count = 0;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i == except)
            continue;
        sum += cards[i].width();
        ++count;
    }
    return count ? sum / double(count) : 0;
}

// Three passes of a box blur approach a Gaussian of the given radius, on an alpha-only
// image, within the rectangle. The passes run over a copy of the alpha
// values, a byte each, row by row: pixels read through the image cost a detach check each, and a
// walk down the columns one at a time misses the cache on every step.
void blurAlpha(QImage &image, const QRect &area, double radius)
{
    // A radius of 12 gives a box of 6, so each mean covers 13 values; the box never falls below 1.
    const int box = std::max(1, int(std::lround(radius / 2)));
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return;
    const int width = r.width();
    const int height = r.height();
    std::vector<std::uint8_t> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *row = image.constScanLine(r.top() + y) + r.left();
        std::copy(row, row + width, alpha.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width)));
    }
    // Near an edge fewer values are summed but still divided by the full span, so what lies
    // outside counts as transparent. With a box of 1 and alphas of 255, the first value becomes
    // 510 / 3 = 170.
    const int span = 2 * box + 1;
    // Sums of up to `span` alphas divided by `span`, looked up: a division per value
    // would cost more than the rest of the pass.
    std::vector<std::uint8_t> mean(std::size_t(255 * span + 1));
    for (std::size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = std::uint8_t(int(sum) / span);
    std::vector<int> sums(std::size_t(width) + 1);
    std::vector<int> columns(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> blurred(alpha.size());
    for (int round = 0; round < 3; ++round) {
        // Along each row: the mean of the values within `box` of each one.
        for (int y = 0; y < height; ++y) {
            std::uint8_t *values = alpha.data() + std::size_t(y) * std::size_t(width);
            // Running sums: sums[hi] - sums[lo] is the total of the values from lo to hi - 1. They
            // are complete before the row is overwritten, so it can be blurred in place.
            sums[0] = 0;
            for (int x = 0; x < width; ++x)
                sums[std::size_t(x) + 1] = sums[std::size_t(x)] + values[x];
            for (int x = 0; x < width; ++x) {
                const int lo = std::max(0, x - box);
                const int hi = std::min(width, x + box + 1);
                values[x] = mean[std::size_t(sums[std::size_t(hi)] - sums[std::size_t(lo)])];
            }
        }
        // Down each column, a row at a time: the window's column sums slide down with it.
        std::fill(columns.begin(), columns.end(), 0);
        // Only the first `box` rows are loaded here; the loop below adds row y + box itself. With
        // a box of 2, rows 0 and 1 are loaded, y = 0 adds row 2, and y = 3 adds row 5 and drops
        // row 0.
        for (int y = 0; y < std::min(height, box); ++y) {
            const std::uint8_t *row = alpha.data() + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                columns[std::size_t(x)] += row[x];
        }
        for (int y = 0; y < height; ++y) {
            if (y + box < height) {
                const std::uint8_t *entering = alpha.data() + std::size_t(y + box) * std::size_t(width);
                for (int x = 0; x < width; ++x)
                    columns[std::size_t(x)] += entering[x];
            }
            if (y - box - 1 >= 0) {
                const std::uint8_t *leaving = alpha.data() + std::size_t(y - box - 1) * std::size_t(width);
                for (int x = 0; x < width; ++x)
                    columns[std::size_t(x)] -= leaving[x];
            }
            // Written to a second buffer, because a row is subtracted again after its own result
            // is made and must still hold its old values then.
            std::uint8_t *out = blurred.data() + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                out[x] = mean[std::size_t(columns[std::size_t(x)])];
        }
        alpha.swap(blurred);
    }
    for (int y = 0; y < height; ++y) {
        const auto from = alpha.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width));
        std::copy(from, from + width, image.scanLine(r.top() + y) + r.left());
    }
}

} // namespace

QList<DocumentPreviewFanGeometry::Card> DocumentPreviewFanGeometry::cards(const QList<QSizeF> &sizes, double side)
{
    QList<QSizeF> cards;
    // The first three are taken before empty ones are dropped, so a fourth size never fills a gap.
    // Each card is reduced to a height of 1: 800 by 400 becomes 2 by 1.
    for (const QSizeF &size : sizes.mid(0, maxCards)) {
        if (size.width() > 0 && size.height() > 0)
            cards << QSizeF(size.width() / size.height(), 1);
    }
    // Written as a negation so that a side that is not a number is refused too.
    if (cards.isEmpty() || !(side > 0))
        return {};
    // A very wide card is held to 1.35 times the mean width of the others, keeping its shape: 3 by
    // 1 beside 0.5 by 1 becomes 0.675 by 0.225. Cards are changed in place, so later ones are
    // measured against those already reduced.
    if (cards.size() >= 2) {
        for (qsizetype i = 0; i < cards.size(); ++i) {
            QSizeF &card = cards[i];
            if (!(card.width() / card.height() > wideAspect))
                continue;
            const double limit = meanWidth(cards, i) * wideLimit;
            if (card.width() > limit)
                card = QSizeF(limit, limit / card.width() * card.height());
        }
    }
    // Taken after the reduction, so one wide card does not push the others apart.
    const double m = meanWidth(cards);
    const QList<Slot> &table = fanSlots(cards.size());
    QList<Placed> placed;
    QRectF united;
    for (qsizetype k = 0; k < cards.size(); ++k) {
        const Slot &slot = table[k];
        const Placed p { cards[k], QPointF(slot.x * m, slot.y), slot.angle, slot.z };
        placed << p;
        // Width and height of the upright box around the turned card; a 1 by 1 card turned by 2
        // degrees needs about 1.034 each way.
        const double a = p.angle * std::numbers::pi / 180;
        const double w = p.size.width() * std::abs(std::cos(a)) + p.size.height() * std::abs(std::sin(a));
        const double h = p.size.width() * std::abs(std::sin(a)) + p.size.height() * std::abs(std::cos(a));
        united = united.united(QRectF(p.center.x() - w / 2, p.center.y() - h / 2, w, h));
    }
    if (!(united.width() > 0) || !(united.height() > 0))
        return {};
    // The smaller scale wins, so the longer side of the fan spans the target: for a side of 512
    // that is 440.32, and the other side stays within it.
    const double target = fill * side;
    const double scale = std::min(target / united.height(), target / united.width());
    QList<Card> result;
    for (qsizetype k = 0; k < placed.size(); ++k) {
        const Placed &p = placed[k];
        const QPointF centre = (p.center - united.center()) * scale + QPointF(side / 2, side / 2);
        const QSizeF size = p.size * scale;
        result << Card { k,
            QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()), p.angle,
            p.z };
    }
    return result;
}

std::optional<QImage> DocumentPreviewFanGeometry::renderFan(
    const QList<QImage> &images, const std::optional<QColor> &background, double side)
{
    QList<QSizeF> sizes;
    for (const QImage &image : images)
        sizes << QSizeF(image.size());
    QList<Card> laidOut = cards(sizes, side);
    if (laidOut.isEmpty())
        return std::nullopt;
    // A side below 1 gives no pixels, hence a null image and no result.
    const int pixels = int(side);
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    canvas.setColorSpace(QColorSpace::SRgb);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (background)
        painter.fillRect(canvas.rect(), *background);
    // The fan's coordinates grow upwards; the bitmap's rows grow downwards.
    const QTransform upwards = QTransform::fromTranslate(0, side).scale(1, -1);
    // One pixel up to a side of 512, then growing with it: 2 at 1024.
    const double rim = std::max(side / 512, 1.0);
    std::stable_sort(laidOut.begin(), laidOut.end(), [](const Card &a, const Card &b) { return a.zOrder < b.zOrder; });
    for (const Card &card : laidOut) {
        const QImage &image = images[card.index];
        const double w = card.frame.width();
        const double h = card.frame.height();
        const double r = 0.035 * h;
        QPainterPath outline;
        // Centred on the origin, so the rotation below turns the card about its own centre.
        outline.addRoundedRect(QRectF(-w / 2, -h / 2, w, h), r, r);
        // Qt applies the left factor first: turn, then move into place, then flip.
        const QTransform turned = QTransform().rotate(card.rotationDegrees)
            * QTransform::fromTranslate(card.frame.center().x(), card.frame.center().y());
        const QTransform place = turned * upwards;

        // The shadow: the card's silhouette, blurred, 1.2 % of its height lower.
        const double blur = 0.03 * h;
        // The offset comes after the turn and before the flip, so the shadow falls straight down
        // whatever the card's tilt.
        const QPainterPath shadowPath = (turned * QTransform::fromTranslate(0, -0.012 * h) * upwards).map(outline);
        // Drawn and blurred only over the part of the canvas the blur reaches.
        const QRect area = shadowPath.boundingRect()
                               .toAlignedRect()
                               .adjusted(-int(std::ceil(blur * 2)), -int(std::ceil(blur * 2)), int(std::ceil(blur * 2)),
                                   int(std::ceil(blur * 2)))
                               .intersected(canvas.rect());
        if (!area.isEmpty()) {
            // Alpha only: a quarter of the memory of a coloured picture, drawn as black.
            QImage shadow(area.size(), QImage::Format_Alpha8);
            shadow.fill(Qt::transparent);
            {
                // The inner scope ends this painter before the blur touches the pixels.
                QPainter shade(&shadow);
                shade.setRenderHint(QPainter::Antialiasing);
                shade.translate(-area.topLeft());
                shade.fillPath(shadowPath, QColor(0, 0, 0, 64));
            }
            // The margin of twice the blur leaves room for the spread: a blur of 12 gives three
            // passes of 6, which reach 18 pixels, within a margin of 24.
            blurAlpha(shadow, shadow.rect(), blur);
            painter.drawImage(area.topLeft(), shadow);
        }

        painter.save();
        painter.setTransform(place);
        // Transparent parts of the picture show this white.
        painter.fillPath(outline, Qt::white);
        // A second save keeps the clip and the flip to the picture alone; the rims below need the
        // outline unclipped.
        painter.save();
        painter.setClipPath(outline);
        // Images keep their rows top-down: flipped back inside the card.
        painter.scale(1, -1);
        painter.drawImage(QRectF(-w / 2, -h / 2, w, h), image);
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0, 20), rim));
        painter.drawPath(outline);
        QPainterPath inner;
        // Moved in by one rim width, with the corner radius reduced alike so the two lines stay
        // parallel; the radius stops at 0.
        inner.addRoundedRect(QRectF(-w / 2, -h / 2, w, h).adjusted(rim, rim, -rim, -rim), std::max(r - rim, 0.0),
            std::max(r - rim, 0.0));
        painter.setPen(QPen(QColor(255, 255, 255, 153), rim));
        painter.drawPath(inner);
        painter.restore();
    }
    // Painting has to end before the image is handed over.
    painter.end();
    return canvas;
}
