#pragma once

#include <QMargins>
#include <optional>

// The widths of the studio window's three columns and the rules around them: the
// navigator and the inspector keep their own ranges, the canvas takes what is left.
namespace StudioColumnLayout {

inline constexpr int navigatorMinimumWidth = 280;
inline constexpr int navigatorIdealWidth = 280;
inline constexpr int navigatorMaximumWidth = 400;
inline constexpr int inspectorMinimumWidth = 400;
inline constexpr int inspectorDefaultWidth = 400;
inline constexpr int inspectorMaximumWidth = 460;
inline constexpr int localizationsPaneMinimumHeight = 140;
inline constexpr int navigatorPaneMinimumHeight = 180;
// The framed workspace card keeps this much chrome towards a hidden column and the top.
inline constexpr int workspaceInset = 8;
// Inspector width reports settle for this long before the width is adopted.
inline constexpr double inspectorWidthSettleSeconds = 0.3;

struct Widths {
    int navigator = 0;
    int canvas = 0;
    int inspector = 0;
    friend bool operator==(const Widths &, const Widths &) = default;
};

// A hidden column takes no width; showing one shrinks the canvas rather than covering it.
[[nodiscard]] Widths columnWidths(
    int windowWidth, bool navigatorVisible, bool inspectorVisible, int navigatorWidth, int inspectorWidth);

// The top pane's ideal height in a sidebar of the given height: a quarter-ish, at least 144.
[[nodiscard]] int localizationsPaneIdealHeight(int columnHeight);

// The width to adopt for a reported inspector width, or none when the report is to be
// ignored (and a pending adoption cancelled): hidden, outside 399…461, or within half a
// point of the current width.
[[nodiscard]] std::optional<double> adoptedInspectorWidth(bool inspectorVisible, double reported, double current);

// The framed card's insets: 8 at the top, and 8 towards each hidden side column.
[[nodiscard]] QMargins workspaceSurfaceInsets(bool framed, bool navigatorVisible, bool inspectorVisible);

} // namespace StudioColumnLayout
