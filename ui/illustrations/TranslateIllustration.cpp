/*
 * Lays out two phones, or five for the banner, and draws a headline flying from the source phone
 * to its neighbour. flight gives the end points in scene coordinates, flyPose turns them into an
 * offset from the start, and paintContent applies it. The phones are painted first so the
 * headlines lie over them.
 */
#include "TranslateIllustration.h"

#include "IlloTimeline.h"

#include <QPainter>

using namespace Illo;

namespace {

const QList<double> flyingHeadline { 32, 20 };

void placePhone(QPainter &painter, const Colors &colors, QPointF at, double scale, const Screen &screen)
{
    drawPlaced(painter, at, phoneSize * scale, 1, 1, [&](QPainter &p) { drawPhone(p, colors, scale, screen); });
}

} // namespace

Stage TranslateIllustration::stage() const
{
    if (presentation != Presentation::banner)
        return Stage::small();
    return Stage::banner(cropped ? QRectF(46, 10, 248, 124) : QRectF(0, 0, 340, 170));
}

Fly TranslateIllustration::flight() const
{
    if (presentation != Presentation::banner)
        return { QPointF(0.95, 32.3), QPointF(31.95, 15.3), 1, -23 };
    // Headlines sit at (9, 26) from a phone's position, times the phone scale. The small scene
    // follows this too: -4 + 9 * 0.55 = 0.95. These points must move with the phones in
    // paintContent.
    return { QPointF(148, 46), QPointF(139 + spacing + 9, 46), 1, -26 };
}

void TranslateIllustration::paintContent(QPainter &painter, const Colors &colors, double seconds, bool still) const
{
    const bool small = presentation != Presentation::banner;
    const double scale = small ? 0.55 : 1;
    if (small) {
        placePhone(painter, colors, { 27, 1 }, scale, LocalizedScreen { flyingHeadline, false });
        placePhone(painter, colors, { -4, 18 }, scale, LocalizedScreen { std::nullopt, true });
    } else {
        const QList<double> slotLines[] = { { 24, 14 }, { 36, 24 }, { 32, 20 }, { 32, 20 }, { 40, 30 } };
        for (int slot = 0; slot < 5; ++slot) {
            // The middle phone is the source and is painted after the row, above its neighbours.
            if (slot == 2)
                continue;
            placePhone(painter, colors, { 139 + (slot - 2) * spacing, 20 }, scale,
                LocalizedScreen { slotLines[slot], slot != 3 });
        }
        placePhone(painter, colors, { 139, 20 }, scale, LocalizedScreen { std::nullopt, true });
    }
    const Fly fly = flight();
    const FlyPose pose = flyPose(fly, seconds, still || !moves());
    const auto headline = [&](QPainter &p) { drawHeadline(p, colors, flyingHeadline, scale); };
    drawPlaced(painter, fly.from + QPointF(pose.x, pose.y), headlineSize * scale, pose.scale, pose.opacity, headline);
    // A fixed copy stays at the start, so the source keeps its headline while the other one flies.
    drawPlaced(painter, fly.from, headlineSize * scale, 1, 1, headline);
}
