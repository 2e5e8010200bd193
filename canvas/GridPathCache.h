#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

// The dot grid of the canvas background. The path is rebuilt only when the spacing or
// the canvas size changes; panning only translates it.
struct GridPathCache {
    double spacing = -1;
    QSizeF size { 0, 0 };
    QPainterPath path;
    // The path's dots one by one: Qt fills thousands of small ellipses one at a time
    // several times faster than one path that holds them all, with the same pixels.
    QList<QRectF> dots;

    // camera scale × 40, doubled or halved into 18 … 72 view points.
    [[nodiscard]] static double spacingFor(double cameraScale);
    [[nodiscard]] static double dotRadius(double spacing);
    // Rebuilds when needed; returns whether it did.
    bool update(double spacing, QSizeF canvasSize);
};
