/*
 * Turns a press on an artboard title into a reorder of the row that holds it. One session carries
 * the whole gesture: begin() fills it with the row's tiles, drag() feeds it pointer positions,
 * release() ends it, and tick() advances it until its phase is ready. The commit then runs from a
 * zero-delay scheduler callback that calls finish(). The session pointer is a reference into the
 * view state, so setting or resetting it here is seen by whatever else reads that state.
 */
#include "canvas/ui/titles/CanvasTitleReorder.h"

#include "canvas/input/ArtboardReorderCompletion.h"
#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/ui/boards/CanvasBoardPainter.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "render/board/ArtboardImageStore.h"

#include <QPainter>
#include <algorithm>

using Phase = CanvasArtboardReorderSession::Phase;

// m_session binds to state.reorderSession and the state itself is kept by reference, so the state
// must outlive this object.
CanvasTitleReorder::CanvasTitleReorder(CanvasViewState &state, std::shared_ptr<Scheduler> scheduler, Host host)
    : m_state(state)
    , m_scheduler(std::move(scheduler))
    , m_host(std::move(host))
    , m_session(state.reorderSession)
{
}

CanvasTitleReorder::~CanvasTitleReorder() = default;

bool CanvasTitleReorder::isLive() const
{
    // False in the ready phase, although isLifted() is still true then: the tiles have come to
    // rest but the new order is not yet committed.
    return m_session && (m_session->phase() == Phase::dragging || m_session->phase() == Phase::settling);
}

bool CanvasTitleReorder::isLifted() const
{
    return m_session && m_session->phase() != Phase::pending;
}

void CanvasTitleReorder::begin(
    const std::vector<ArtboardGroup> &groups, const CanvasArtboardTitleTarget &title, QPointF at)
{
    for (const auto &group : groups) {
        const bool holds = std::any_of(group.artboards.begin(), group.artboards.end(),
            [&](const auto &artboard) { return artboard->id() == title.id; });
        if (!holds)
            continue;
        // A row still taking in a new artboard has no stable slots to drag between.
        if (group.artboards.size() < 2
            || std::any_of(group.artboards.begin(), group.artboards.end(),
                [&](const auto &artboard) { return m_state.entrance.contains(artboard->id()); }))
            return;
        // The tile rects below are captured once, so the camera is brought to rest before they are
        // measured.
        m_state.camera.stopAnimations();
        QList<CanvasArtboardReorderSession::Item> items;
        auto *store = m_host.imageStore();
        for (const auto &artboard : group.artboards) {
            std::optional<QImage> image;
            if (store && !store->image(artboard->id()).isNull())
                image = store->image(artboard->id());
            items.push_back({ artboard->id(), artboard->parentID().value_or(artboard->id()), m_host.tileRect(*artboard),
                std::move(image) });
        }
        // A commit still scheduled for an earlier session is called off before that session is
        // replaced.
        m_completion.cancel();
        m_session = std::make_shared<CanvasArtboardReorderSession>(std::move(items), title.id, at);
        m_host.syncChrome();
        return;
    }
}

void CanvasTitleReorder::drag(QPointF at)
{
    m_session->update(at);
    m_host.setReordering(m_session->phase() != Phase::pending);
    m_host.updateFrameTimer();
    m_host.update();
}

void CanvasTitleReorder::release()
{
    if (!m_session)
        return;
    if (m_session->phase() == Phase::pending) {
        // A click on the title without a drag.
        const QUuid id = m_session->draggedID();
        // The id was copied out first because the session goes away here, and the session goes
        // before selectArtboard so that the host's callback finds no reorder running.
        m_session.reset();
        m_host.selectArtboard(id);
        m_host.syncChrome();
        return;
    }
    m_session->end(false);
    m_host.setCursor(Qt::ArrowCursor);
    tick();
}

void CanvasTitleReorder::tick()
{
    if (!m_session)
        return;
    m_session->tick(m_state.camera.now(), m_host.reduceMotion());
    // The flag keeps later ticks from scheduling a second commit while the first one waits.
    if (m_session->phase() == Phase::ready && !m_session->completionScheduled()) {
        m_session->setCompletionScheduled();
        // Never inside the frame or the event that settled the drag.
        m_completion
            = m_scheduler->schedule(std::chrono::milliseconds(0), [this, session = m_session] { finish(session); });
    }
    m_host.updateFrameTimer();
    m_host.update();
}

void CanvasTitleReorder::finish(const std::shared_ptr<CanvasArtboardReorderSession> &session)
{
    if (!ArtboardReorderCompletion::finish(m_session, session, *m_host.undoCoordinator(), m_host.selectArtboard))
        return;
    m_host.setReordering(false);
    m_host.setCursor(Qt::ArrowCursor);
    m_host.syncChrome();
    m_host.update();
}

void CanvasTitleReorder::cancel()
{
    // A released drag is settling into its new order, committed once the tiles rest:
    // dropping it would lose the order the user chose.
    if (!m_session || (m_session->phase() != Phase::pending && m_session->phase() != Phase::dragging))
        return;
    // Both phases let through here come before release(), so the button is still down.
    m_host.ignoreRestOfPress();
    m_session.reset();
    m_host.setReordering(false);
    m_host.syncChrome();
    m_host.setCursor(Qt::ArrowCursor);
    m_host.update();
}

bool CanvasTitleReorder::cancelInteraction()
{
    if (!m_session)
        return false;
    // The rest of a press that is still down is ignored.
    m_host.ignoreRestOfPress();
    // A dragging tile glides back; a press that has not moved yet is dropped.
    if (m_session->phase() == Phase::dragging) {
        m_session->end(true);
        tick();
    } else {
        m_session.reset();
        m_host.setReordering(false);
        m_host.syncChrome();
    }
    m_host.setCursor(Qt::ArrowCursor);
    return true;
}

// The callback holds its own share of the session, so it stays valid if m_session is reset.
// Without a lifted tile an earlier placement is cleared.
void CanvasTitleReorder::placeTiles(CanvasBoardPainter &painter) const
{
    // Until the order commits, or a settled row would show its old order for a frame.
    if (isLifted())
        painter.setTilePlacement(
            [session = m_session](const QUuid &id) { return session->rect(id); }, m_session->draggedID());
    else
        painter.setTilePlacement({}, std::nullopt);
}

void CanvasTitleReorder::paint(QPainter &p, CanvasBoardPainter &painter, bool roundCorners, bool dark) const
{
    if (!isLifted())
        return;
    const QUuid &dragged = m_session->draggedID();
    const auto rect = m_session->rect(dragged);
    if (!rect)
        return;
    const double radius = CanvasBoardPainter::tileCornerRadius(*rect, roundCorners);
    // The slot goes down first so that the lifted tile lies over it; both use the radius worked
    // out from the tile's current rect.
    CanvasBoardPainter::drawReorderSlot(p, m_session->draggedItemRect(), radius, dark);
    painter.drawLiftedTile(
        p, *rect, m_session->image(dragged), radius, m_session->lift(), p.device()->devicePixelRatioF());
}
