/*
 * Computes target viewports from plain numbers in static helpers, then has two commands apply them
 * to the camera. Both commands stop a running animation before they move the camera, so an old
 * flight can't overwrite the result. Zoom steps take effect at once, while fitting goes through a
 * flight.
 */
#include "canvas/view/CanvasCameraCommands.h"

#include <algorithm>
#include <cmath>

// Only the sign of step counts, and zero steps out. From 0.47, in gives 0.5 and out gives 0.4.
double CanvasCameraCommands::zoomStepTarget(double scale, int step)
{
    double percent = scale * 100;
    // 1.1 × 100 is 110.00000000000001: a multiple of ten up to rounding counts as one.
    const double nearest = std::round(percent / 10) * 10;
    if (std::abs(percent - nearest) < 1e-6)
        percent = nearest;
    // Without the snapping above, stepping out from 1.1 would round up to 12 tens, subtract one
    // and land on 1.1 again.
    const double target
        = step > 0 ? (std::floor(percent / 10) + 1) * 10 / 100 : (std::ceil(percent / 10) - 1) * 10 / 100;
    return std::clamp(target, CanvasCamera::minimumScale, CanvasCamera::maximumScale);
}

QString CanvasCameraCommands::zoomPercentText(double scale)
{
    return QString::number(static_cast<long long>(std::round(scale * 100))) + QLatin1Char('%');
}

std::optional<CanvasCamera::Viewport> CanvasCameraCommands::fitViewport(const QRectF &rect, QSizeF viewSize)
{
    if (viewSize.width() <= 2 || viewSize.height() <= 2 || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    // The smaller ratio fits both axes: a 1000 × 400 rectangle in an 800 × 600 view gives
    // min(0.68, 1.275) = 0.68. At the minimum scale a very large rectangle can still overflow the
    // view.
    const double s = std::clamp(
        std::min(fitFraction * viewSize.width() / rect.width(), fitFraction * viewSize.height() / rect.height()),
        CanvasCamera::minimumScale, CanvasCamera::maximumScale);
    const QPointF offset(
        viewSize.width() * 0.5 - rect.center().x() * s, viewSize.height() * 0.5 - rect.center().y() * s);
    return CanvasCamera::Viewport { s, offset };
}

CanvasCamera::Viewport CanvasCameraCommands::defaultGroupViewport(
    const std::vector<QRectF> &worldRects, QSizeF viewSize)
{
    if (worldRects.empty())
        return {};
    QRectF united = worldRects.front();
    for (const auto &r : worldRects)
        united = united.united(r);
    // Each offset is the wanted view position minus the world position at half scale: width 1000
    // and left 200 give 150 - 100 = 50.
    return { 0.5,
        QPointF(viewSize.width() * 0.15 - united.left() * 0.5,
            viewSize.height() * 0.5 - (united.top() + united.bottom()) / 2 * 0.5) };
}

void CanvasCameraCommands::zoomBy(int step, QSizeF viewSize, const QRectF &contentBounds)
{
    m_camera.stopAnimations();
    const double target = zoomStepTarget(m_camera.scale(), step);
    const QPointF anchor(viewSize.width() * 0.5, viewSize.height() * 0.5);
    m_camera.clearUnresistedPanOffset();
    m_camera.setAcceptsPanMomentum(false);
    m_camera.zoom(target, anchor);
    m_camera.setContentBounds(contentBounds, viewSize);
}

void CanvasCameraCommands::flyToFit(const QRectF &rect, QSizeF viewSize, bool reduceMotion)
{
    const auto fit = fitViewport(rect, viewSize);
    if (!fit)
        return;
    const QPointF d = fit->offset - m_camera.offset();
    if (std::abs(fit->scale - m_camera.scale()) <= 0.001 && std::hypot(d.x(), d.y()) <= 1)
        return;
    m_camera.stopAnimations();
    m_camera.fly(fit->scale, fit->offset, reduceMotion ? 0 : fitDuration);
}
