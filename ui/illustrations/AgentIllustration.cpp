/*
 * Draws a chat window, an app window with one to three phones, and a request capsule that travels
 * between two points of the chat, all from one time value. paintContent places the windows first
 * and the capsule last, so that it passes over them. The results follow one another in time: the
 * app's prompt, the phones from left to right, then the reply. The helpers take a scale because
 * the small stage shows the same windows at less than half size.
 */
#include "AgentIllustration.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace Illo;

namespace {

struct Moment {
    double seconds;
    bool still;
};

void fillRoundedRect(QPainter &painter, QRectF rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// The request's capsule, growing from its left end while it is typed.
void drawRequest(QPainter &painter, const Colors &colors, double scale, bool typing, Moment at)
{
    const double full = 44 * scale;
    double width = full;
    if (typing && !at.still) {
        // Full width holds until 1.44, drops to 0.3 within 0.06 and grows back over 0.48. The
        // second numbers add up to 6 here and in drawSendDot, and both tracks change at 1.44, so a
        // change to one needs the same change in the other. The narrowest capsule is 13.2 by 12
        // units, still wide enough for its round ends.
        const Keyframe track[] = { { full, 1.44, Ease::linear }, { 0.3 * full, 0.06, Ease::linear },
            { full, 0.48, Ease::settle }, { full, 4.02, Ease::linear } };
        width = trackValue(full, track, at.seconds);
    }
    fillRoundedRect(painter, QRectF(0, 0, width, 12 * scale), 6 * scale, colors.accent);
}

void drawSendDot(QPainter &painter, const Colors &colors, double scale, Moment at)
{
    QPainterPath dot;
    dot.addEllipse(QRectF(0, 0, 6 * scale, 6 * scale));
    painter.fillPath(dot, colors.stroke);
    // A still picture keeps only the stroke-coloured dot; the accent dot is an overlay that fades
    // in and out above it.
    if (at.still)
        return;
    const Keyframe track[] = { { 0, 1.44, Ease::linear }, { 1, 0.06, Ease::linear }, { 1, 0.48, Ease::linear },
        { 0, 0.12, Ease::linear }, { 0, 3.9, Ease::linear } };
    const double opacity = trackValue(0, track, at.seconds);
    if (opacity <= 0)
        return;
    painter.save();
    // Multiplying keeps any fade the surrounding drawPlaced has already set on the painter.
    painter.setOpacity(painter.opacity() * opacity);
    painter.fillPath(dot, colors.accent);
    painter.restore();
}

// Content that vanishes early in the cycle and is back by `inBy`; always shown without timing.
void drawAppearing(QPainter &painter, QPointF at, QSizeF size, std::optional<std::pair<double, double>> timing,
    Moment moment, const std::function<void(QPainter &)> &draw)
{
    const AppearPose pose
        = timing ? appearPose(timing->first, timing->second, moment.seconds, moment.still) : AppearPose {};
    drawPlaced(painter, at, size, pose.scale, pose.opacity, draw);
}

void drawChatWindow(
    QPainter &painter, const Colors &colors, double scale, std::optional<std::pair<double, double>> reply, Moment at)
{
    painter.save();
    painter.scale(scale, scale);
    drawWindowCard(painter, colors, 96, 94);
    fillRoundedRect(painter, QRectF(10, 68, 76, 16), 8, colors.fill);
    painter.restore();
    // The painter's scaling has been undone by now, so offsets and sizes are multiplied by hand:
    // at scale 0.43 the dot's box starts at (32.25, 31.39).
    drawPlaced(painter, QPointF(75, 73) * scale, QSizeF(6, 6) * scale, 1, 1,
        [&](QPainter &p) { drawSendDot(p, colors, scale, at); });
    drawAppearing(painter, QPointF(10, 48) * scale, QSizeF(56, 13) * scale, reply, at, [&](QPainter &p) {
        p.save();
        p.scale(scale, scale);
        drawLineBars(p, { 56, 40 }, colors.fill, QPointF(0, 0));
        p.restore();
    });
}

// Positions are in unscaled window units. `empty` chooses dashed slots over blank screens, and
// `work` decides whether the prompt and the artboards appear on a timing or are simply there.
struct AppWindow {
    double scale;
    int artboards;
    bool empty;
    bool work;
    QList<QPointF> sidebar; // (y, width) of each row
};

void drawAppWindow(QPainter &painter, const Colors &colors, const AppWindow &window, Moment at)
{
    const double s = window.scale;
    // Any count other than 1 or 2 gets three phones. Each set is centred near x 87, to the right
    // of the sidebar: for one phone, 69.6 + 62 * 0.56 / 2 = 86.96. A new phone scale therefore
    // needs new left edges.
    QList<double> lefts { 46, 75, 104 };
    double b = 0.38;
    if (window.artboards == 1) {
        lefts = { 69.6 };
        b = 0.56;
    } else if (window.artboards == 2) {
        lefts = { 53.2, 91 };
        b = 0.48;
    }
    // A phone is 130 units tall, so subtracting 65 * b keeps its middle at y 66 for each scale;
    // 0.38 gives a top of 41.3.
    const double top = 66 - 65 * b;

    painter.save();
    painter.scale(s, s);
    drawWindowCard(painter, colors, 136, 108);
    QPainterPath prompt;
    // The inset is half the 1.5 pen, so the outline's outer edge matches the 44 by 12 box that the
    // accent capsule fills later.
    prompt.addRoundedRect(QRectF(64, 6, 44, 12).adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
    painter.strokePath(prompt, QPen(colors.stroke, 1.5));
    for (const QPointF &row : window.sidebar)
        fillRoundedRect(painter, QRectF(10, row.x(), row.y(), 6), 3, colors.fill);
    painter.restore();

    const Screen screen = window.empty ? Screen(EmptySlotScreen {}) : Screen(BlankScreen {});
    for (const double left : lefts)
        drawPlaced(painter, QPointF(left, top) * s, phoneSize * (b * s), 1, 1,
            [&](QPainter &p) { drawPhone(p, colors, b * s, screen); });

    // Each step of delay moves the span by 0.06, its own length, so one part starts as the one
    // before it ends: the prompt takes 0.66 to 0.72, the first phone 0.72 to 0.78.
    const auto timing = [&](int delay) {
        return window.work ? std::optional(std::pair(0.66 + 0.06 * delay, 0.72 + 0.06 * delay)) : std::nullopt;
    };
    drawAppearing(painter, QPointF(64, 6) * s, QSizeF(44, 12) * s, timing(0), at, [&](QPainter &p) {
        drawRequest(p, colors, s, false, { at.seconds, true });
    });
    for (qsizetype i = 0; i < lefts.size(); ++i) {
        // The fill covers the dashed slot together with its outline: the 44 by 96 slot plus half
        // of the 1.5 pen on each side. The offset moves back by the same 0.75, and the radius
        // grows from 5 to 5.75.
        const QSizeF size(45.5 * b * s, 97.5 * b * s);
        const QPointF offset = QPointF(lefts[i] + 9 * b - 0.75 * b, top + 24 * b - 0.75 * b) * s;
        drawAppearing(painter, offset, size, timing(int(i) + 1), at,
            [&](QPainter &p) { fillRoundedRect(p, QRectF(QPointF(0, 0), size), 5.75 * b * s, colors.accent); });
    }
}

} // namespace

Stage AgentIllustration::stage() const
{
    if (presentation != Presentation::banner)
        return Stage::small();
    // Both view boxes are twice as wide as they are high, so cropping enlarges the scene without
    // changing the banner's shape.
    return Stage::banner(cropped ? QRectF(50, 26, 240, 120) : QRectF(0, 0, 340, 170));
}

int AgentIllustration::phoneCount() const
{
    return presentation == Presentation::banner ? std::clamp(artboards, 1, 3) : 1;
}

std::optional<std::pair<double, double>> AgentIllustration::replyTiming() const
{
    if (!work)
        return std::nullopt;
    // The reply takes the step after the last phone: with three phones, 0.90 to 0.96. The 0.66,
    // 0.72 and 0.06 must match the timing in drawAppWindow.
    const int n = phoneCount();
    return std::pair(0.66 + 0.06 * (n + 1), 0.72 + 0.06 * (n + 1));
}

Fly AgentIllustration::flight() const
{
    // The small points are the banner's, mapped through the two chat placements in paintContent:
    // (62 - 46) * 0.43 - 6 = 0.88 and (100 - 30) * 0.43 + 19.5 = 49.6. Moving a chat window means
    // working these out again.
    if (presentation != Presentation::banner)
        return { QPointF(0.88, 49.6), QPointF(12.06, 31.54), 1, -22 };
    return { QPointF(62, 100), QPointF(88, 58), 1, -48 };
}

void AgentIllustration::paintContent(QPainter &painter, const Colors &colors, double seconds, bool still) const
{
    const Moment at { seconds, still || !moves() };
    const bool banner = presentation == Presentation::banner;
    const double requestScale = banner ? 1 : 0.43;
    const auto chat = [&](QPointF offset, double scale) {
        painter.save();
        painter.translate(offset);
        drawChatWindow(painter, colors, scale, replyTiming(), at);
        painter.restore();
    };
    const auto app = [&](QPointF offset, const AppWindow &window) {
        painter.save();
        painter.translate(offset);
        drawAppWindow(painter, colors, window, at);
        painter.restore();
    };
    // In the small scene the windows overlap, so the chat is painted second to lie in front. In
    // the banner they stand side by side.
    if (banner) {
        chat({ 46, 30 }, 1);
        app({ 158, 44 }, { 1, phoneCount(), true, work, { { 30, 24 }, { 42, 18 }, { 54, 22 } } });
    } else {
        app({ 8, 2 }, { 0.42, 1, false, work, { { 23, 24 }, { 32, 18 } } });
        chat({ -6, 19.5 }, 0.43);
    }
    const Fly fly = flight();
    const FlyPose pose = flyPose(fly, seconds, at.still);
    drawPlaced(painter, fly.from + QPointF(pose.x, pose.y), QSizeF(44, 12) * requestScale, pose.scale, pose.opacity,
        [&](QPainter &p) { drawRequest(p, colors, requestScale, true, at); });
}
