/*
 * Works out where each tile stands during a title drag. Pointer samples in update() choose an
 * order from the press-time rectangles, layoutTargets() turns that order into slots, and tick()
 * eases the drawn rectangles towards them. The phase only moves forward: end() starts the settling
 * and tick() alone reaches ready, so frames must keep coming after the release.
 */
#include "canvas/input/CanvasArtboardReorderSession.h"

#include <algorithm>
#include <cmath>

namespace {

// Easing rate per second; a frame never advances it by more than maxStep.
constexpr double easingRate = 28;
constexpr double maxStep = 1.0 / 30;
constexpr double settleLimit = 0.4;
constexpr double settledDistance = 0.25;
constexpr double dropMarginX = 40;
constexpr double dropMarginY = 44;

} // namespace

CanvasArtboardReorderSession::CanvasArtboardReorderSession(QList<Item> items, QUuid draggedID, QPointF pointer)
    : m_items(std::move(items))
    , m_draggedID(draggedID)
    , m_pointer(pointer)
    , m_start(pointer)
{
    for (const Item &item : std::as_const(m_items)) {
        m_originalBaseIDs << item.baseID;
        m_orderedIDs << item.id;
        m_rects.insert(item.id, item.rect);
        m_targets.insert(item.id, item.rect);
    }
    if (const Item *dragged = item(m_draggedID))
        m_sourceRect = dragged->rect;
    // Measured once, between the first two tiles, whichever tile is dragged.
    if (m_items.size() >= 2) {
        // A first tile ending at x = 100 and a second starting at 120 give a gap of 20;
        // overlapping tiles give 0.
        const double gap = m_items[1].rect.left() - m_items[0].rect.right();
        m_gap = std::isfinite(gap) && gap > 0 ? gap : 0;
    }
}

const CanvasArtboardReorderSession::Item *CanvasArtboardReorderSession::item(const QUuid &id) const
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const Item &i) { return i.id == id; });
    return found == m_items.end() ? nullptr : &*found;
}

QList<QUuid> CanvasArtboardReorderSession::rowOrder() const
{
    QList<QUuid> ids;
    for (const Item &i : m_items)
        ids << i.id;
    return ids;
}

// Offsets the press rectangle afresh each time, so samples do not add up: 30 points of travel at
// lift 0.5 put the tile 30 to the right and 4 up.
void CanvasArtboardReorderSession::placeDraggedTile()
{
    // Only along the row: vertical pointer motion is ignored, the lift raises the tile.
    m_rects[m_draggedID] = m_sourceRect.translated(m_pointer.x() - m_start.x(), -liftHeight * m_lift);
}

void CanvasArtboardReorderSession::update(QPointF pointer)
{
    if (m_phase == Phase::settling || m_phase == Phase::ready)
        return;
    m_pointer = pointer;
    if (m_phase == Phase::pending) {
        if (std::hypot(pointer.x() - m_start.x(), pointer.y() - m_start.y()) < dragThreshold)
            return;
        m_phase = Phase::dragging;
    }
    placeDraggedTile();
    // The dragged tile's centre now: pressed at x = 220 on a tile with left 200 and width 100, a
    // pointer at 300 gives 330.
    const double centre = pointer.x() + m_sourceRect.left() - m_start.x() + 0.5 * m_sourceRect.width();
    QList<QUuid> order;
    qsizetype insertion = 0;
    // Compares with the rectangles at the press, not the gliding ones, so a neighbour's animation
    // cannot flip the order back.
    for (const Item &other : std::as_const(m_items)) {
        if (other.id == m_draggedID)
            continue;
        order << other.id;
        // A tile whose centre lies exactly on the dragged centre counts as after it.
        if (other.rect.center().x() < centre)
            ++insertion;
    }
    // The count works as an index into the list without the dragged tile because the items are in
    // row order.
    order.insert(insertion, m_draggedID);
    if (order != m_orderedIDs) {
        m_orderedIDs = order;
        layoutTargets();
    }
}

