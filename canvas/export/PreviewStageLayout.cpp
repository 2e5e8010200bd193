/*
 * Derives the whole stage geometry in one pass, each rectangle from an earlier one: the device is
 * fitted into the drawing area, the aperture and plate are cut from the device, and the screen is
 * fitted into the aperture. The stage then comes from the plate on a Mac and from the screen on
 * the other kinds, and the cards and strip are sized from it. Two finished layouts can be blended
 * field by field for an animated device change. The order inside make matters, because later
 * values read earlier fields of the same result.
 */
#include "canvas/export/PreviewStageLayout.h"

#include <algorithm>
#include <cmath>

PreviewStageLayout PreviewStageLayout::make(VXPreviewDeviceKind kind, QSizeF stageSize)
{
    const VXPreviewDeviceProfile profile = VXPreviewDeviceProfile::profile(kind);
    const bool mac = kind == VXPreviewDeviceKind::mac;
    PreviewStageLayout l;
    l.kind = kind;
    const double W = stageSize.width() - 2 * inset;
    const double H = stageSize.height() - 2 * inset;
    l.drawingArea = QSizeF(W, H);

    const double a = profile.outerBezelAspect;
    // Aspect fit: the width limits when the bezel is relatively wider than the area, otherwise the
    // height does. A 600×680 stage leaves 568×648, so an iPhone (aspect about 0.461) is
    // height-bound at about 299×648. Scaling comes before centring, so the Mac's 0.9 shrinks it
    // around the middle.
    QSizeF deviceSize = H > 0 && a > W / H ? QSizeF(W, W / a) : QSizeF(H * a, H);
    deviceSize *= profile.outerBezelScale;
    l.device = QRectF(QPointF((W - deviceSize.width()) / 2, (H - deviceSize.height()) / 2), deviceSize);

    const QRectF &D = l.device;
    const QRectF &ap = profile.screenAperture;
    l.aperture = QRectF(
        D.x() + D.width() * ap.x(), D.y() + D.height() * ap.y(), D.width() * ap.width(), D.height() * ap.height());

    const double r = profile.basePixelSize.width() / profile.basePixelSize.height();
    const QRectF &A = l.aperture;
    // The opening's shape differs slightly from the screenshot's, so the screen is fitted again.
    // For that iPhone the aperture is about 246.4×531.4; full width would need a height of 534, so
    // the height limits and the screen is about 245.2×531.4.
    const QSizeF screenSize
        = A.width() / r <= A.height() ? QSizeF(A.width(), A.width() / r) : QSizeF(A.height() * r, A.height());
    l.screen = QRectF(
        QPointF(A.center().x() - screenSize.width() / 2, A.center().y() - screenSize.height() / 2), screenSize);

    // Taken from the shorter side, so the rim is equally thick on all four edges in either
    // orientation.
    const double thickness = profile.bezelThicknessFraction * std::min(D.width(), D.height());
    l.plate = D.adjusted(thickness, thickness, -thickness, -thickness);

    const QRectF &F = l.plate;
    const QRectF &C = l.screen;
    if (mac) {
        l.stage = QRectF(F.x() + 0.02 * F.width(), F.y() + 0.075 * F.height(), 0.96 * F.width(), 0.84 * F.height());
    } else {
        // The bleed widens the stage equally to both sides of the screen and leaves its height
        // alone: the iPhone's 0.165 adds 8.25% of the screen width on each side.
        const double width = (1 + profile.horizontalBleedFraction) * C.width();
        l.stage = QRectF(C.center().x() - width / 2, C.y(), width, C.height());
    }

    const QRectF &R = l.stage;
    const double e = mac ? 0.4275 : 0.7125;
    if (mac) {
        // A Mac card takes its height from the stage and its width from the 2880:1800 screenshot
        // ratio, since the Mac stage has a shape of its own.
        const double height = 1.32 * e * R.height();
        l.cardSize = QSizeF(height * profile.basePixelSize.width() / profile.basePixelSize.height(), height);
    } else {
        l.cardSize = QSizeF(e * R.width(), e * R.height());
    }
    const double cardCornerFactor = mac ? 0.102 : 1.7 * profile.cornerRadiusNormalized;
    l.cardCorner = std::min(l.cardSize.width(), l.cardSize.height()) * cardCornerFactor;
    l.spacing = mac ? 6.72 : 8.064;
    l.leadingInset = 1.5 * l.spacing;
    const double stripWidthFactor = mac ? 0.75 : (kind == VXPreviewDeviceKind::iphone ? 0.98 : 1.0);
    const double stripHeightFactor = mac ? 1.25 : 1.0;
    l.stripSize = QSizeF(R.width() * stripWidthFactor, R.height() * stripHeightFactor);
    const double stripCornerFactor = mac ? 0.06 * 1.7 : profile.cornerRadiusNormalized;
    l.stripCorner = std::min(l.stripSize.width(), l.stripSize.height()) * stripCornerFactor;
    l.stripCenter = QPointF(R.center().x() + (mac ? 0.1 * R.width() : 0),
        R.center().y() + R.height() * profile.yOffsetFactor + (mac ? 0.23 * R.height() : 0));

    l.gap = mac ? 20 : 18;
    // Buttons sit a gap outside the device but keep their centres at least 16 points inside the
    // drawing area. In a 568 wide area the Mac device starts at 28.4, so 28.4 - 20 = 8.4 is raised
    // to 16.
    l.previousButtonCenter = QPointF(std::max(D.x() - l.gap, 16.0), l.stripCenter.y());
    l.nextButtonCenter = QPointF(std::min(D.x() + D.width() + l.gap, W - 16), l.stripCenter.y());
    l.emptyStateWidth = 0.8 * R.width();
    l.emptyStateCenter = QPointF(R.center().x(), R.center().y() + R.height() * profile.yOffsetFactor);
    return l;
}

