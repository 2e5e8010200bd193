#pragma once

#include "canvas/export/VXPreviewDeviceProfile.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The geometry of the preview sheet's device stage for one stage size and device:
// the drawn device, its screen, the stage the strip lies on, the slot and strip metrics
// and where the previous and next buttons sit. All in points, in the drawing area
// (the stage inset by 16 points on every side).
struct PreviewStageLayout {
    static constexpr double inset = 16;

    VXPreviewDeviceKind kind = VXPreviewDeviceKind::iphone;
    QSizeF drawingArea;
    QRectF device;
    QRectF aperture;
    QRectF screen;
    QRectF plate;
    QRectF stage;
    QSizeF cardSize;
    double cardCorner = 0;
    double spacing = 0;
    double leadingInset = 0;
    QSizeF stripSize;
    double stripCorner = 0;
    QPointF stripCenter;
    double gap = 0;
    QPointF previousButtonCenter;
    QPointF nextButtonCenter;
    // The empty state's frame width and centre.
    double emptyStateWidth = 0;
    QPointF emptyStateCenter;

    [[nodiscard]] static PreviewStageLayout make(VXPreviewDeviceKind kind, QSizeF stageSize);
    // The geometry a fraction t of the way from `from` to `to` (t may pass 1 on an
    // overshooting ease); the kind is `to`'s.
    [[nodiscard]] static PreviewStageLayout blended(
        const PreviewStageLayout &from, const PreviewStageLayout &to, double t);
    // The pixel height previews are rendered at on a screen of this backing scale.
    [[nodiscard]] double renderTargetHeight(double backingScale) const;
    // The sheet's content size for the space available to it.
    [[nodiscard]] static QSizeF presentationSize(QSizeF available);
};
