/*
 * Turns zoom, fit, reset and focus commands into camera changes and drives the resulting motion
 * with a frame timer. Each command ends in updateFrameTimer() once it has work to do, which starts
 * the timer if something moves; each tick advances the camera, the text editor and the title
 * reorder, then decides again whether to continue. The timer thus stops by itself when all is at
 * rest, and code that starts a motion elsewhere must call updateFrameTimer() too.
 */
#include "canvas/ui/CanvasCameraControl.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/ui/CanvasArtboardFocus.h"
#include "canvas/ui/editing/CanvasInlineTextEditing.h"
#include "canvas/ui/titles/CanvasTitleReorder.h"
#include "canvas/view/CanvasCameraCommands.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "ui/UiServices.h"

#include <QWidget>

namespace {

constexpr int frameIntervalMs = 16;

} // namespace

CanvasCameraControl::CanvasCameraControl(CanvasViewState &state, CanvasTitleReorder &titleReorder,
    CanvasInlineTextEditing &textEditing, QWidget &view, Host host)
    : m_state(state)
    , m_titleReorder(titleReorder)
    , m_textEditing(textEditing)
    , m_view(view)
    , m_host(std::move(host))
{
    m_frameTimer.setInterval(frameIntervalMs);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    // The view is the connection's context, so no tick arrives after the view is destroyed.
    QObject::connect(&m_frameTimer, &QTimer::timeout, &m_view, [this] { frameTick(); });
}

void CanvasCameraControl::zoom(int step)
{
    m_titleReorder.cancel();
    CanvasCameraCommands(m_state.camera).zoomBy(step, m_state.viewSize, m_host.contentWorldBounds());
    updateFrameTimer();
}

void CanvasCameraControl::zoomToFit()
{
    m_titleReorder.cancel();
    // Without groups there is nothing to fit, and a view of at most 2 in either direction gives no
    // usable scale.
    if (m_host.artboardGroups().empty() || !CanvasArtboardFocus::isUsable(m_state.viewSize))
        return;
    const auto shown = m_host.shownArtboards();
    flyToFit(ArtboardGroups(shown, m_state.groupCache, m_state.boundsCache).fitRect());
}

void CanvasCameraControl::flyToFit(const QRectF &worldRect)
{
    CanvasCameraCommands(m_state.camera).flyToFit(worldRect, m_state.viewSize, UiServices::isMotionReduced());
    updateFrameTimer();
}

void CanvasCameraControl::resetToDefaultViewport()
{
    m_titleReorder.cancel();
    // Animations stop first, or a running flight would overwrite the scale and offset set below on
    // its next tick.
    m_state.camera.stopAnimations();
    const auto viewport = defaultGroupViewport();
    m_state.camera.setScale(viewport.scale);
    m_state.camera.setOffset(viewport.offset);
    // The bounds follow the new scale and offset, so the camera takes them in with the viewport
    // already in place.
    m_state.camera.setContentBounds(m_host.contentWorldBounds(), m_state.viewSize);
    updateFrameTimer();
}

CanvasCamera::Viewport CanvasCameraControl::defaultGroupViewport() const
{
    std::vector<QRectF> rects;
    for (const auto &artboard : m_host.shownArtboards())
        rects.push_back(CanvasGeometry::worldRect(*artboard));
    return CanvasCameraCommands::defaultGroupViewport(rects, m_state.viewSize);
}

void CanvasCameraControl::focusLastVisibleArtboard()
{
    const auto shown = m_host.shownArtboards();
    if (shown.empty())
        return;
    const QRectF r = CanvasGeometry::worldRect(*shown.back());
    const double s = m_state.camera.scale();
    // Keeps the scale and centres the artboard: width 1000, centre 500 and scale 0.5 give an
    // offset of 500 - 250 = 250.
    m_state.camera.fly(s,
        QPointF(
            m_state.viewSize.width() * 0.5 - r.center().x() * s, m_state.viewSize.height() * 0.5 - r.center().y() * s),
        0.25);
    updateFrameTimer();
}

// One frame. The old scale and offset are saved before the tick so that a change can be detected
// afterwards.
void CanvasCameraControl::frameTick()
{
    CanvasCamera &camera = m_state.camera;
    const double scale = camera.scale();
    const QPointF offset = camera.offset();
    // A moving camera moves every board, as do a reorder's gliding tiles.
    const bool whole = isCameraMoving() || m_titleReorder.isLive();
    camera.updateContentBounds(m_host.contentWorldBounds(), m_state.viewSize, false);
    // The editor is placed after this step so that it follows the camera's new position and not
    // the last frame's.
    camera.tick(camera.now());
    m_textEditing.place();
    m_titleReorder.tick();
    // The flag was taken before the tick, so the frame in which a motion ends is still painted. A
    // running entrance with a still camera uses the host's own update instead of a full repaint.
    if (whole || camera.scale() != scale || camera.offset() != offset)
        m_view.update();
    else if (m_state.entrance.needsFrames())
        m_host.entranceFrame();
    updateFrameTimer();
}

bool CanvasCameraControl::isCameraMoving() const
{
    const CanvasCamera &camera = m_state.camera;
    // Read through the tracked getters, so that a new flight wakes the timer.
    return camera.flight() || camera.panSpringX() || camera.panSpringY();
}

void CanvasCameraControl::updateFrameTimer()
{
    // An entrance whose cards all wait, still, for their first bake needs no frames.
    const bool entering = m_state.isEntranceActive && m_state.entrance.needsFrames();
    if (isCameraMoving() || entering || m_titleReorder.isLive()) {
        // Starting an active timer would restart its interval, and frequent calls could then keep
        // postponing the next frame.
        if (!m_frameTimer.isActive())
            m_frameTimer.start();
    } else if (m_frameTimer.isActive()) {
        m_frameTimer.stop();
    }
}
