#pragma once

#include "model/core/VXHorizontalAlignment.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
struct VXShapeRecipe;
struct VXTextBlock;

// The numbers behind the canvas's block feedback: which boards show it, the outlines of
// text and image blocks, where a resized block's snapshot and size label go, and how a
// shape is drawn at canvas scale. View points throughout; no drawing here.
class CanvasBlockOverlayGeometry
{
public:
    CanvasBlockOverlayGeometry() = delete;

    struct Board {
        std::shared_ptr<VXArtboard> artboard;
        bool selected = false;
    };
    // The single selected artboard, then the hovered one when it is another shown artboard.
    [[nodiscard]] static std::vector<Board> outlineBoards(const std::vector<std::shared_ptr<VXArtboard>> &artboards,
        const std::optional<QUuid> &singleSelectedID, const std::optional<QUuid> &hoveredID,
        const QSet<QUuid> &visibleIDs);
    [[nodiscard]] static bool isOnCanvas(const QRectF &tile, QSizeF canvasSize);

    // A variant whose blocks of that kind follow its source cannot be edited on the canvas.
    [[nodiscard]] static bool isTextLinkedToSource(const VXArtboard &artboard);
    [[nodiscard]] static bool isImageLinkedToSource(const VXArtboard &artboard);

    // The text block whose laid-out frame holds the point: the highest `index`, and of equal
    // ones the later in the list, which is drawn last. Presses, menus and hover all ask this.
    [[nodiscard]] static const VXTextBlock *textBlockHit(const VXArtboard &artboard, const QRectF &tile, QPointF at);

    // Outlines and the active text box sit 2 points outside the block, corner radius 3.
    static constexpr double outlineOutset = 2;
    static constexpr double outlineCornerRadius = 3;
    [[nodiscard]] static QRectF outlineRect(const QRectF &block);
    // The hover underline of a text block: at least 12 points long, 2 below the frame,
    // aligned like the text; `textWidth` is the measured width of its laid-out text.
    [[nodiscard]] static QLineF textUnderline(const QRectF &frame, double textWidth, VXHorizontalAlignment alignment);

    // The artboard's width in pixels.
    [[nodiscard]] static double pixelWidth(const VXArtboard &artboard);
    // Where the tile-sized snapshot goes so that its block fills the live box; none without
    // a start width.
    [[nodiscard]] static std::optional<QRectF> snapshotRect(
        const QRectF &tile, const QRectF &startBox, const QRectF &box);
    struct ShapeStroke {
        double cornerRadius = 0;
        double strokeWidth = 0;
    };
    // A shape's corner radius and stroke width in view points for its box, never more than
    // half the smaller side.
    [[nodiscard]] static ShapeStroke shapeStroke(
        const VXShapeRecipe &recipe, const QRectF &box, double tileWidth, double pixelWidth);
    // "W × H" in artboard pixels, rounded half away from zero.
    [[nodiscard]] static QString sizeLabelText(QSizeF size, double pixelsPerPoint);
    // The lowest point of the box turned by the angle about its centre.
    [[nodiscard]] static double rotatedBottom(const QRectF &box, double rotationDeg);
    // The size label's capsule, centred under a box whose lowest point is `bottom`, `gap`
    // below it, for a text of that size.
    [[nodiscard]] static QRectF sizeLabelCapsule(const QRectF &box, double bottom, double gap, QSizeF textSize);
};
