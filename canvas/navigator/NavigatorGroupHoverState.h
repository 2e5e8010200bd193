#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// Which section the pointer is over, from the rows' rectangles in one coordinate space:
// a band 4 pt taller than a section at both ends (closed at the top, open at the bottom),
// x ignored, the nearer section winning. Pointer and row updates are not announced;
// only a change of the hovered section is.
class NavigatorGroupHoverState
{
public:
    [[nodiscard]] const std::optional<QString> &hoveredGroupID() const { return m_hoveredGroupID; }
    [[nodiscard]] const std::optional<QPointF> &location() const { return m_location; }
    [[nodiscard]] const QHash<QString, QHash<QString, QRectF>> &rowFrames() const { return m_rowFrames; }

    void setLocation(std::optional<QPointF> location);
    // None forgets the row; a group without rows leaves the table.
    void updateRowFrame(const std::optional<QRectF> &frame, const QString &groupID, const QString &rowID);
    // Every row at once, as after a layout; groups without rows are left out.
    void setRowFrames(QHash<QString, QHash<QString, QRectF>> frames);
    void refreshHoveredGroup();
    [[nodiscard]] std::optional<QString> groupID(QPointF point) const;

    // A header's "+" shows over its group, under the pointer, with focus, and always while
    // assistive technology is active.
    [[nodiscard]] bool showsAddButton(
        const QString &sectionID, bool isHovering, bool isAddFocused, bool accessibilityActive) const
    {
        return m_hoveredGroupID == sectionID || isHovering || isAddFocused || accessibilityActive;
    }

    // Called after each change of the hovered group.
    std::function<void()> onHoveredGroupChanged;

    static constexpr double bandMargin = 4;

private:
    std::optional<QString> m_hoveredGroupID;
    std::optional<QPointF> m_location;
    QHash<QString, QHash<QString, QRectF>> m_rowFrames;
};
