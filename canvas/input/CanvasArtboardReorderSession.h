#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <optional>

// One drag of an artboard title along its row: the dragged tile follows the pointer and
// lifts, the others glide to the slots of the new order, and after the release (or
// Escape) every tile settles before the canvas commits the order. Draws nothing and owns
// no timer: the canvas feeds it pointer events and frame ticks and draws each tile at
// rect(). Rectangles are canvas view points, y growing downwards; times are seconds of
// the canvas clock. Main thread only.
class CanvasArtboardReorderSession
{
public:
    enum class Phase { pending, dragging, settling, ready };

    struct Item {
        // The artboard the tile shows.
        QUuid id;
        // The base artboard it stands for: a language variant's parent, else itself.
        QUuid baseID;
        // The tile at the press.
        QRectF rect;
        // The tile's picture at the press, drawn while it is lifted.
        std::optional<QImage> image;
    };

    // A press has to travel this far before the tile lifts.
    static constexpr double dragThreshold = 5;
    // How high a fully lifted tile rises.
    static constexpr double liftHeight = 8;

    // items: non-empty, in row order, holding draggedID.
    CanvasArtboardReorderSession(QList<Item> items, QUuid draggedID, QPointF pointer);

    void update(QPointF pointer);
    // Mouse-up (false) or Escape (true); a drop far from the row counts as cancelled.
    void end(bool cancelled);
    void tick(double now, bool reduceMotion);

    [[nodiscard]] std::optional<QRectF> rect(const QUuid &id) const;
    [[nodiscard]] std::optional<QImage> image(const QUuid &id) const;
    // Where the dragged tile would land: the drop placeholder.
    [[nodiscard]] QRectF draggedItemRect() const;
    [[nodiscard]] bool orderChanged() const;
    // The order to commit, as base artboards.
    [[nodiscard]] QList<QUuid> finalBaseOrder() const;

    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] const QUuid &draggedID() const { return m_draggedID; }
    [[nodiscard]] const QList<QUuid> &originalBaseIDs() const { return m_originalBaseIDs; }
    [[nodiscard]] const QList<QUuid> &orderedIDs() const { return m_orderedIDs; }
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] double lift() const { return m_lift; }
    [[nodiscard]] bool cancelled() const { return m_cancelled; }
    [[nodiscard]] double gap() const { return m_gap; }
    [[nodiscard]] bool completionScheduled() const { return m_completionScheduled; }
    void setCompletionScheduled() { m_completionScheduled = true; }

private:
    void layoutTargets();
    void placeDraggedTile();
    [[nodiscard]] QRectF dropZone() const;
    [[nodiscard]] QList<QUuid> rowOrder() const;
    [[nodiscard]] const Item *item(const QUuid &id) const;

    QList<Item> m_items;
    QUuid m_draggedID;
    QList<QUuid> m_originalBaseIDs;
    QList<QUuid> m_orderedIDs;
    Phase m_phase = Phase::pending;
    double m_lift = 0;
    bool m_cancelled = false;
    bool m_completionScheduled = false;
    QPointF m_pointer;
    QPointF m_start;
    QRectF m_sourceRect;
    double m_gap = 0;
    QHash<QUuid, QRectF> m_rects;
    QHash<QUuid, QRectF> m_targets;
    std::optional<double> m_lastTick;
    double m_settlingTime = 0;
};
