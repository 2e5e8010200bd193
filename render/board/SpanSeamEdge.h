#pragma once

// The edge of a board through which a neighbour's overhanging device enters.
enum class SpanSeamEdge {
    leading, // the board's left edge
    trailing, // the board's right edge
};
