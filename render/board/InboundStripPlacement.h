#pragma once

#include "render/board/SpanSeamEdge.h"

// Which columns of a neighbour's render are drawn along a board's edge, and how.
struct InboundStripPlacement {
    int cropX = 0;
    int cropWidth = 0;
    // The source column that lands on the seam, in source pixels.
    double seamSourceX = 0;
    SpanSeamEdge seamEdge = SpanSeamEdge::leading;
    double scaleX = 1;
    double scaleY = 1;
    // Columns next to the seam that are blended rather than drawn.
    int gapPx = 0;
    // The receiving board's content width.
    int receiverWidthPx = 0;
    friend bool operator==(const InboundStripPlacement &, const InboundStripPlacement &) = default;
};
