/*
 * Computes where the hero's device, dimension lines and labels go, and blends two such results for
 * an animation. compute() scales the pixel size to points, lays the device out upright, then
 * places its frame in the hero and derives the lines and labels from the placed rectangles.
 * change() tells whether two states can be blended, and interpolated() does the blending. The
 * functions are static and share no state, but the margins in compute() must agree with the shapes
 * that ArtboardHeroDrawing::elements() draws into them.
 */
#include "canvas/chooser/ArtboardHeroLayout.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

QString ArtboardHeroLayout::ungrouped(qint64 value)
{
    QLocale locale;
    // Changes a local copy, so the application's default locale keeps its grouping, and the other
    // number options are preserved.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString ArtboardHeroLayout::pixelLabel(qint64 pixels)
{
    return ungrouped(pixels) + QStringLiteral(" px");
}

QString ArtboardHeroLayout::pointText(qint64 pixels, qint64 scale)
{
    // The family table has only the scales 2 and 3; anything else is drawn as 1.
    return ungrouped(pixels / std::max<qint64>(scale, 1));
}

std::optional<QString> ArtboardHeroLayout::aspectText(
    qint64 width, qint64 height, const ArtboardChooserDisplay &display)
{
    // A known scale takes precedence, and then no ratio is worked out.
    if (display.scale) {
        return QCoreApplication::translate("ArtboardHero", "@%1x \u00B7 %2 \u00D7 %3 pt")
            .arg(*display.scale)
            .arg(pointText(width, *display.scale), pointText(height, *display.scale));
    }
    qint64 a = width;
    qint64 b = height;
    // Euclid's algorithm: 1920 and 1080 leave 840, 240, 120 and then 0, so the divisor is 120 and
    // the ratio 16:9. A width below the height merely swaps the two in the first round.
    while (b != 0) {
        const qint64 r = a % b;
        a = b;
        b = r;
    }
    // Two zero sides would give a divisor of 0, hence the floor of 1.
    const qint64 g = a < 2 ? 1 : a;
    const qint64 p = width / g;
    const qint64 q = height / g;
    // 1242 by 2688 reduces only to 207:448, which gives no text.
    if (p > 32 || q > 32)
        return std::nullopt;
    return QCoreApplication::translate("ArtboardHero", "Aspect %1:%2").arg(p).arg(q);
}

ArtboardHeroLayout ArtboardHeroLayout::compute(ArtboardHeroDevice device, qint64 width, qint64 height,
    const ArtboardChooserDisplay &display, qint64 longestSide, double heroWidth)
{
    using D = ArtboardHeroDevice;
    ArtboardHeroLayout layout;
    // The geometry uses at least one pixel per side, which avoids dividing by zero; the labels
    // below keep the values passed in.
    const double w = double(std::max<qint64>(width, 1));
    const double h = double(std::max<qint64>(height, 1));
    layout.rotated = isHandHeld(device) && height < width;
    layout.turn = layout.rotated ? 90 : 0;
    // A turned device is laid out upright with its sides swapped; the quarter turn is applied on
    // placement.
    const QSizeF a = layout.rotated ? QSizeF(h, w) : QSizeF(w, h);
    // Sharing one longest side keeps a family's sizes in proportion. Including this size's own
    // sides keeps it within the limit even when the value passed in is too small.
    const double longest = std::max({ double(longestSide), a.width(), a.height() });
    switch (device) {
    case D::custom:
        // Fits the size into 180 by 156 on its own, without regard to the shared longest side.
        layout.scale = std::min(180 / a.width(), 156 / a.height());
        break;
    case D::watch:
        layout.scale = 100 / longest;
        break;
    case D::laptop:
    case D::television:
    case D::headset:
        layout.scale = 180 / longest;
        break;
    default:
        // With a longest side of 2868, a 1290 by 2796 phone gets a scale of about 0.0544 and a
        // screen of about 70 by 152.
        layout.scale = 156 / longest;
        break;
    }
    // Keeps very thin sizes visible: 10000 by 1 would otherwise be only 0.018 high.
    const QSizeF v(std::max(2.0, a.width() * layout.scale), std::max(2.0, a.height() * layout.scale));
    double crown = 0;
    QPointF screenOrigin;
    switch (device) {
    case D::tablet:
        layout.body = QRectF(0, 0, v.width() + 14, v.height() + 14);
        screenOrigin = { 7, 7 };
        layout.frame = layout.body.size();
        break;
    case D::watch:
        // The body starts 24 down and the frame is 48 higher than it, leaving equal room above and
        // below.
        layout.body = QRectF(0, 24, v.width() + 18, v.height() + 18);
        screenOrigin = { 9, 33 };
        layout.frame = QSizeF(layout.body.width() + 4, layout.body.height() + 48);
        crown = 4;
        break;
    case D::laptop: {
        // The base overhangs the body by 8% on each side: a 180 wide screen gives a 192 wide body,
        // a k of 15.36 and a frame of 222.72.
        const double k = 0.08 * (v.width() + 12);
        layout.body = QRectF(k, 0, v.width() + 12, v.height() + 12);
        screenOrigin = { k + 6, 6 };
        layout.frame = QSizeF(layout.body.width() + 2 * k, layout.body.height() + 7);
        break;
    }
    case D::television:
        layout.body = QRectF(0, 0, v.width() + 8, v.height() + 8);
        screenOrigin = { 4, 4 };
        layout.frame = QSizeF(layout.body.width(), layout.body.height() + 13);
        break;
    case D::headset:
        layout.body = QRectF(0, 0, v.width() + 6, v.height() + 6);
        screenOrigin = { 3, 3 };
        layout.frame = layout.body.size();
        break;
    case D::custom:
        layout.body = QRectF(QPointF(0, 0), v);
        layout.frame = layout.body.size();
        break;
    default: // phones and foldables
        layout.body = QRectF(0, 0, v.width() + 10, v.height() + 10);
        screenOrigin = { 5, 5 };
        layout.frame = layout.body.size();
        break;
    }
    layout.screen = QRectF(screenOrigin, v);
    layout.shorterScreenSide = std::min(v.width(), v.height());

    const QSizeF placed = layout.rotated ? layout.frame.transposed() : layout.frame;
    // Of the 232 points, 34 above and 22 below are held back, and the frame is centred in the
    // remaining 176. A frame 166 high starts at 39; one higher than 176 starts at 34.
    const double top = std::max(heroHeight - 22 - 6 - 28 - placed.height(), 0.0) * 0.5 + 6 + 28;
    // An upright device is centred by its body rather than its frame, so a part that juts out on
    // one side does not push it off centre.
    const double e = layout.rotated ? placed.width() * 0.5 : layout.body.center().x();
    layout.placedFrame = QRectF(QPointF(heroWidth * 0.5 - e, top), placed);
    const QPointF p = layout.placedFrame.topLeft();
    // A clockwise turn brings the upright bottom edge to the left. Using the screen's y as its
    // left inset therefore needs equal margins above and below the screen in the frame.
    layout.placedScreen = layout.rotated
        ? QRectF(p.x() + layout.screen.y(), p.y() + layout.screen.x(), v.height(), v.width())
        : QRectF(p + layout.screen.topLeft(), v);
    // Measured from the placed frame's left edge to the body's right edge plus the crown; a
    // laptop's base overhang is left out.
    const double reach = layout.rotated ? placed.width() : layout.body.right() + crown;
    layout.widthLineY = p.y() - 10;
    layout.heightLineX = p.x() + reach + 12;
    const QRectF &q = layout.placedScreen;
    layout.widthLineBox = QRectF(q.left(), layout.widthLineY - 3.5, q.width(), 7);
    layout.heightLineBox = QRectF(layout.heightLineX - 3.5, q.top(), 7, q.height());
    layout.widthLabelCentre = QPointF(q.center().x(), p.y() - 21);
    // The centre lies 48 past the line, so the 80 wide label box begins 8 past it.
    layout.heightLabelCentre = QPointF(layout.heightLineX + 48, q.center().y());
    layout.widthLabel = pixelLabel(width);
    layout.heightLabel = pixelLabel(height);
    layout.caption = aspectText(width, height, display);
    const QPointF centre = layout.placedFrame.center();
    // Divides by at least 1, so a hero that has no width yet gives a finite anchor.
    layout.growAnchor = QPointF(centre.x() / std::max(heroWidth, 1.0), centre.y() / heroHeight);
    return layout;
}

namespace {

bool heroSharesDrawing(ArtboardHeroDevice a, ArtboardHeroDevice b)
{
    // Maps the closed foldable to the open one before comparing, since both use the same list of
    // shapes.
    const auto branch = [](ArtboardHeroDevice device) {
        return device == ArtboardHeroDevice::foldableClosed ? ArtboardHeroDevice::foldable : device;
    };
    return branch(a) == branch(b);
}

double heroMix(double from, double to, double t)
{
    return from + (to - from) * t;
}

QPointF heroMix(const QPointF &from, const QPointF &to, double t)
{
    return { heroMix(from.x(), to.x(), t), heroMix(from.y(), to.y(), t) };
}

QSizeF heroMix(const QSizeF &from, const QSizeF &to, double t)
{
    return { heroMix(from.width(), to.width(), t), heroMix(from.height(), to.height(), t) };
}

QRectF heroMix(const QRectF &from, const QRectF &to, double t)
{
    // Mixes the corner and the size separately, so each edge moves linearly.
    return { heroMix(from.topLeft(), to.topLeft(), t), heroMix(from.size(), to.size(), t) };
}

} // namespace

ArtboardHeroLayout::Change ArtboardHeroLayout::change(
    ArtboardHeroDevice fromDevice, bool fromLandscape, ArtboardHeroDevice toDevice, bool toLandscape, bool reduceMotion)
{
    if (!heroSharesDrawing(fromDevice, toDevice))
        return Change::crossFade;
    // With reduced motion, a change of size within one orientation still interpolates; only a turn
    // fades.
    return reduceMotion && fromLandscape != toLandscape ? Change::crossFade : Change::interpolate;
}

ArtboardHeroLayout ArtboardHeroLayout::interpolated(
    const ArtboardHeroLayout &from, const ArtboardHeroLayout &to, double progress)
{
    // heroMix() itself does not limit t, so an overshooting progress is cut off here.
    const double t = std::clamp(progress, 0.0, 1.0);
    // Starting from the target supplies the fields that are not blended. A new geometric field
    // needs its own line below, or it jumps to its final value at once.
    ArtboardHeroLayout layout = to;
    layout.turn = heroMix(from.turn, to.turn, t);
    layout.scale = heroMix(from.scale, to.scale, t);
    layout.body = heroMix(from.body, to.body, t);
    layout.screen = heroMix(from.screen, to.screen, t);
    layout.frame = heroMix(from.frame, to.frame, t);
    layout.shorterScreenSide = heroMix(from.shorterScreenSide, to.shorterScreenSide, t);
    layout.placedFrame = heroMix(from.placedFrame, to.placedFrame, t);
    // Blended directly rather than derived from the blended frame, so during a turn it stays an
    // upright box between the two end positions.
    layout.placedScreen = heroMix(from.placedScreen, to.placedScreen, t);
    layout.widthLineY = heroMix(from.widthLineY, to.widthLineY, t);
    layout.heightLineX = heroMix(from.heightLineX, to.heightLineX, t);
    layout.widthLineBox = heroMix(from.widthLineBox, to.widthLineBox, t);
    layout.heightLineBox = heroMix(from.heightLineBox, to.heightLineBox, t);
    layout.widthLabelCentre = heroMix(from.widthLabelCentre, to.widthLabelCentre, t);
    layout.heightLabelCentre = heroMix(from.heightLabelCentre, to.heightLabelCentre, t);
    layout.growAnchor = heroMix(from.growAnchor, to.growAnchor, t);
    return layout;
}