// Slots are packed from the row's leftmost edge, each tile keeping its own width and top. Widths
// 100 and 60 with a gap of 20 put the second tile at 120; swapped, it starts at 80.
void CanvasArtboardReorderSession::layoutTargets()
{
    double x = 0;
    if (!m_items.isEmpty()) {
        x = std::min_element(m_items.begin(), m_items.end(), [](const Item &a, const Item &b) {
            return a.rect.left() < b.rect.left();
        })->rect.left();
    }
    for (const QUuid &id : std::as_const(m_orderedIDs)) {
        const Item *i = item(id);
        if (!i)
            continue;
        m_targets[id] = QRectF(x, i->rect.top(), i->rect.width(), i->rect.height());
        x += i->rect.width() + m_gap;
    }
}

QRectF CanvasArtboardReorderSession::dropZone() const
{
    QRectF united;
    for (const Item &i : m_items)
        united = united.isNull() ? i.rect : united.united(i.rect);
    return united.adjusted(-dropMarginX, -dropMarginY, dropMarginX, dropMarginY);
}

void CanvasArtboardReorderSession::end(bool cancelled)
{
    if (m_phase == Phase::settling || m_phase == Phase::ready)
        return;
    // Judged by the last position update() stored, or the press position if there was none.
    if (!cancelled && !dropZone().contains(m_pointer))
        cancelled = true;
    m_cancelled = cancelled;
    // Restoring the row order makes the tiles glide home and orderChanged() return false.
    if (cancelled)
        m_orderedIDs = rowOrder();
    layoutTargets();
    m_phase = Phase::settling;
}

void CanvasArtboardReorderSession::tick(double now, bool reduceMotion)
{
    // The first tick has no predecessor and counts as one frame at 60 per second.
    const double previous = m_lastTick.value_or(now - 1.0 / 60);
    m_lastTick = now;
    if (m_phase == Phase::pending || m_phase == Phase::ready)
        return;
    const double dt = std::clamp(now - previous, 0.0, maxStep);
    // The share of the remaining distance to cover, about 0.37 for 1/60 s. Being exponential, two
    // such frames cover as much as one of 1/30 s. With reduced motion the share is 1, a jump.
    const double factor = reduceMotion ? 1 : 1 - std::exp(-easingRate * dt);
    const double liftTarget = !reduceMotion && m_phase == Phase::dragging ? 1 : 0;
    m_lift += (liftTarget - m_lift) * factor;

    double residual = 0;
    for (const Item &i : std::as_const(m_items)) {
        // While dragging, this tile follows the pointer without easing; once settling, it glides
        // from there to its slot like the others.
        if (m_phase == Phase::dragging && i.id == m_draggedID) {
            placeDraggedTile();
            continue;
        }
        const auto current = m_rects.constFind(i.id);
        const auto slot = m_targets.constFind(i.id);
        if (current == m_rects.cend() || slot == m_targets.cend())
            continue;
        const QRectF moved
            = current->translated((slot->left() - current->left()) * factor, (slot->top() - current->top()) * factor);
        m_rects[i.id] = moved;
        residual = std::max({ residual, std::abs(moved.left() - slot->left()), std::abs(moved.top() - slot->top()) });
    }
    if (m_phase != Phase::settling)
        return;
    m_settlingTime += dt;
    // Each frame adds at most maxStep to the settling time, so slow frames stretch the limit in
    // real time.
    if (m_settlingTime > settleLimit || reduceMotion || (residual < settledDistance && m_lift < 0.01)) {
        // Taking the slots exactly removes the remaining fraction of a point before the session
        // reports ready.
        m_rects = m_targets;
        m_lift = 0;
        m_phase = Phase::ready;
    }
}

std::optional<QRectF> CanvasArtboardReorderSession::rect(const QUuid &id) const
{
    const auto found = m_rects.constFind(id);
    return found == m_rects.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QImage> CanvasArtboardReorderSession::image(const QUuid &id) const
{
    const Item *i = item(id);
    return i ? i->image : std::nullopt;
}

// Reads the slot, not the moving rectangle, so the placeholder jumps between slots while the tile
// follows the pointer.
QRectF CanvasArtboardReorderSession::draggedItemRect() const
{
    return m_targets.value(m_draggedID, m_sourceRect);
}

bool CanvasArtboardReorderSession::orderChanged() const
{
    return m_orderedIDs != rowOrder();
}

QList<QUuid> CanvasArtboardReorderSession::finalBaseOrder() const
{
    QList<QUuid> order;
    for (const QUuid &id : m_orderedIDs) {
        if (const Item *i = item(id))
            order << i->baseID;
    }
    return order;
}
