/*
 * Draws a card flying from a folder to a phone, on a ground this scene fits and clips itself.
 * paint maps the design rectangle into the offered size and calls paintContent, which draws the
 * dots, phones, card and folder from back to front. The card's pose comes from tile, which samples
 * five tracks with segmentTrack. layoutOf supplies the same anchor points to the drawing and to
 * the tracks, so the card's path follows when a position there is changed.
 */
#include "LinkedFolderIllustration.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

using namespace Illo;

namespace {

// Positions are offsets from the scene centre. arcTop is the y the card reaches midway through its
// flight, so a smaller value means a higher arc.
struct FolderLayout {
    QPointF folder;
    double folderScale;
    QPointF phone;
    double arcTop;
};

FolderLayout layoutOf(IllustrationScene::Presentation presentation)
{
    if (presentation == IllustrationScene::Presentation::banner)
        return { { -121, -24 }, 1.0, { 101, 0 }, -62 };
    return { { -24, 33 }, 1.1, { 44, 18 }, -24 };
}

// A hold is interpolated exactly like linear, so it stays flat because its row repeats the value
// before it.
enum class Segment { hold, linear, cubic, spring };

struct SegmentFrame {
    double value;
    double duration;
    Segment kind;
};

// A damped spring settling on its target: 0.55 s response, bounce 0.4.
double springProgress(double t)
{
    // The result starts at 0, passes 1 by about 9 percent after roughly 0.34 s and then settles.
    // With the card's scale going from 1.08 to 1.0, that is a dip to about 0.992.
    constexpr double response = 0.55;
    constexpr double damping = 1 - 0.4;
    const double omega = 2 * M_PI / response;
    const double damped = omega * std::sqrt(1 - damping * damping);
    const double decay = std::exp(-damping * omega * t);
    return 1 - decay * (std::cos(damped * t) + damping * omega / damped * std::sin(damped * t));
}

// One track of the card's timeline. Cubic segments pass smoothly through their neighbours'
// values (Catmull-Rom tangents weighted by time), as a keyframe with no given velocity does.
double segmentTrack(double start, const std::vector<SegmentFrame> &frames, double seconds)
{
    double t = std::fmod(seconds, cycleSeconds);
    if (t < 0)
        t += cycleSeconds;
    // Both lists have one entry more than frames: entry n is where segment n begins and n + 1
    // where it ends.
    std::vector<double> values { start };
    std::vector<double> times { 0 };
    for (const auto &frame : frames) {
        values.push_back(frame.value);
        times.push_back(times.back() + frame.duration);
    }
    // The slope at a knot, in units per second, taken from its two neighbours, and zero at both
    // ends of the track. In the rotation track the knot at 2.1 s has 0 on either side, so its
    // slope is 0 and the tilt turns smoothly at -14 degrees.
    const auto tangent = [&](size_t i) {
        if (i == 0 || i + 1 >= values.size())
            return 0.0;
        const double span = times[i + 1] - times[i - 1];
        return span > 0 ? (values[i + 1] - values[i - 1]) / span : 0.0;
    };
    for (size_t n = 0; n < frames.size(); ++n) {
        const double begin = times[n];
        const double end = times[n + 1];
        // The last segment also takes any time past its end, because summed durations can round to
        // slightly under 6. The clamp below then holds it at its final value.
        if (t >= end && n + 1 < frames.size())
            continue;
        const double duration = end - begin;
        const double u = duration > 0 ? std::clamp((t - begin) / duration, 0.0, 1.0) : 1.0;
        const double from = values[n];
        const double to = values[n + 1];
        switch (frames[n].kind) {
        case Segment::hold:
        case Segment::linear:
            return from + (to - from) * u;
        case Segment::spring:
            // The spring works in seconds rather than in a fraction, so u is scaled back by the
            // duration.
            return from + (to - from) * springProgress(u * duration);
        case Segment::cubic: {
            const double h00 = 2 * u * u * u - 3 * u * u + 1;
            const double h10 = u * u * u - 2 * u * u + u;
            const double h01 = -2 * u * u * u + 3 * u * u;
            const double h11 = u * u * u - u * u;
            // Cubic Hermite interpolation. The slopes are per second while u runs from 0 to 1,
            // hence the factor of duration on both.
            return h00 * from + h10 * duration * tangent(n) + h01 * to + h11 * duration * tangent(n + 1);
        }
        }
    }
    return values.back();
}

void linkedFolderFillRounded(QPainter &painter, QRectF rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// Multiplies the alpha the colour already has, so a translucent palette colour stays
// proportionally lighter.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void drawFolderPhone(QPainter &painter, const Colors &colors, QPointF centre)
{
    const QRectF body(centre.x() - 45.5, centre.y() - 90, 91, 180);
    linkedFolderFillRounded(painter, body, 22, faded(colors.stroke, 0.1));
    QPainterPath outline;
    // A stroke is centred on its path, so insetting by half the pen width keeps the outline inside
    // the body, with the radius reduced by the same 1.5.
    outline.addRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 20.5, 20.5);
    painter.strokePath(outline, QPen(colors.stroke, 3));
    const QRectF screen(centre.x() - 33.5, centre.y() - 78, 67, 156);
    QPainterPath screenOutline;
    screenOutline.addRoundedRect(screen.adjusted(0.75, 0.75, -0.75, -0.75), 11.25, 11.25);
    painter.strokePath(screenOutline, QPen(colors.stroke, 1.5));
    linkedFolderFillRounded(painter, QRectF(centre.x() - 12, screen.top() + 8, 24, 7), 3.5, colors.stroke);
}

// A card centred at the origin.
void drawCard(QPainter &painter, const Colors &colors)
{
    // Same size, corner radius and notch position as the screen in drawFolderPhone, so at scale 1
    // on the phone's centre the card covers the screen exactly. Change the two together.
    linkedFolderFillRounded(painter, QRectF(-33.5, -78, 67, 156), 12, colors.card);
    linkedFolderFillRounded(painter, QRectF(-12, -70, 24, 7), 3.5, colors.stage);
}

// Traces the outline clockwise from the lower left, with the tab on the left and the body's top
// edge tabHeight lower. The tab's corners use fixed 4-unit curves, independent of radius.
QPainterPath folderBack(QRectF rect, double tabWidth, double tabHeight, double radius)
{
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    const double top = minY + tabHeight;
    QPainterPath path;
    path.moveTo(minX, maxY - radius);
    path.lineTo(minX, minY + 4);
    path.quadTo(minX, minY, minX + 4, minY);
    path.lineTo(minX + tabWidth - 4, minY);
    path.quadTo(minX + tabWidth, minY, minX + tabWidth + 2, minY + 4);
    path.lineTo(minX + tabWidth + 7, top);
    path.lineTo(maxX - radius, top);
    path.quadTo(maxX, top, maxX, top + radius);
    path.lineTo(maxX, maxY - radius);
    path.quadTo(maxX, maxY, maxX - radius, maxY);
    path.lineTo(minX + radius, maxY);
    path.quadTo(minX, maxY, minX, maxY - radius);
    path.closeSubpath();
    return path;
}

void drawFolder(QPainter &painter, const Colors &colors, QPointF centre, double scale)
{
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    const QRectF frame(-44, -33.5, 88, 67);
    painter.fillPath(folderBack(frame, 36, 14, 6), colors.folderBack);
    // The front panel drawn next starts 7 units below the top of this strip, so just that edge
    // remains visible.
    linkedFolderFillRounded(
        painter, QRectF(frame.left() + 3, frame.top() + 14, 82, 20), 2, faded(colors.folderFront, 0.45));
    linkedFolderFillRounded(painter, QRectF(frame.left(), frame.bottom() - 46, 88, 46), 6, colors.folderFront);
    painter.restore();
}

} // namespace

