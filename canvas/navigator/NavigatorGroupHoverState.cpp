/*
 * Works out which group the pointer is over from the vertical extent of each group's rows. Pointer
 * and row updates each store their input and end in refreshHoveredGroup(), which asks groupID()
 * again, so they may arrive in any order.
 */
#include "canvas/navigator/NavigatorGroupHoverState.h"

#include <algorithm>

void NavigatorGroupHoverState::setLocation(std::optional<QPointF> location)
{
    m_location = location;
    refreshHoveredGroup();
}

void NavigatorGroupHoverState::updateRowFrame(
    const std::optional<QRectF> &frame, const QString &groupID, const QString &rowID)
{
    auto group = m_rowFrames.find(groupID);
    if (group == m_rowFrames.end()) {
        // Forgetting a row of an unknown group must not create an empty entry for it.
        if (!frame) {
            refreshHoveredGroup();
            return;
        }
        group = m_rowFrames.insert(groupID, {});
    }
    if (frame)
        group->insert(rowID, *frame);
    else
        group->remove(rowID);
    if (group->isEmpty())
        m_rowFrames.erase(group);
    refreshHoveredGroup();
}

void NavigatorGroupHoverState::setRowFrames(QHash<QString, QHash<QString, QRectF>> frames)
{
    // Keeps the rule updateRowFrame() keeps: no group stays in the table without rows.
    frames.removeIf([](const auto &group) { return group.value().isEmpty(); });
    m_rowFrames = std::move(frames);
    refreshHoveredGroup();
}

void NavigatorGroupHoverState::refreshHoveredGroup()
{
    const std::optional<QString> next = m_location ? groupID(*m_location) : std::nullopt;
    if (next == m_hoveredGroupID)
        return;
    // Stored before the callback runs, so a callback that reads hoveredGroupID() gets the new
    // group.
    m_hoveredGroupID = next;
    if (onHoveredGroupChanged)
        onHoveredGroupChanged();
}

std::optional<QString> NavigatorGroupHoverState::groupID(QPointF point) const
{
    std::optional<QString> best;
    double bestDistance = 0;
    for (auto group = m_rowFrames.constBegin(); group != m_rowFrames.constEnd(); ++group) {
        double minY = 0;
        double maxY = 0;
        bool first = true;
        for (const QRectF &row : group.value()) {
            minY = first ? row.top() : std::min(minY, row.top());
            maxY = first ? row.bottom() : std::max(maxY, row.bottom());
            first = false;
        }
        if (first || point.y() < minY - bandMargin || point.y() >= maxY + bandMargin)
            continue;
        // The distance is 0 within the rows' extent. With groups spanning 0 to 20 and 24 to 40, y
        // = 23 lies in both bands, at distances 3 and 1, and the second group wins.
        const double distance = std::max({ 0.0, minY - point.y(), point.y() - maxY });
        if (!best || distance < bestDistance) {
            best = group.key();
            bestDistance = distance;
        }
    }
    return best;
}
