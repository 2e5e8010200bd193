#pragma once

#include "canvas/context/CanvasArtboardTitleTarget.h"
#include "canvas/input/CanvasHoverCursor.h"
#include "platform/Cancellable.h"

#include <QPointF>
#include <QSizeF>
#include <QUuid>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CanvasArtboardFocus;
class CanvasBlockDrags;
class CanvasBlockInteraction;
class CanvasDeviceInteraction;
class CanvasInlineTextEditing;
class CanvasInputRouter;
class CanvasMarqueeSelection;
class CanvasNavigation;
class CanvasTitleRenaming;
class CanvasTitleReorder;
class QWidget;
class UndoCoordinator;
class UndoManager;
class VXCanvasViewModel;
struct ArtboardGroup;
struct CanvasViewState;

// What a press, a drag, a release, a double click and the hover do on the canvas: each
// goes, in a fixed order, to the first of the canvas's interactions that takes it (a shape
// tool, a block resize, a device, the text editor, a title, a block, an artboard), and an
// empty press starts a marquee. Escape and an undo end what is running. The canvas view
// owns one and routes its pointer events through it. Main thread only.
class CanvasPointer
{
public:
    // The canvas's other interactions, which the pointer hands its events to.
    struct Interactions {
        CanvasBlockInteraction &blocks;
        CanvasBlockDrags &drags;
        CanvasDeviceInteraction &devices;
        CanvasInlineTextEditing &textEditing;
        CanvasTitleRenaming &titleRenaming;
        CanvasTitleReorder &titleReorder;
        CanvasMarqueeSelection &marquee;
        CanvasNavigation &navigation;
        CanvasArtboardFocus &focus;
        CanvasInputRouter &input;
    };
    struct Host {
        std::function<std::vector<CanvasArtboardTitleTarget>()> titleTargets;
        std::function<const std::vector<ArtboardGroup> &()> artboardGroups;
        std::function<void(const QUuid &)> selectArtboard;
        std::function<void()> updateFrameTimer;
    };

    CanvasPointer(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, QWidget &view,
        Interactions interactions, Host host);

    // In view coordinates.
    void press(QPointF at, Qt::KeyboardModifiers modifiers);
    void drag(QSizeF by, QPointF to, Qt::KeyboardModifiers modifiers);
    void release();
    void hover(std::optional<QPointF> at);
    // Edits the text block under the point, else brings the artboard under it into view.
    void doubleClick(QPointF at);
    // Escape, in this order: a block resize, the shape being drawn or else the armed shape
    // tool, a device drag, an artboard reorder, a marquee. False when nothing was running.
    bool cancel();
    bool cancelShapeDrawing();
    // A reorder or block drag dropped while the button was down: the rest of the press is ignored.
    void ignoreRestOfPress();
    // An undo or a redo through the coordinator's manager ends the drags first.
    void watchUndo(UndoCoordinator *coordinator);

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    QWidget &m_view;
    CanvasBlockInteraction &m_blocks;
    CanvasBlockDrags &m_drags;
    CanvasDeviceInteraction &m_devices;
    CanvasInlineTextEditing &m_textEditing;
    CanvasTitleRenaming &m_titleRenaming;
    CanvasTitleReorder &m_titleReorder;
    CanvasMarqueeSelection &m_marquee;
    CanvasNavigation &m_navigation;
    CanvasArtboardFocus &m_focus;
    CanvasInputRouter &m_input;
    Host m_host;
    std::optional<QPointF> m_pressPoint;
    CanvasHoverCursor m_hoverCursor;
    bool m_ignoreRestOfPress = false;
    std::weak_ptr<UndoManager> m_watchedUndoManager;
    Cancellable m_undoWatch;
};
