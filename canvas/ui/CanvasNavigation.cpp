/*
 * Turns wheel, pinch and drag input into calls on the camera in the shared view state. A wheel
 * event either zooms about the pointer or pans, and its scroll phase decides when the rubber band
 * lets go. Pans and zooms stop running animations first, momentum excepted, so that old motion
 * does not compete with the new input. One pending task covers wheels that report no end of
 * scrolling.
 */
#include "canvas/ui/CanvasNavigation.h"

#include "canvas/view/CanvasViewState.h"
#include "platform/Scheduler.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr double wheelLinePoints = 12;
// Ctrl+wheel: each notch zooms by a tenth; a smooth wheel's pixels count as notches of 50.
constexpr double wheelZoomStep = 1.1;
constexpr double wheelPixelsPerNotch = 50;

} // namespace

CanvasNavigation::CanvasNavigation(CanvasViewState &state, std::shared_ptr<Scheduler> scheduler, Host host)
    : m_state(state)
    , m_scheduler(std::move(scheduler))
    , m_host(std::move(host))
{
}

void CanvasNavigation::halt()
{
    m_scrollEndTask.cancel();
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    camera.clearUnresistedPanOffset();
    camera.setAcceptsPanMomentum(true);
    camera.pan({ 0, 0 }, true);
}

void CanvasNavigation::scroll(QWheelEvent *event)
{
    if (m_host.isReordering() || m_host.isDraggingDevice())
        return;
    // Ctrl+wheel zooms about the pointer, as the image and vector editors of Linux do.
    if (event->modifiers() & Qt::ControlModifier) {
        zoomByWheel(*event);
        return;
    }
    // The scroll is still going on, so a release left pending by the previous event must not fire
    // in the middle of it.
    m_scrollEndTask.cancel();
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollBegin)
        halt();
    CanvasCamera &camera = m_state.camera;
    camera.updateContentBounds(m_host.contentBounds(), m_state.viewSize, false);
    const bool animated = !m_host.reduceMotion();
    double dx = 0;
    double dy = 0;
    // Pixel deltas win when present. Otherwise 120 angle units make one notch, so an angle delta
    // of 240 pans by 240 / 120 * 12 = 24.
    if (!event->pixelDelta().isNull()) {
        dx = event->pixelDelta().x();
        dy = event->pixelDelta().y();
    } else {
        // A wheel that counts in notches: one line per notch.
        dx = event->angleDelta().x() / 120.0 * wheelLinePoints;
        dy = event->angleDelta().y() / 120.0 * wheelLinePoints;
    }
    // Shift turns an upright wheel sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && dx == 0)
        std::swap(dx, dy);
    // An event without movement skips the pan but still reaches the phase handling below, so a
    // bare end of scroll releases the band.
    if (dx != 0 || dy != 0) {
        if (phase == Qt::ScrollMomentum) {
            camera.applyMomentum({ dx, dy }, animated);
        } else {
            camera.stopAnimations();
            camera.pan({ dx, dy }, animated);
        }
        m_host.notePan(dx, dy);
    }
    if (phase == Qt::ScrollEnd) {
        m_scrollEndTask.cancel();
        camera.releaseRubberBand(animated);
    } else if (phase == Qt::NoScrollPhase) {
        // Every event without a phase replaces this task, so the band lets go only after 60 ms
        // without another one.
        m_scrollEndTask = m_scheduler->schedule(std::chrono::milliseconds(60), [this] {
            m_state.camera.releaseRubberBand(!m_host.reduceMotion());
            m_host.updateFrameTimer();
        });
    }
    m_host.updateFrameTimer();
}

void CanvasNavigation::zoomByWheel(const QWheelEvent &event)
{
    // One notch of 120 gives a factor of 1.1 and two give 1.21. With no vertical angle delta, 25
    // pixels count as half a notch, about 1.049.
    const double notches
        = event.angleDelta().y() != 0 ? event.angleDelta().y() / 120.0 : event.pixelDelta().y() / wheelPixelsPerNotch;
    if (notches == 0)
        return;
    // scroll() hands over before its own cancel, so a release pending from an earlier scroll is
    // dropped here.
    m_scrollEndTask.cancel();
    m_host.cancelReorder();
    // The editors forward their wheel events, whose positions are their own.
    const QPointF anchor = m_host.mapFromGlobal(event.globalPosition());
    m_state.cursorPosition = anchor;
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    camera.clearUnresistedPanOffset();
    const double scale = std::clamp(
        camera.scale() * std::pow(wheelZoomStep, notches), CanvasCamera::minimumScale, CanvasCamera::maximumScale);
    camera.zoom(scale, anchor);
    m_host.placeEditors();
    m_host.updateFrameTimer();
    m_host.update();
}

void CanvasNavigation::magnify(double factor)
{
    if (m_host.isDraggingDevice())
        return;
    m_host.cancelReorder();
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    // The factor multiplies the current scale, so it is the change since the last call, not since
    // the pinch began.
    double s = factor * camera.scale();
    camera.clearUnresistedPanOffset();
    camera.setAcceptsPanMomentum(false);
    // The upper limit is hard, the lower one gives a little. A scale 0.007 under the minimum ends
    // up 0.01 under it, one 0.063 under ends up 0.018 under, and the overshoot never reaches 0.02.
    if (s > CanvasCamera::maximumScale)
        s = CanvasCamera::maximumScale;
    else if (s < CanvasCamera::minimumScale)
        s = CanvasCamera::minimumScale - 0.02 * (1 - 1 / ((CanvasCamera::minimumScale - s) / 0.007 + 1));
    camera.zoom(s, m_state.cursorPosition);
    camera.setContentBounds(m_host.contentBounds(), m_state.viewSize);
    m_host.placeEditors();
}

void CanvasNavigation::magnifyEnded()
{
    // Only a pinch that ended in the give below the minimum needs the camera to finish it.
    if (m_state.camera.scale() < CanvasCamera::minimumScale)
        m_state.camera.endMagnify(m_state.cursorPosition);
    m_host.updateFrameTimer();
}

void CanvasNavigation::pan(QSizeF by)
{
    if (m_host.isDraggingDevice())
        return;
    m_scrollEndTask.cancel();
    m_host.cancelReorder();
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    // The bounds are refreshed before the pan, so its limits match the content as it is now.
    camera.updateContentBounds(m_host.contentBounds(), m_state.viewSize, false);
    camera.pan(by, !m_host.reduceMotion());
    m_host.notePan(by.width(), by.height());
}

void CanvasNavigation::panEnded()
{
    // The band is released right here, so the delayed release has nothing left to do.
    m_scrollEndTask.cancel();
    m_state.camera.releaseRubberBand(!m_host.reduceMotion());
    m_host.updateFrameTimer();
}
