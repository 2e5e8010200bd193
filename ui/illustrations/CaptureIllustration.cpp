/*
 * Draws phones, a screenshot tile that flies from the first phone's screen to an empty slot, and
 * the capture tool's pill on top. The tile has the size of a screen area, so flight and phone
 * positions must agree.
 */
#include "CaptureIllustration.h"

#include "IlloTimeline.h"

#include <QPainter>
#include <QPainterPath>

using namespace Illo;

void drawCaptureTool(QPainter &painter, const Colors &colors, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(0, 0, 40, 13), 6.5, 6.5);
    painter.fillPath(pill, colors.accent);
    QPainterPath marks;
    // Both marks are centred on y 6.5, half the pill's height.
    marks.addEllipse(QRectF(4.5, 3, 7, 7));
    marks.addRoundedRect(QRectF(17, 5, 17, 3), 1.5, 1.5);
    painter.fillPath(marks, colors.onAccent);
    painter.restore();
}

Stage CaptureIllustration::stage() const
{
    if (presentation != Presentation::banner)
        return Stage::small();
    return Stage::banner(cropped ? QRectF(20, 30, 260, 130) : QRectF(0, 0, 340, 170));
}

Fly CaptureIllustration::flight() const
{
    // Each point is a phone's position plus its screen origin (9, 24) times the scale. Banner:
    // (44, 22) gives (53, 46). Small: (30, 0) gives (34.5, 12).
    if (presentation != Presentation::banner)
        return { QPointF(5.5, -1), QPointF(34.5, 12), 1, -4 };
    return { QPointF(53, 46), QPointF(185, 36), 1, -20 };
}

void CaptureIllustration::paintContent(QPainter &painter, const Colors &colors, double seconds, bool still) const
{
    const bool small = presentation != Presentation::banner;
    const double scale = small ? 0.5 : 1;
    const bool paused = still || !moves();
    const auto phone = [&](QPointF at, const Screen &screen) {
        drawPlaced(painter, at, phoneSize * scale, 1, 1, [&](QPainter &p) { drawPhone(p, colors, scale, screen); });
    };
    if (small) {
        phone({ 30, 0 }, EmptySlotScreen {});
        phone({ 1, -13 }, BlocksScreen {});
    } else {
        phone({ 258, 26 }, FilledSlotScreen {});
        phone({ 176, 12 }, EmptySlotScreen {});
        phone({ 44, 22 }, BlocksScreen {});
    }
    const Fly fly = flight();
    const FlyPose pose = flyPose(fly, seconds, paused);
    drawPlaced(painter, fly.from + QPointF(pose.x, pose.y), tileSize * scale, pose.scale, pose.opacity,
        [&](QPainter &p) { drawTile(p, scale, colors.stroke); });
    // The pill is centred under the source phone: 55 + 20 equals 44 + 31 in the banner.
    const QPointF toolAt = small ? QPointF(6.5, 48.5) : QPointF(55, 145);
    // Turning `press` off stops only the pulse; the tile still flies.
    drawPlaced(painter, toolAt, QSizeF(40, 13) * scale, pressScale(seconds, paused || !press), 1,
        [&](QPainter &p) { drawCaptureTool(p, colors, scale); });
}
