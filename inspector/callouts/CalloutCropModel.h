#pragma once

#include "model/devices/VXCallout.h"

#include <QPointF>
#include <QRectF>
#include <QUrl>
#include <Qt>
#include <optional>

// The crop sheet's geometry without its widget. Three spaces: image-area points (the
// sheet's own, y down), normalised display space (fractions of the turned image as
// shown) and normalised source space (fractions of the unturned screen image, where a
// callout's sourceRect lives).
namespace CalloutCropModel {

// Where a new callout's selection starts, in source space.
inline constexpr QRectF newCalloutRegion { 0.325, 0.325, 0.35, 0.35 };

// One counter-clockwise quarter turn per step: (x, y, w, h) → (y, 1 − (x + w), h, w).
[[nodiscard]] QRectF sourceToDisplay(const QRectF &source, int quarterTurns);
// The inverse: (x, y, w, h) → (1 − (y + h), x, h, w) per step.
[[nodiscard]] QRectF displayToSource(const QRectF &display, int quarterTurns);
// The first selection, in image-area points: the callout's region, else the default one.
[[nodiscard]] QRectF seededSelection(
    const std::optional<VXCallout> &existing, int quarterTurns, const QRectF &imageDisplayRect);
// The selection as a source rectangle: origin kept on the image, size at most what is
// left of it and at least 0.01.
[[nodiscard]] QRectF sourceRegion(const QRectF &selection, const QRectF &imageDisplayRect, int quarterTurns);
// The callout a confirmation delivers: the crop is cut from the unturned screen image and
// written into the callouts folder; none when the crop or its file cannot be made.
[[nodiscard]] std::optional<VXCallout> confirm(const QUrl &screenImage, const QRectF &selection,
    const QRectF &imageDisplayRect, int quarterTurns, const std::optional<VXCallout> &existing);

// The selection's grab points, corners before edges.
enum class ResizeEdge { topLeft, topRight, bottomLeft, bottomRight, top, bottom, leading, trailing };
// How far from a corner or an edge a press still grabs it, in points.
inline constexpr double handleReach = 14;
inline constexpr double minimumSelection = 12;
// The handle under a point: corners first, then edge bands between them.
[[nodiscard]] std::optional<ResizeEdge> hitTest(QPointF point, const QRectF &selection);
// The anchor dragged by one handle to `point` (clamped to the image), kept 12 points
// wide and high against the fixed edges and cut to the image.
[[nodiscard]] QRectF resized(const QRectF &anchor, ResizeEdge edge, QPointF point, const QRectF &image);
// The pointer's shape over the image area: resize arrows on the handles, an open hand
// inside the selection, a crosshair elsewhere or without a selection.
[[nodiscard]] Qt::CursorShape cursorShape(QPointF point, const std::optional<QRectF> &selection);

} // namespace CalloutCropModel
