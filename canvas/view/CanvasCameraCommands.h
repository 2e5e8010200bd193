#pragma once

#include "canvas/view/CanvasCamera.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

// The camera commands of the canvas: zoom steps about the view centre, fitting a world
// rectangle, and the viewport a screenshot group shows on its first visit.
class CanvasCameraCommands
{
public:
    static constexpr double fitFraction = 0.85;
    static constexpr double fitDuration = 0.35;

    explicit CanvasCameraCommands(CanvasCamera &camera)
        : m_camera(camera)
    {
    }

    // The next 10 % step in (step > 0) or out, held to the camera's limits.
    [[nodiscard]] static double zoomStepTarget(double scale, int step);
    // The indicator's text: the zoom in per cent, halves away from zero ("13%").
    [[nodiscard]] static QString zoomPercentText(double scale);
    // The viewport that shows rect at 85 % of the view on its tighter axis; none when
    // the view is not laid out or the rectangle has no area.
    [[nodiscard]] static std::optional<CanvasCamera::Viewport> fitViewport(const QRectF &rect, QSizeF viewSize);
    // At half scale, the content's left edge at 15 % of the view, centred vertically.
    [[nodiscard]] static CanvasCamera::Viewport defaultGroupViewport(
        const std::vector<QRectF> &worldRects, QSizeF viewSize);

    // Zooms at once, then clamps into the content.
    void zoomBy(int step, QSizeF viewSize, const QRectF &contentBounds);
    // Flies unless the camera already shows the fit (within 0.001 and 1 point).
    void flyToFit(const QRectF &rect, QSizeF viewSize, bool reduceMotion);

private:
    CanvasCamera &m_camera;
};