QSizeF LinkedFolderIllustration::designSize() const
{
    return presentation == Presentation::banner ? QSizeF(340, 170) : QSizeF(170, 170);
}

LinkedFolderIllustration::TileState LinkedFolderIllustration::tile(double seconds, bool still) const
{
    const FolderLayout layout = layoutOf(presentation);
    // The rest pose is the landed card: on the phone, full size, upright and opaque.
    if (still || !moves())
        return { layout.phone.x(), layout.phone.y(), 1, 0, 1 };
    const double fx = layout.folder.x(), fy = layout.folder.y();
    const double px = layout.phone.x(), py = layout.phone.y();
    using S = Segment;
    // Each track lasts 6 s. The card waits until 1.2, flies until 3.0 and fades out from 5.3 to
    // 5.7. It travels back while invisible, until 5.9, then fades in at the folder at scale 0.3.
    // The return in x, y and scale must stay inside that invisible window, or the card would be
    // seen sliding back.
    return {
        segmentTrack(fx,
            { { fx, 1.2, S::hold }, { px, 1.8, S::cubic }, { px, 2.7, S::hold }, { fx, 0.2, S::linear },
                { fx, 0.1, S::hold } },
            seconds),
        segmentTrack(fy,
            { { fy, 1.2, S::hold }, { layout.arcTop, 0.9, S::cubic }, { py, 0.9, S::cubic }, { py, 2.7, S::hold },
                { fy, 0.2, S::linear }, { fy, 0.1, S::hold } },
            seconds),
        segmentTrack(0.3,
            { { 0.3, 1.2, S::hold }, { 1.08, 1.8, S::cubic }, { 1.0, 1.2, S::spring }, { 1.0, 1.5, S::hold },
                { 0.3, 0.2, S::linear }, { 0.3, 0.1, S::hold } },
            seconds),
        segmentTrack(
            0, { { 0, 1.2, S::hold }, { -14, 0.9, S::cubic }, { 0, 0.9, S::cubic }, { 0, 3.0, S::hold } }, seconds),
        segmentTrack(
            1, { { 1, 5.3, S::hold }, { 0, 0.4, S::cubic }, { 0, 0.2, S::hold }, { 1, 0.1, S::linear } }, seconds),
    };
}

