/*
 * Draws a phone with a chart, flanked by two others in the banner, and over it an accent-framed
 * copy of the chart card that flies off. The phone and the copy both use drawChartCard, so the two
 * cards look the same.
 */
#include "CalloutIllustration.h"

#include <QPainter>
#include <QPainterPath>

using namespace Illo;

Stage CalloutIllustration::stage() const
{
    if (presentation != Presentation::banner)
        return Stage::small();
    return Stage::banner(cropped ? QRectF(86, 12, 168, 84) : QRectF(0, 0, 340, 170));
}

Fly CalloutIllustration::flight() const
{
    // The flight starts where the copied card covers the original. In the banner the phone at
    // (139, 20) has its card at (9, 40), hence (148, 60); subtracting the frame leaves room for
    // the border.
    const double f = frame;
    if (presentation != Presentation::banner) {
        const QPointF start((9 - f) * 0.62 + 9, (40 - f) * 0.62 + 4);
        return { start, start - QPointF(0, 4.34), 1.6, -7 };
    }
    return { QPointF(148 - f, 60 - f), QPointF(148 - f, 50 - f), 1.55, -16 };
}

void CalloutIllustration::paintContent(QPainter &painter, const Colors &colors, double seconds, bool still) const
{
    const bool banner = presentation == Presentation::banner;
    const double scale = banner ? 1 : 0.62;
    const auto phone = [&](QPointF at, const Screen &screen) {
        drawPlaced(painter, at, phoneSize * scale, 1, 1, [&](QPainter &p) { drawPhone(p, colors, scale, screen); });
    };
    if (banner) {
        phone({ 37, 20 }, BlocksScreen {});
        phone({ 241, 20 }, BlocksScreen {});
        phone({ 139, 20 }, ChartScreen {});
    } else {
        phone({ 9, 4 }, ChartScreen {});
    }
    const Fly fly = flight();
    const FlyPose pose = flyPose(fly, seconds, still || !moves());
    const QSizeF size(44 + 2 * frame, 28 + 2 * frame);
    drawPlaced(painter, fly.from + QPointF(pose.x, pose.y), size * scale, pose.scale, pose.opacity, [&](QPainter &p) {
        p.save();
        p.scale(scale, scale);
        QPainterPath border;
        // Adding the frame to the card's radius of 4 keeps both corners concentric.
        border.addRoundedRect(QRectF(QPointF(0, 0), size), 4 + frame, 4 + frame);
        p.fillPath(border, colors.accent);
        drawChartCard(p, colors, QPointF(frame, frame));
        p.restore();
    });
}
