/*
 * Pure arithmetic for the studio's columns, panes and insets, which keeps no state and works only
 * from its arguments.
 */
#include "app/studio/StudioColumnLayout.h"

#include <algorithm>
#include <cmath>

namespace StudioColumnLayout {

Widths columnWidths(
    int windowWidth, bool navigatorVisible, bool inspectorVisible, int navigatorWidth, int inspectorWidth)
{
    Widths widths;
    if (navigatorVisible)
        widths.navigator = std::clamp(navigatorWidth, navigatorMinimumWidth, navigatorMaximumWidth);
    if (inspectorVisible)
        widths.inspector = std::clamp(inspectorWidth, inspectorMinimumWidth, inspectorMaximumWidth);
    // With both side columns at 400, a window of 1200 leaves 400; one of 700 leaves 0, and the
    // columns together exceed it.
    widths.canvas = std::max(0, windowWidth - widths.navigator - widths.inspector);
    return widths;
}

int localizationsPaneIdealHeight(int columnHeight)
{
    // A height of 800 gives 192; 500 would give 120 and is lifted to 144.
    return std::max(int(std::lround(0.24 * columnHeight)), 144);
}

std::optional<double> adoptedInspectorWidth(bool inspectorVisible, double reported, double current)
{
    if (!inspectorVisible || reported < 399 || reported > 461 || std::abs(reported - current) <= 0.5)
        return std::nullopt;
    // Reports up to one point outside the range are accepted, then clamped: 399.4 becomes 400.
    return std::min(std::max(reported, double(inspectorMinimumWidth)), double(inspectorMaximumWidth));
}

QMargins workspaceSurfaceInsets(bool framed, bool navigatorVisible, bool inspectorVisible)
{
    if (!framed)
        return {};
    return { navigatorVisible ? 0 : workspaceInset, workspaceInset, inspectorVisible ? 0 : workspaceInset, 0 };
}

} // namespace StudioColumnLayout
