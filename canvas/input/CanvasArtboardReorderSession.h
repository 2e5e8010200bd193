#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QUuid>
#include <optional>

// One drag of an artboard title within its screenshot group: the dragged tile lifts, the
// others make room, and after the release (or Escape) the tiles settle before the new
// order is committed. Items are the artboards the canvas shows (variants on a language
// layer); the order is committed as their base artboards'. Main thread only.
class CanvasArtboardReorderSession
{
public:
    enum class Phase { pending, dragging, settling, ready };

    // A press has to move this far (horizontal plus vertical) before the tile lifts.
    static constexpr double liftThreshold = 3;

    // itemIDs and baseIDs run in parallel, in the group's starting order; originalBaseIDs is
    // the group's base order as the undo step checks it.
    CanvasArtboardReorderSession(
        QUuid draggedID, QList<QUuid> itemIDs, QList<QUuid> baseIDs, QList<QUuid> originalBaseIDs, QPointF pressPoint);

    [[nodiscard]] const QUuid &draggedID() const { return m_draggedID; }
    [[nodiscard]] const QList<QUuid> &originalBaseIDs() const { return m_originalBaseIDs; }
    [[nodiscard]] const QList<QUuid> &orderedIDs() const { return m_orderedIDs; }
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] bool cancelled() const { return m_cancelled; }
    [[nodiscard]] QPointF pressPoint() const { return m_pressPoint; }
    [[nodiscard]] bool completionScheduled() const { return m_completionScheduled; }
    void setCompletionScheduled() { m_completionScheduled = true; }

    [[nodiscard]] bool orderChanged() const { return m_orderedIDs != m_itemIDs; }
    [[nodiscard]] QList<QUuid> finalBaseOrder() const;
    [[nodiscard]] std::optional<QImage> image(const QUuid &id) const;
    void setImage(const QUuid &id, QImage image) { m_images.insert(id, std::move(image)); }

    // The pointer at x, against the centres of the group's slots in their starting order
    // (view points): the dragged item takes the slot whose centre is nearest.
    void dragTo(QPointF at, const QList<double> &slotCentres);
    // Release and Escape both settle; Escape puts the starting order back first.
    void release();
    void cancel();
    void finishSettling();

private:
    QUuid m_draggedID;
    QList<QUuid> m_itemIDs;
    QList<QUuid> m_baseIDs;
    QList<QUuid> m_originalBaseIDs;
    QList<QUuid> m_orderedIDs;
    QPointF m_pressPoint;
    QHash<QUuid, QImage> m_images;
    Phase m_phase = Phase::pending;
    bool m_cancelled = false;
    bool m_completionScheduled = false;
};
