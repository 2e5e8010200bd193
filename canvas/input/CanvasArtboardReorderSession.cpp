#include "canvas/input/CanvasArtboardReorderSession.h"

#include <cmath>

CanvasArtboardReorderSession::CanvasArtboardReorderSession(
    QUuid draggedID, QList<QUuid> itemIDs, QList<QUuid> baseIDs, QList<QUuid> originalBaseIDs, QPointF pressPoint)
    : m_draggedID(draggedID)
    , m_itemIDs(std::move(itemIDs))
    , m_baseIDs(std::move(baseIDs))
    , m_originalBaseIDs(std::move(originalBaseIDs))
    , m_orderedIDs(m_itemIDs)
    , m_pressPoint(pressPoint)
{
}

QList<QUuid> CanvasArtboardReorderSession::finalBaseOrder() const
{
    QList<QUuid> order;
    for (const QUuid &id : m_orderedIDs) {
        const qsizetype at = m_itemIDs.indexOf(id);
        order << (at >= 0 && at < m_baseIDs.size() ? m_baseIDs[at] : id);
    }
    return order;
}

std::optional<QImage> CanvasArtboardReorderSession::image(const QUuid &id) const
{
    const auto found = m_images.constFind(id);
    if (found == m_images.cend())
        return std::nullopt;
    return found.value();
}

void CanvasArtboardReorderSession::dragTo(QPointF at, const QList<double> &slotCentres)
{
    if (m_phase == Phase::pending) {
        if (std::abs(at.x() - m_pressPoint.x()) + std::abs(at.y() - m_pressPoint.y()) < liftThreshold)
            return;
        m_phase = Phase::dragging;
    }
    if (m_phase != Phase::dragging || slotCentres.isEmpty())
        return;
    qsizetype nearest = 0;
    for (qsizetype i = 1; i < slotCentres.size(); ++i) {
        if (std::abs(slotCentres[i] - at.x()) < std::abs(slotCentres[nearest] - at.x()))
            nearest = i;
    }
    QList<QUuid> order = m_itemIDs;
    order.removeAll(m_draggedID);
    order.insert(std::min(nearest, order.size()), m_draggedID);
    m_orderedIDs = order;
}

void CanvasArtboardReorderSession::release()
{
    if (m_phase == Phase::pending || m_phase == Phase::dragging)
        m_phase = Phase::settling;
}

void CanvasArtboardReorderSession::cancel()
{
    m_cancelled = true;
    m_orderedIDs = m_itemIDs;
    release();
}

void CanvasArtboardReorderSession::finishSettling()
{
    if (m_phase == Phase::settling)
        m_phase = Phase::ready;
}