double PreviewStageLayout::renderTargetHeight(double backingScale) const
{
    // These factors repeat the card height in make; change both together, or previews are rendered
    // at a size that no longer matches their cards. The Mac gets twice the card's backing pixels.
    if (kind == VXPreviewDeviceKind::mac)
        return 0.4275 * 1.32 * stage.height() * backingScale * 2;
    return 0.7125 * stage.height() * backingScale;
}

QSizeF PreviewStageLayout::presentationSize(QSizeF available)
{
    const double w = available.width();
    const double h = available.height();
    // Written as negated comparisons so that NaN also takes the fixed fallback size.
    if (!(w > 0) || !(h > 0))
        return QSizeF(600, 680);
    // Leaves 48 points free where it can, then caps the height at 85% of the space or 680,
    // whichever is larger. The width follows at 600:680: 1000×1000 gives a height of 850 and a
    // width of 750.
    const double height = std::min(std::max(h - 48, 1.0), std::max(0.85 * h, 680.0));
    const double width = std::min({ std::max(w - 48, 1.0), 600 * height / 680, 900.0 });
    return QSizeF(std::floor(width), std::floor(height));
}

namespace {

double mix(double a, double b, double t)
{
    // t is not clamped, so a value above 1 runs past b; callers that need a non-negative result
    // clamp it themselves.
    return a + (b - a) * t;
}

QPointF mix(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
}

QSizeF mix(QSizeF a, QSizeF b, double t)
{
    return QSizeF(std::max(mix(a.width(), b.width(), t), 0.0), std::max(mix(a.height(), b.height(), t), 0.0));
}

QRectF mix(const QRectF &a, const QRectF &b, double t)
{
    return QRectF(mix(a.topLeft(), b.topLeft(), t), mix(a.size(), b.size(), t));
}

} // namespace

PreviewStageLayout PreviewStageLayout::blended(const PreviewStageLayout &from, const PreviewStageLayout &to, double t)
{
    // Starting from `to` supplies the kind, which cannot be interpolated. A field added to the
    // struct but not mixed below would jump straight to its final value.
    PreviewStageLayout l = to;
    l.drawingArea = mix(from.drawingArea, to.drawingArea, t);
    l.device = mix(from.device, to.device, t);
    l.aperture = mix(from.aperture, to.aperture, t);
    l.screen = mix(from.screen, to.screen, t);
    l.plate = mix(from.plate, to.plate, t);
    l.stage = mix(from.stage, to.stage, t);
    l.cardSize = mix(from.cardSize, to.cardSize, t);
    l.cardCorner = std::max(mix(from.cardCorner, to.cardCorner, t), 0.0);
    l.spacing = std::max(mix(from.spacing, to.spacing, t), 0.0);
    l.leadingInset = std::max(mix(from.leadingInset, to.leadingInset, t), 0.0);
    l.stripSize = mix(from.stripSize, to.stripSize, t);
    l.stripCorner = std::max(mix(from.stripCorner, to.stripCorner, t), 0.0);
    l.stripCenter = mix(from.stripCenter, to.stripCenter, t);
    l.gap = mix(from.gap, to.gap, t);
    l.previousButtonCenter = mix(from.previousButtonCenter, to.previousButtonCenter, t);
    l.nextButtonCenter = mix(from.nextButtonCenter, to.nextButtonCenter, t);
    l.emptyStateWidth = std::max(mix(from.emptyStateWidth, to.emptyStateWidth, t), 0.0);
    l.emptyStateCenter = mix(from.emptyStateCenter, to.emptyStateCenter, t);
    return l;
}
