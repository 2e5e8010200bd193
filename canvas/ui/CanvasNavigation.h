#pragma once

#include "platform/Cancellable.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

class QWheelEvent;
class Scheduler;
struct CanvasViewState;

// Moving the camera by hand: wheels and touchpads scroll, Ctrl+wheel and pinches zoom,
// drags pan, and the rubber band at the content's edge lets go when they end. The
// canvas view owns one and forwards these events, its editors' among them. Main thread
// only.
class CanvasNavigation
{
public:
    struct Host {
        std::function<QRectF()> contentBounds;
        std::function<bool()> reduceMotion;
        // A title drag holds the camera still for wheels; a device drag for everything.
        std::function<bool()> isReordering;
        std::function<bool()> isDraggingDevice;
        std::function<void()> cancelReorder;
        std::function<QPointF(QPointF)> mapFromGlobal;
        // The open editors follow a zoom.
        std::function<void()> placeEditors;
        // Every pan counts towards the first-use hint.
        std::function<void(double dx, double dy)> notePan;
        std::function<void()> updateFrameTimer;
        std::function<void()> update;
    };

    CanvasNavigation(CanvasViewState &state, std::shared_ptr<Scheduler> scheduler, Host host);

    // Stops every camera motion, a scroll's pending release among them.
    void halt();
    void scroll(QWheelEvent *event);
    void magnify(double factor);
    void magnifyEnded();
    void pan(QSizeF by);
    void panEnded();
    // A scroll without phases lets go of the rubber band a moment after its last event;
    // a press or the window's deactivation takes that over.
    void cancelScrollEnd() { m_scrollEndTask.cancel(); }

private:
    void zoomByWheel(const QWheelEvent &event);

    CanvasViewState &m_state;
    std::shared_ptr<Scheduler> m_scheduler;
    Host m_host;
    Cancellable m_scrollEndTask;
};
