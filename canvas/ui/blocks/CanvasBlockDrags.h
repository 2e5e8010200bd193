#pragma once

#include "canvas/input/CanvasPaddingRails.h"
#include "model/core/VXShapeKind.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>

class CanvasGeometry;
class CanvasTextGhost;
class QPainter;
class RenderEngineAPI;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;
struct VXImageBlock;
struct VXTextBlock;

// The presses on an artboard's content that the canvas handles itself: drawing a shape
// with the armed tool, dragging a side-padding rail, and moving a text block up and down or
// an image block anywhere. While a block moves, the engine shows its artboard without it and
// the canvas draws the block's picture at the new place; the release commits one undo step
// and leaves a ghost until the engine's next image. Main thread only.
class CanvasBlockDrags
{
public:
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<void()> update;
        std::function<void()> commitTextEditing;
        // The keyboard's modifiers now, not those of the event being handled.
        std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    };
    // A shape being dragged out with the armed tool.
    struct ShapeDraw {
        QUuid artboardID;
        VXShapeKind kind = VXShapeKind::rectangle;
        QPointF start;
        QPointF current;
        bool square = false;
    };
    struct MarginDrag {
        QUuid artboardID;
        QUuid blockID;
        MarginRailSide side = MarginRailSide::left;
        bool isUniform = true;
        QString actionName;
    };
    struct MarginHit {
        std::shared_ptr<VXArtboard> artboard;
        QUuid blockID;
        MarginRailSide side = MarginRailSide::left;
    };

    CanvasBlockDrags(
        std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state, CanvasTextGhost &ghost, Host host);

    // The topmost text block under the point, by stacking index.
    [[nodiscard]] const VXTextBlock *textBlockHit(const VXArtboard &artboard, QPointF at) const;
    [[nodiscard]] const VXImageBlock *imageBlockHit(const VXArtboard &artboard, QPointF at) const;
    // A rail of the single selected artboard's active text block; none while `editing` text.
    [[nodiscard]] std::optional<MarginHit> marginRailHit(QPointF at, bool editing) const;

    // True when an artboard lies under the point: the press is the shape tool's.
    bool beginShapeDraw(VXShapeKind kind, QPointF at);
    bool pressMarginRail(QPointF at, bool editing);
    // A text or image block under the point: the first press activates it, the next one
    // on the selected artboard starts its drag. True when a block took the press.
    bool pressBlock(QPointF at);

    // True when the sample went to the shape being drawn.
    bool dragShape(QPointF to, Qt::KeyboardModifiers modifiers);
    // A locked press, a rail or a block drag; false when the sample should pan the canvas.
    bool dragBlock(QSizeF by, QPointF to);

    // The release of a shape drawing adds the shape; false without one.
    bool finishShapeDraw();
    // Escape: the shape being drawn is dropped unadded; false without one.
    bool cancelShapeDraw();
    // The release of a rail drag commits its padding step; false without one.
    bool endMarginDrag();
    // The release of a block drag: one move step and the block's ghost; false without one.
    bool endBlockDrag();
    // An undo or a redo is about to run: a rail, text or image drag ends without a step, a
    // moved block back where the drag began; false without one.
    bool cancelBlockDrag();

    [[nodiscard]] const std::optional<ShapeDraw> &shapeDraw() const { return m_shapeDraw; }
    [[nodiscard]] const std::optional<MarginDrag> &marginDrag() const { return m_marginDrag; }
    [[nodiscard]] std::optional<QUuid> draggedImageBlockID() const;
    [[nodiscard]] bool isDraggingTextBlock() const { return m_text.has_value(); }
    [[nodiscard]] bool isDraggingImageBlock() const { return m_image.has_value(); }
    // A press that any of these drags owns until the button goes up.
    [[nodiscard]] bool ownsPointer() const;

    // The toast that says a variant's blocks follow their source and cannot move.
    static void showLinkedBanner(bool isImage);

    void paintShapeDrawPreview(QPainter &p) const;
    // The dragged text or image block at its new place.
    void paintDragPreviews(QPainter &p) const;

private:
    struct TextDrag {
        QUuid artboardID;
        QUuid blockID;
        double startPaddingTop = 0;
        std::optional<QImage> snapshot;
    };
    struct ImageDrag {
        QUuid artboardID;
        QUuid blockID;
        double startX = 0;
        double startY = 0;
        std::optional<QImage> snapshot;
    };
    enum class LockedDragKind { text, image };

    [[nodiscard]] CanvasGeometry geometry() const;
    [[nodiscard]] std::shared_ptr<VXArtboard> singleSelectedArtboard() const;
    // The view model hands one out always; it outlives the call.
    [[nodiscard]] UndoCoordinator &coordinator() const;
    void selectAlone(const VXArtboard &artboard);
    void activateText(const QUuid &blockID);
    void activateImage(const VXImageBlock &block);
    void beginTextDrag(VXArtboard &artboard, const VXTextBlock &block);
    void beginImageDrag(VXArtboard &artboard, const VXImageBlock &block);
    // Shows the block's ghost over the tile, has the engine take the artboard again and
    // announces a base artboard's change.
    void settle(const VXArtboard &artboard, std::optional<QImage> ghost);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    const CanvasViewState &m_state;
    CanvasTextGhost &m_ghost;
    Host m_host;
    std::optional<ShapeDraw> m_shapeDraw;
    std::optional<MarginDrag> m_marginDrag;
    std::optional<TextDrag> m_text;
    std::optional<ImageDrag> m_image;
    std::optional<LockedDragKind> m_lockedDragIntent;
    bool m_lockedToastShown = false;
};
