#pragma once

class QScrollArea;
class ScrollPositionKeeper;

// Makes a scroll area an inspector column: it scrolls only up and down, its content is
// never wider than the column, the wheel scrolls it rather than the controls in it, and a
// refresh keeps its scroll position. The keeper is returned for a reset on a tab change.
ScrollPositionKeeper *makeInspectorScrollArea(QScrollArea *area);
