#pragma once

#include "model/core/VXShapeKind.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUuid>

struct VXImageBlock;

// The pure geometry of image and shape blocks: a centre in per cent of the artboard's
// width and height, a width in per cent of its width and, for a shape, an aspect
// (height over width). Every result is clamped the same way.
class ImageBlockGeometry
{
public:
    ImageBlockGeometry() = delete;

    struct ShapeSize {
        double scalePct = 0;
        double aspect = 1;
    };
    struct Percent {
        double x = 0;
        double y = 0;
    };
    struct Frame {
        double xPct = 0;
        double yPct = 0;
        double scalePct = 0;
        double aspect = 1;
    };

    // −100…200.
    [[nodiscard]] static double clampPosition(double pct);
    // 0.1…200.
    [[nodiscard]] static double clampScale(double pct);
    // 0.01…100; 1 when not finite.
    [[nodiscard]] static double clampAspect(double aspect);

    // The largest shape of the kind's starting aspect (1 for an ellipse, 0.6 for a
    // rectangle) that fits into 40 % of the artboard's width and height.
    [[nodiscard]] static ShapeSize defaultShapeScalePct(VXShapeKind kind, int widthPx, int heightPx);
    // The rectangle a pointer drag spans; `constrained` makes it a square.
    [[nodiscard]] static QRectF shapeDragRect(bool constrained, QPointF start, QPointF current);
    [[nodiscard]] static Percent percentPosition(QPointF point, const QRectF &rect);
    // A drawn rectangle as block values; an empty one counts as 1 × 1.
    [[nodiscard]] static Frame shapeFrameInPercent(const QRectF &drawn, const QRectF &artboard);
    // A new pixel width that keeps the shape's pixel height; no change without a recipe
    // or without a positive artboard width.
    static void setShapeWidth(VXImageBlock &block, double widthPx, int artboardWidthPx);
    // A new pixel height that keeps the width; no change without a recipe.
    static void setShapeHeight(VXImageBlock &block, double heightPx, int artboardWidthPx);

    // The blocks named in `requested` take, in that order, the places they already hold
    // in `current`; the others stay. Ids that name no block, and repeats, are dropped
    // from `requested` first, so every block keeps a place.
    [[nodiscard]] static QList<QUuid> normalisedOrder(const QList<QUuid> &current, const QList<QUuid> &requested);
};
