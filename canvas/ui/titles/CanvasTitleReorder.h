#pragma once

#include "canvas/ArtboardGroup.h"
#include "canvas/context/CanvasArtboardTitleTarget.h"
#include "platform/Cancellable.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <Qt>
#include <functional>
#include <memory>
#include <vector>

class ArtboardImageStore;
class CanvasArtboardReorderSession;
class CanvasBoardPainter;
class QPainter;
class Scheduler;
class UndoCoordinator;
class VXArtboard;
struct CanvasViewState;

// A title dragged along its row to reorder the artboards: the press that may lift its
// tile, the drag, the release or Escape, the frames that settle the tiles and the one
// undo step once they rest. The canvas view owns one and forwards its presses, frames
// and paint passes. Main thread only.
class CanvasTitleReorder
{
public:
    struct Host {
        std::function<QRectF(const VXArtboard &)> tileRect;
        std::function<ArtboardImageStore *()> imageStore;
        // Never null: the window's coordinator or the view model's own.
        std::function<UndoCoordinator *()> undoCoordinator;
        std::function<void(const QUuid &)> selectArtboard;
        // A drag dropped while the button is down: the rest of its press moves nothing.
        std::function<void()> ignoreRestOfPress;
        // The input rules hold the pointer for a lifted tile.
        std::function<void(bool)> setReordering;
        std::function<void()> syncChrome;
        std::function<void(Qt::CursorShape)> setCursor;
        std::function<void()> updateFrameTimer;
        std::function<void()> update;
        std::function<bool()> reduceMotion;
    };

    CanvasTitleReorder(CanvasViewState &state, std::shared_ptr<Scheduler> scheduler, Host host);
    ~CanvasTitleReorder();

    [[nodiscard]] const std::shared_ptr<CanvasArtboardReorderSession> &session() const { return m_session; }
    [[nodiscard]] bool isRunning() const { return bool(m_session); }
    // Dragging or settling: the tiles stand where the session puts them and the frames run.
    [[nodiscard]] bool isLive() const;
    // Past the press: the tile has lifted.
    [[nodiscard]] bool isLifted() const;

    // A press on a reorderable title of one of `groups`; a row still taking in a new
    // artboard has no stable slots and starts nothing.
    void begin(const std::vector<ArtboardGroup> &groups, const CanvasArtboardTitleTarget &title, QPointF at);
    void drag(QPointF at);
    // The button went up: a press that never moved selects the artboard, a drag settles.
    void release();
    // One frame; once the tiles rest, the order commits on the next turn.
    void tick();
    // The end of a drag once its tiles have settled.
    void finish(const std::shared_ptr<CanvasArtboardReorderSession> &session);
    // Drops a drag that has not been let go, at once, without the tiles gliding back.
    void cancel();
    // Escape and the Delete key: a dragging tile glides back, a press that has not
    // moved is dropped. False without a reorder.
    bool cancelInteraction();

    // Where each tile of the row is drawn once the tile has lifted.
    void placeTiles(CanvasBoardPainter &painter) const;
    // The drop placeholder and the lifted tile.
    void paint(QPainter &p, CanvasBoardPainter &painter, bool roundCorners, bool dark) const;

private:
    CanvasViewState &m_state;
    std::shared_ptr<Scheduler> m_scheduler;
    Host m_host;
    // The view state's, so the canvas geometry places the tiles as the drag does.
    std::shared_ptr<CanvasArtboardReorderSession> &m_session;
    Cancellable m_completion;
};
