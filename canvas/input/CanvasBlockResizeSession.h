#pragma once

#include "canvas/input/CanvasResizeHandle.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <Qt>
#include <optional>

// One drag of an image or shape block's resize handle. Boxes are unrotated rectangles in
// canvas view points; the block's rotation turns them about their centre. The canvas holds
// at most one and replaces its box on every drag sample.
struct CanvasBlockResizeSession {
    QUuid artboardID;
    QUuid blockID;
    CanvasResizeHandle handle = CanvasResizeHandle::bottomRight;
    bool isShape = false;
    double rotationDeg = 0;
    QRectF startBox;
    // The grabbed handle minus the pointer at the press: the handle follows the pointer
    // without jumping onto it.
    QPointF grabOffset;
    QRectF box;
    // An image block rendered alone into an artboard-sized picture, drawn into the live box.
    std::optional<QImage> snapshot;
    // A committed shape waits here for its new bake; samples and releases are ignored.
    bool isCommitting = false;

    // Where the committed box lands on the artboard: its centre in per cent of the tile and
    // its width in per cent of the tile width; aspect is height ÷ width.
    struct Geometry {
        double xPct = 0;
        double yPct = 0;
        double scalePct = 0;
        double aspect = 1;
    };

    // No side of a box gets smaller than this.
    static constexpr double minimumSide = 4;

    [[nodiscard]] static CanvasBlockResizeSession begin(const QUuid &artboardID, const QUuid &blockID,
        CanvasResizeHandle handle, bool isShape, double rotationDeg, const QRectF &box, QPointF pointer,
        std::optional<QImage> snapshot);

    // The box for a pointer position. Alt resizes about the centre, else the opposite side
    // or corner stays put; images keep their aspect, shapes only with Shift. Wider than
    // maxWidth (when positive) is capped.
    [[nodiscard]] QRectF resizedBox(QPointF pointer, Qt::KeyboardModifiers modifiers, double maxWidth) const;
    // Stores resizedBox() unless the session is committing.
    void update(QPointF pointer, Qt::KeyboardModifiers modifiers, double maxWidth);
    [[nodiscard]] bool hasChanged() const { return box != startBox; }
    [[nodiscard]] Geometry geometry(const QRectF &tile) const;
    // (point − origin) ÷ size (at least 1) × 100 per axis, each within −100…200.
    [[nodiscard]] static QPointF percentPosition(QPointF point, const QRectF &rect);
};
