#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <array>

// The flat shapes of one hero device, back to front, in upright drawing coordinates.
struct ArtboardHeroElement {
    enum class Shape {
        shell, // body: "Illust-Stage" fill, "Illust-Stroke" 1.5-pt inner outline
        screen, // "Illust-Fill"; outlined for a custom size; crease and diagonal over it
        capsule,
        roundedRect,
        rect,
        circle,
    };
    enum class Color { stage, fill, stroke };

    Shape shape = Shape::rect;
    Color color = Color::stroke;
    QRectF box;
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<double, 4> radii { 0, 0, 0, 0 };
    double opacity = 1;
    bool outlined = false; // the custom screen's outline
    double creaseOpacity = 0; // the foldable's crease over its screen
    friend bool operator==(const ArtboardHeroElement &, const ArtboardHeroElement &) = default;
};

namespace ArtboardHeroDrawing {

// The device's elements for body B, screen S, shorter screen side m and frame F.
[[nodiscard]] QList<ArtboardHeroElement> elements(
    ArtboardHeroDevice device, const QRectF &body, const QRectF &screen, double m, const QSizeF &frame);
// A rectangle with four corner radii (top-left, top-right, bottom-right, bottom-left).
[[nodiscard]] QPainterPath roundedPath(const QRectF &box, const std::array<double, 4> &radii);
// From near the bottom-left to near the top-right corner.
[[nodiscard]] QPainterPath diagonal(const QRectF &rect);
// The line along the axis with end ticks inset half a point.
[[nodiscard]] QPainterPath dimensionLine(const QRectF &rect, Qt::Orientation axis);

} // namespace ArtboardHeroDrawing
