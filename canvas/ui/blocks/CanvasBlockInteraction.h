#pragma once

#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/input/CanvasBlockResizeSession.h"
#include "canvas/input/CanvasResizableBlock.h"

#include <QPointF>
#include <QSizeF>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CanvasGeometry;
class QPainter;
class RenderEngineAPI;
class Scheduler;
class VXCanvasViewModel;
struct CanvasViewState;

// The canvas's work on image and shape blocks: the resize handles of the active block,
// the resize drag from press to commit, the block feedback drawn over the tiles, and the
// ghost that covers a committed block until the engine's next image. The canvas view owns
// one and forwards its pointer events and paint passes. Main thread only.
class CanvasBlockInteraction
{
public:
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<void()> update;
        std::function<void(Qt::CursorShape)> setCursor;
        // True while a marquee, reorder, device drag, shape drawing or inline edit runs.
        std::function<bool()> isOtherInteractionRunning;
    };
    // Calls `done` once the shapes that are baking have been baked; the canvas has no
    // reach into the bake service, so its owner supplies this.
    using ShapeBakeWait = std::function<void(std::function<void()> done)>;

    CanvasBlockInteraction(std::shared_ptr<VXCanvasViewModel> viewModel, const CanvasViewState &state,
        std::shared_ptr<Scheduler> scheduler, Host host);
    ~CanvasBlockInteraction();

    void setShapeBakeWait(ShapeBakeWait wait) { m_shapeBakeWait = std::move(wait); }

    [[nodiscard]] std::optional<CanvasResizableBlock> resizableImageBlock() const;
    [[nodiscard]] std::optional<std::pair<CanvasResizableBlock, CanvasResizeHandle>> resizeHandleHit(QPointF at) const;
    // The resize cursor over a handle.
    [[nodiscard]] std::optional<Qt::CursorShape> hoverCursor(QPointF at) const;
    // Follows the text or image block under the pointer on the hovered artboard.
    void updateHoverTargets(QPointF at);
    void clearHoverTargets();
    [[nodiscard]] const std::optional<QUuid> &hoveredTextBlockID() const { return m_hoveredTextBlockID; }
    [[nodiscard]] const std::optional<QUuid> &hoveredImageBlockID() const { return m_hoveredImageBlockID; }

    // A press on a handle starts a resize: true when it took the press.
    bool beginBlockResize(QPointF at);
    void updateBlockResize(QPointF to, Qt::KeyboardModifiers modifiers);
    void finishBlockResize();
    // Escape: the block goes back to its start; false when no resize could be cancelled.
    bool cancelBlockResize();
    // A resize takes the drag samples and the release (also while a shape commits).
    [[nodiscard]] bool ownsPointer() const { return m_session.has_value(); }
    [[nodiscard]] const std::optional<CanvasBlockResizeSession> &session() const { return m_session; }

    [[nodiscard]] CanvasTextGhost &textGhost() { return m_ghost; }

    // Outlines, the resized block and its handles, above the tiles.
    // None of it shows while artboards are being reordered.
    void paintBlockOverlays(QPainter &p, QSizeF size, const std::optional<QUuid> &hoveredArtboardID,
        const std::optional<QUuid> &editedTextBlockID, const std::optional<QUuid> &draggedImageBlockID,
        bool reorderDragging, bool dark);
    // The ghost, above every other layer of the canvas.
    void paintGhost(QPainter &p);

private:
    [[nodiscard]] CanvasGeometry geometry() const;
    [[nodiscard]] std::optional<QUuid> singleSelectedID() const;
    void finishShapeResizeAfterBake(const QUuid &artboardID, const QUuid &blockID);
    void setCursor(const CanvasBlockResizeSession &session);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    const CanvasViewState &m_state;
    std::shared_ptr<Scheduler> m_scheduler;
    Host m_host;
    ShapeBakeWait m_shapeBakeWait;
    std::optional<CanvasBlockResizeSession> m_session;
    CanvasTextGhost m_ghost;
    std::optional<QUuid> m_hoveredTextBlockID;
    std::optional<QUuid> m_hoveredImageBlockID;
    // Ends a waiting shape commit's follow-up when the canvas goes away first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
