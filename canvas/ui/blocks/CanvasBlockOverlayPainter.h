#pragma once

#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/input/CanvasBlockResizeSession.h"
#include "canvas/input/CanvasResizableBlock.h"
#include "model/core/VXShapeKind.h"

#include <QColor>
#include <QSizeF>
#include <functional>
#include <optional>

class CanvasGeometry;
class QPainter;
struct VXShapeRecipe;
struct VXTextBlock;

// What the block passes draw from in one frame.
struct CanvasBlockOverlayScene {
    const CanvasGeometry &geometry;
    const std::vector<std::shared_ptr<VXArtboard>> &artboards;
    std::vector<CanvasBlockOverlayGeometry::Board> boards;
    std::optional<QUuid> activeTextBlockID;
    std::optional<QUuid> activeImageBlockID;
    std::optional<QUuid> hoveredTextBlockID;
    std::optional<QUuid> hoveredImageBlockID;
    // The block open in the inline editor, which shows it instead.
    std::optional<QUuid> editedTextBlockID;
    const std::optional<CanvasBlockResizeSession> &resize;
    std::optional<CanvasResizableBlock> resizable;
    std::function<double(const VXImageBlock &)> aspectOf;
    // The image block being dragged, drawn by its drag preview instead.
    std::optional<QUuid> draggedImageBlockID;
    bool dark = false;
};

// The canvas's feedback on text, image and shape blocks, drawn over the tiles: outlines of
// the active and hovered blocks, the block being resized with its handles and size label,
// and the ghost that bridges a commit. Every pass restores the painter it was given.
class CanvasBlockOverlayPainter
{
public:
    CanvasBlockOverlayPainter() = delete;

    static inline const QColor accent { 0, 122, 255 };
    static constexpr double handleSize = 9;

    static void drawTextBlockOutlines(QPainter &p, QSizeF size, const CanvasBlockOverlayScene &scene);
    static void drawImageBlockOutlines(QPainter &p, QSizeF size, const CanvasBlockOverlayScene &scene);
    static void drawResizePreview(QPainter &p, const CanvasBlockOverlayScene &scene);
    static void drawResizeHandles(QPainter &p, const CanvasBlockOverlayScene &scene);
    static void drawTextGhost(QPainter &p, const CanvasTextGhost &ghost);
    // The dashed side-padding rails of the active text block, with their grab handles.
    static void drawPaddingRails(
        QPainter &p, const VXTextBlock &block, const QRectF &tile, const QRectF &textFrame, bool dark);
    // A shape being dragged out with a shape tool, with its size label 6 points below it.
    static void drawShapeDrawPreview(
        QPainter &p, const QRectF &rect, VXShapeKind kind, double tileWidth, double pixelWidth);
    // The shape as its bake would draw it, at canvas scale.
    static void drawShape(QPainter &p, const VXShapeRecipe &recipe, const QRectF &box, double opacity,
        double rotationDeg, double tileWidth, double pixelWidth);

private:
    // The blue capsule with a box's size in artboard pixels, `gap` below `bottom`.
    static void drawSizeLabel(QPainter &p, const QRectF &box, double bottom, double gap, double pixelsPerPoint);
};
