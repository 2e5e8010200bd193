#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

// The dot grid of the canvas background. The dots are laid out again only when the
// spacing or the canvas size changes; panning only translates them.
struct GridPathCache {
    double spacing = -1;
    QSizeF size { 0, 0 };
    // The grid's dots one by one: Qt fills thousands of small ellipses one at a time
    // several times faster than one path that holds them all, with the same pixels.
    QList<QRectF> dots;

    // The dots as one path, made when asked for: the canvas draws them one by one.
    [[nodiscard]] QPainterPath path() const;

    // camera scale × 40, doubled or halved into 18 … 72 view points.
    [[nodiscard]] static double spacingFor(double cameraScale);
    [[nodiscard]] static double dotRadius(double spacing);
    // Rebuilds when needed; returns whether it did.
    bool update(double spacing, QSizeF canvasSize);
};
