/*
 * Turns a device and its laid-out rectangles into a back-to-front list of flat shapes, and builds
 * the painter paths for rounded boxes, diagonals and dimension lines. The offsets in elements()
 * rely on the margins that ArtboardHeroLayout::compute() reserves around the body, so the two must
 * change together. List order matters, because a later shape covers an earlier one where they
 * overlap. Nothing is stored between calls.
 */
#include "canvas/chooser/ArtboardHeroDrawing.h"

#include <algorithm>

namespace {

using HeroShape = ArtboardHeroElement::Shape;
using HeroColor = ArtboardHeroElement::Color;

ArtboardHeroElement heroElement(HeroShape shape, HeroColor color, QRectF box, double radius = 0)
{
    ArtboardHeroElement element;
    element.shape = shape;
    element.color = color;
    element.box = box;
    element.radii = { radius, radius, radius, radius };
    return element;
}

ArtboardHeroElement heroScreen(const QRectF &screen, double radius)
{
    return heroElement(HeroShape::screen, HeroColor::fill, screen, radius);
}

} // namespace

QList<ArtboardHeroElement> ArtboardHeroDrawing::elements(
    ArtboardHeroDevice device, const QRectF &b, const QRectF &s, double m, const QSizeF &f)
{
    using D = ArtboardHeroDevice;
    switch (device) {
    case D::phone:
        // The side button comes before the shell: it starts 0.5 inside the body's right edge, is
        // covered there, and sticks out by 2.
        return {
            heroElement(HeroShape::capsule, HeroColor::stroke,
                QRectF(b.right() - 0.5, b.y() + 0.24 * b.height(), 2.5, 0.13 * b.height())),
            heroElement(HeroShape::shell, HeroColor::stage, b, 0.2 * b.width()),
            heroScreen(s, std::max(0.2 * b.width() - 4, 0.0)),
        };
    case D::android:
        return {
            heroElement(HeroShape::capsule, HeroColor::stroke,
                QRectF(b.right() - 0.5, b.y() + 0.28 * b.height(), 2.5, 0.1 * b.height())),
            heroElement(HeroShape::shell, HeroColor::stage, b, 0.11 * b.width()),
            heroScreen(s, std::max(0.11 * b.width() - 4, 2.0)),
        };
    // The layout's margin round the screen is 7, so a body radius of 7 + 0.06 m and a screen
    // radius of 0.06 m share their corner centres. The headset does the same with 3 and 0.08 m.
    case D::tablet:
        return {
            heroElement(HeroShape::capsule, HeroColor::stroke,
                QRectF(b.x() + 0.74 * b.width(), b.y() - 2, 0.12 * b.width(), 2.5)),
            heroElement(HeroShape::shell, HeroColor::stage, b, 7 + 0.06 * m),
            heroScreen(s, std::max(0.06 * m, 0.0)),
        };
    case D::foldable:
    // Both states return the same four shapes in the same order and hide the unused ones through
    // opacity, so the lists match index by index.
    case D::foldableClosed: {
        const bool closed = device == D::foldableClosed;
        // The closed device has a nearly square left edge beside the hinge. With a body of 100 by
        // 160 its right radius is 0.09 * 160 = 14.4, and the screen gets 1.5 on the left and 10.4
        // on the right.
        const double left = closed ? 3 : 0.09 * b.width();
        const double right = closed ? 0.09 * b.height() : 0.09 * b.width();
        auto hinge = heroElement(
            HeroShape::capsule, HeroColor::stroke, QRectF(b.x() - 1.5, b.y() + 4, 3, std::max(b.height() - 8, 0.0)));
        hinge.opacity = closed ? 1 : 0;
        auto body = heroElement(HeroShape::shell, HeroColor::stage, b);
        body.radii = { left, right, right, left };
        auto screen = heroScreen(s, 0);
        const double screenLeft = std::max(1.5, left - 4);
        const double screenRight = std::max(2.0, right - 4);
        screen.radii = { screenLeft, screenRight, screenRight, screenLeft };
        screen.creaseOpacity = closed ? 0 : 1;
        // Both sides and both offsets come from the screen's width, which keeps the box square.
        // The gap to the right edge is 0.165 - 0.09 = 0.075 of the width, equal to the gap at the
        // top.
        auto camera = heroElement(HeroShape::circle, HeroColor::stroke,
            QRectF(s.right() - 0.165 * s.width(), s.y() + 0.075 * s.width(), 0.09 * s.width(), 0.09 * s.width()));
        camera.opacity = closed ? 1 : 0;
        return { hinge, body, screen, camera };
    }
    case D::watch:
        // The first shell spans the frame's full height behind the body and shows above and below
        // it. Its insets centre it: 0.21 + 0.58 + 0.21 = 1. The rounded rectangle juts out 4 past
        // the body, the extra width that the layout gives the frame.
        return {
            heroElement(HeroShape::shell, HeroColor::stage,
                QRectF(b.x() + 0.21 * b.width(), 0, 0.58 * b.width(), f.height()), 9),
            heroElement(HeroShape::roundedRect, HeroColor::stroke,
                QRectF(b.right() - 1, b.y() + 0.22 * b.height(), 5, 0.2 * b.height()), 2),
            heroElement(HeroShape::shell, HeroColor::stage, b, 0.3 * b.width()),
            heroScreen(s, std::max(0.3 * b.width() - 8, 0.0)),
        };
    case D::laptop: {
        // Fills the 7 points that the layout adds below the body, across the whole frame and so
        // wider than the body.
        auto base = heroElement(HeroShape::roundedRect, HeroColor::stroke, QRectF(0, b.bottom(), f.width(), 7));
        // roundedPath() would limit the lower radii to 3.5, half of the base's height.
        base.radii = { 1, 1, 6, 6 };
        return { heroElement(HeroShape::shell, HeroColor::stage, b, 8), heroScreen(s, 2), base };
    }
    // The two stand parts are 9 and 4 high and together fill the 13 points that the layout adds
    // below the body.
    case D::television:
        return {
            heroElement(HeroShape::shell, HeroColor::stage, b, 3),
            heroScreen(s, 1.5),
            heroElement(HeroShape::rect, HeroColor::stroke,
                QRectF(b.center().x() - 0.05 * b.width(), b.bottom(), 0.1 * b.width(), 9)),
            heroElement(HeroShape::capsule, HeroColor::stroke,
                QRectF(b.center().x() - 0.17 * b.width(), b.bottom() + 9, 0.34 * b.width(), 4)),
        };
    case D::headset:
        return {
            heroElement(HeroShape::shell, HeroColor::stage, b, 3 + 0.08 * m),
            heroScreen(s, std::max(0.08 * m, 0.0)),
        };
    case D::custom: {
        auto screen = heroScreen(s, 0);
        screen.outlined = true;
        return { screen };
    }
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QPainterPath ArtboardHeroDrawing::roundedPath(const QRectF &box, const std::array<double, 4> &radii)
{
    // Each radius is kept within half of the shorter side, as a rounded rectangle does.
    const double limit = std::min(box.width(), box.height()) / 2;
    // The inner maximum keeps the upper bound from falling below the lower one for a box of
    // negative size, which std::clamp does not allow.
    const auto r = [&](int corner) { return std::clamp(radii[corner], 0.0, std::max(limit, 0.0)); };
    const double tl = r(0), tr = r(1), br = r(2), bl = r(3);
    QPainterPath path;
    // Runs clockwise from the top edge. Qt measures arc angles counter-clockwise from the right,
    // so each corner starts at its edge's angle and sweeps by -90. A zero radius leaves a square
    // corner.
    path.moveTo(box.left() + tl, box.top());
    path.lineTo(box.right() - tr, box.top());
    path.arcTo(QRectF(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(box.right(), box.bottom() - br);
    path.arcTo(QRectF(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(box.left() + bl, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(box.left(), box.top() + tl);
    path.arcTo(QRectF(box.left(), box.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

QPainterPath ArtboardHeroDrawing::diagonal(const QRectF &rect)
{
    // Goes exactly from corner to corner, so an inset has to be in the rectangle passed in.
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.right(), rect.top());
    return path;
}

QPainterPath ArtboardHeroDrawing::dimensionLine(const QRectF &rect, Qt::Orientation axis)
{
    QPainterPath path;
    if (axis == Qt::Horizontal) {
        path.moveTo(rect.left(), rect.center().y());
        path.lineTo(rect.right(), rect.center().y());
        // Each moveTo() starts a separate subpath, so the ticks are not joined to the line. The
        // half-point inset keeps a one-point stroke inside the rectangle's ends.
        path.moveTo(rect.left() + 0.5, rect.top());
        path.lineTo(rect.left() + 0.5, rect.bottom());
        path.moveTo(rect.right() - 0.5, rect.top());
        path.lineTo(rect.right() - 0.5, rect.bottom());
    } else {
        path.moveTo(rect.center().x(), rect.top());
        path.lineTo(rect.center().x(), rect.bottom());
        path.moveTo(rect.left(), rect.top() + 0.5);
        path.lineTo(rect.right(), rect.top() + 0.5);
        path.moveTo(rect.left(), rect.bottom() - 0.5);
        path.lineTo(rect.right(), rect.bottom() - 0.5);
    }
    return path;
}