void LinkedFolderIllustration::paint(
    QPainter &painter, QSizeF offered, const Colors &colors, double seconds, bool still) const
{
    const QSizeF design = designSize();
    if (offered.isEmpty())
        return;
    // The smaller ratio keeps the whole design visible: a banner offered 680 by 170 gets min(2, 1)
    // = 1 and is centred with 170 units free on each side.
    const double scale = std::min(offered.width() / design.width(), offered.height() / design.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offered.width() / 2, offered.height() / 2);
    painter.scale(scale, scale);
    painter.translate(-design.width() / 2, -design.height() / 2);
    const double radius = presentation == Presentation::banner ? 0 : 30;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), design), radius, radius);
    // Needed because parts are drawn past the edges: a phone is 180 units tall and the design 170.
    painter.setClipPath(clip);
    paintContent(painter, colors, seconds, still);
    painter.restore();
}

void LinkedFolderIllustration::paintContent(QPainter &painter, const Colors &colors, double seconds, bool still) const
{
    const QSizeF design = designSize();
    // The banner gets no fill, so whatever is already behind it shows between the dots.
    if (presentation != Presentation::banner)
        painter.fillRect(QRectF(QPointF(0, 0), design), colors.stage);
    QPainterPath dots;
    for (double y = 11; y < design.height(); y += 22)
        for (double x = 11; x < design.width(); x += 22)
            dots.addEllipse(QPointF(x, y), 1.1, 1.1);
    painter.fillPath(dots, faded(colors.stroke, 0.5));

    // Everything below is placed by its centre's offset from the scene centre.
    painter.save();
    painter.translate(design.width() / 2, design.height() / 2);
    const FolderLayout layout = layoutOf(presentation);
    drawFolderPhone(painter, colors, layout.phone);
    if (presentation == Presentation::banner) {
        // One body width plus a gap of 12 to the right. Its left edge lies at 158.5 of the 170
        // units to the scene's edge, so the clip leaves a narrow strip.
        drawFolderPhone(painter, colors, layout.phone + QPointF(91 + 12, 6));
        for (const auto &[centre, degrees] : { std::pair(QPointF(-43, -2), 14.0), std::pair(QPointF(6, -32), -8.0) }) {
            painter.save();
            painter.translate(centre);
            painter.rotate(degrees);
            linkedFolderFillRounded(painter, QRectF(-15, -28, 30, 56), 6, colors.card);
            painter.restore();
        }
    }
    const TileState card = tile(seconds, still);
    if (card.opacity > 0) {
        painter.save();
        // The card is drawn around the origin, so moving there first makes it scale and rotate
        // about its own centre.
        painter.translate(card.x, card.y);
        painter.scale(card.scale, card.scale);
        painter.rotate(card.rotation);
        painter.setOpacity(painter.opacity() * std::min(card.opacity, 1.0));
        drawCard(painter, colors);
        painter.restore();
    }
    // Drawn after the card, so the card starts behind the folder and comes out from behind it.
    drawFolder(painter, colors, layout.folder, layout.folderScale);
    painter.restore();
}
