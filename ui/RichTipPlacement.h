#pragma once

#include <QRect>
#include <QSize>

// Where a tip's bubble goes, in screen coordinates with y growing downward: above the
// control with a 7-pixel gap, below it when there is no room above, centred on the
// control (or on the pointer over a wide control), kept 4 pixels inside the area.
struct RichTipPlacement {
    static constexpr int gap = 7;
    static constexpr int margin = 4;
    static constexpr int maxWidth = 340;
    static constexpr int wideAnchor = 120;
    static constexpr int fallbackGrowth = 400;

    // The largest size the bubble may take in `area`.
    [[nodiscard]] static QSize sizeLimit(const QRect &area);
    // The bubble's frame for an anchor rectangle, the usable area of its screen, the
    // bubble's size and the pointer's horizontal position.
    [[nodiscard]] static QRect frame(const QRect &anchor, const QRect &area, QSize size, int pointerX);
};
