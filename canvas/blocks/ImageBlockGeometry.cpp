/*
 * Converts between drawn rectangles and the percentages a block stores, and edits a shape's width
 * or height on the block itself. Nothing is kept between calls. Sizes that act as divisors are
 * raised to a small minimum or checked beforehand, so an empty rectangle or artboard cannot cause
 * a division by zero.
 */
#include "canvas/blocks/ImageBlockGeometry.h"

#include "model/core/VXImageBlock.h"

#include <QSet>
#include <algorithm>
#include <cmath>

double ImageBlockGeometry::clampPosition(double pct)
{
    return std::clamp(pct, -100.0, 200.0);
}

double ImageBlockGeometry::clampScale(double pct)
{
    return std::clamp(pct, 0.1, 200.0);
}

double ImageBlockGeometry::clampAspect(double aspect)
{
    // The finite check comes first because std::clamp returns a NaN unchanged.
    return std::isfinite(aspect) ? std::clamp(aspect, 0.01, 100.0) : 1.0;
}

ImageBlockGeometry::ShapeSize ImageBlockGeometry::defaultShapeScalePct(VXShapeKind kind, int widthPx, int heightPx)
{
    double aspect = 1.0;
    switch (kind) {
    case VXShapeKind::rectangle:
        aspect = 0.6;
        break;
    case VXShapeKind::ellipse:
        aspect = 1.0;
        break;
    }
    const double w = widthPx >= 2 ? widthPx : 1;
    const double h = heightPx >= 2 ? heightPx : 1;
    // The tighter of the two limits wins. A rectangle on 2000 × 500 is held by the height: 0.4 ×
    // 500 / 0.6 = 333 px wide, so 16.7 %; on 1000 × 2000 the width limit of 400 px gives 40 %.
    return { std::min(0.4 * h / aspect, 0.4 * w) / w * 100, aspect };
}

QRectF ImageBlockGeometry::shapeDragRect(bool constrained, QPointF start, QPointF current)
{
    double dx = current.x() - start.x();
    double dy = current.y() - start.y();
    if (constrained) {
        const double side = std::max(std::abs(dx), std::abs(dy));
        // The longer side counts and each axis keeps its own direction: a drag from (10, 10) to
        // (4, 13) gives the square at (4, 10) with side 6.
        dx = dx < 0 ? -side : side;
        dy = dy < 0 ? -side : side;
    }
    return { std::min(start.x() + dx, start.x()), std::min(start.y() + dy, start.y()), std::abs(dx), std::abs(dy) };
}

ImageBlockGeometry::Percent ImageBlockGeometry::percentPosition(QPointF point, const QRectF &rect)
{
    return { clampPosition((point.x() - rect.left()) / std::max(rect.width(), 1.0) * 100),
        clampPosition((point.y() - rect.top()) / std::max(rect.height(), 1.0) * 100) };
}

ImageBlockGeometry::Frame ImageBlockGeometry::shapeFrameInPercent(const QRectF &drawn, const QRectF &artboard)
{
    const Percent centre = percentPosition(drawn.center(), artboard);
    const double w = std::max(drawn.width(), 1.0);
    const double h = std::max(drawn.height(), 1.0);
    return { centre.x, centre.y, clampScale(w / std::max(artboard.width(), 1.0) * 100), clampAspect(h / w) };
}

void ImageBlockGeometry::setShapeWidth(VXImageBlock &block, double widthPx, int artboardWidthPx)
{
    if (artboardWidthPx <= 0 || !block.shape)
        return;
    const double a = artboardWidthPx;
    // The height must be taken before scalePct changes. At 1000 px, scale 20 and aspect 0.5 make
    // it 100 px; a width of 400 px then gives scale 40 and aspect 0.25. The aspect follows the
    // clamped width, not the requested one.
    const double oldHeight = block.scalePct * a / 100 * block.shape->aspect;
    block.scalePct = clampScale(widthPx / a * 100);
    const double newWidth = block.scalePct * a / 100;
    block.shape->aspect = clampAspect(oldHeight / std::max(newWidth, 0.0001));
}

void ImageBlockGeometry::setShapeHeight(VXImageBlock &block, double heightPx, int artboardWidthPx)
{
    if (!block.shape)
        return;
    const double width = artboardWidthPx * block.scalePct / 100;
    block.shape->aspect = clampAspect(heightPx / std::max(width, 0.0001));
}

QList<QUuid> ImageBlockGeometry::normalisedOrder(const QList<QUuid> &current, const QList<QUuid> &requested)
{
    const QSet<QUuid> known(current.cbegin(), current.cend());
    QList<QUuid> wanted;
    QSet<QUuid> named;
    for (const QUuid &id : requested) {
        if (known.contains(id) && !named.contains(id)) {
            named.insert(id);
            wanted << id;
        }
    }
    QList<QUuid> result;
    qsizetype cursor = 0;
    for (const QUuid &id : current) {
        // With A B C D and the request D, B, the places of B and D are refilled in turn: A D C B.
        // The last branch is reached only when `current` itself repeats a named id.
        if (!named.contains(id))
            result << id;
        else if (cursor < wanted.size())
            result << wanted[cursor++];
        else
            result << id;
    }
    return result;
}
