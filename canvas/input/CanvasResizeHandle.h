#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <Qt>
#include <optional>

// The eight handles on an image or shape block's box, in this order. Each has a unit
// offset from the box centre in screen directions (y down); on a rotated box the offset
// turns with the block, clockwise for a positive angle.
enum class CanvasResizeHandle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };

// The eight frame-resize cursor positions, clockwise from the right; a handle's cursor is
// the sector its direction points into once the block's rotation is added.
enum class CanvasResizeCursor { right, bottomRight, bottom, bottomLeft, left, topLeft, top, topRight };

namespace CanvasResizeHandles {

// Every handle, topLeft first and left last.
[[nodiscard]] const QList<CanvasResizeHandle> &all();
// The corners only: image blocks and small shapes show these.
[[nodiscard]] const QList<CanvasResizeHandle> &corners();
// A shape's edge handles appear once the smaller side of its box is this long.
inline constexpr double edgeHandlesMinimumSide = 28;
// A press this close to a handle's centre grabs it.
inline constexpr double hitRadius = 7;

// (sx, sy), each −1, 0 or 1.
[[nodiscard]] QPointF unitOffset(CanvasResizeHandle handle);
// The handle's point on the box rotated by `rotationDeg` about its centre.
[[nodiscard]] QPointF position(CanvasResizeHandle handle, const QRectF &box, double rotationDeg);
// The handle direction plus the rotation, in 45° sectors (halves away from zero). A
// rotation that is not finite counts as none.
[[nodiscard]] CanvasResizeCursor cursor(CanvasResizeHandle handle, double rotationDeg);
// Qt has one shape per axis pair, so opposite sectors share it.
[[nodiscard]] Qt::CursorShape cursorShape(CanvasResizeCursor cursor);
// The handles a block shows: eight on a shape whose box is large enough, else four.
[[nodiscard]] const QList<CanvasResizeHandle> &shown(bool isShape, const QRectF &box);
// The shown handle nearest the point within the hit radius; the earlier one on a tie.
[[nodiscard]] std::optional<CanvasResizeHandle> hit(QPointF point, bool isShape, const QRectF &box, double rotationDeg);

} // namespace CanvasResizeHandles
