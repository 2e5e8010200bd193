/*
 * Hands each pointer event to the canvas's interactions in turn until one takes it. A press
 * decides which interaction starts; drag() then asks them which is running, and release() ends
 * them all. The order of the tests is the behaviour: moving one changes what wins where things
 * overlap. Camera, hover and marquee progress sit in the shared view state. Undo notifications and
 * Escape can end a gesture while the button is still down, and a flag then mutes the remaining
 * drags.
 */
#include "canvas/ui/CanvasPointer.h"

#include "canvas/ArtboardGroup.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasInputRouter.h"
#include "canvas/ui/CanvasArtboardFocus.h"
#include "canvas/ui/CanvasMarqueeSelection.h"
#include "canvas/ui/CanvasNavigation.h"
#include "canvas/ui/blocks/CanvasBlockDrags.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"
#include "canvas/ui/editing/CanvasInlineTextEditing.h"
#include "canvas/ui/titles/CanvasTitleRenaming.h"
#include "canvas/ui/titles/CanvasTitleReorder.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/UndoManager.h"
#include "ui/UiServices.h"

#include <QGuiApplication>
#include <QWidget>

CanvasPointer::CanvasPointer(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, QWidget &view,
    Interactions interactions, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_view(view)
    , m_blocks(interactions.blocks)
    , m_drags(interactions.drags)
    , m_devices(interactions.devices)
    , m_textEditing(interactions.textEditing)
    , m_titleRenaming(interactions.titleRenaming)
    , m_titleReorder(interactions.titleReorder)
    , m_marquee(interactions.marquee)
    , m_navigation(interactions.navigation)
    , m_focus(interactions.focus)
    , m_input(interactions.input)
    , m_host(std::move(host))
{
}

void CanvasPointer::ignoreRestOfPress()
{
    // The flag is set only while a press is under way, known from its point or from a button still
    // held. It lasts until the next press or release.
    m_ignoreRestOfPress = m_pressPoint || QGuiApplication::mouseButtons() != Qt::NoButton;
}

void CanvasPointer::press(QPointF at, Qt::KeyboardModifiers modifiers)
{
    // A second press during a reorder changes nothing, so the running drag keeps its state.
    if (m_titleReorder.isRunning())
        return;
    // The camera has to stand still before anything is hit-tested, because the geometry below is
    // built from the view state that holds it.
    m_navigation.halt();
    m_ignoreRestOfPress = false;
    m_titleRenaming.commit();
    m_pressPoint = at;
    // An armed tool that cannot start a shape at this point lets the press go on as an ordinary
    // one.
    if (const auto tool = m_viewModel->armedShapeTool(); tool && m_drags.beginShapeDraw(*tool, at))
        return;
    if (m_blocks.beginBlockResize(at))
        return;
    if (m_devices.beginRotation(at) || m_devices.beginMove(at)) {
        m_view.update();
        return;
    }
    // While the editor is open it gets every press that reaches this point, so neither selection
    // nor marquee starts under it.
    if (m_textEditing.isEditing()) {
        m_textEditing.press(at);
        return;
    }
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto artboard = geometry.artboardAt(at);
    // Comes before titles, blocks and devices, so a press on a block with Shift or Ctrl toggles
    // its whole artboard. With A and B selected, pressing B leaves A, and pressing B again brings
    // both back.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (artboard) {
            QSet<VXSelection> selection = m_viewModel->selection();
            const auto entry = VXSelection::artboard(artboard->id());
            if (!selection.remove(entry))
                selection.insert(entry);
            SelectionWrites(*m_viewModel).setSelection(selection);
            m_viewModel->setActiveTextBlockID(std::nullopt);
            m_viewModel->setActiveImageBlockID(std::nullopt);
        } else {
            m_marquee.begin(at, true);
        }
        return;
    }
    for (const auto &title : m_host.titleTargets()) {
        if (!title.screenRect.contains(at))
            continue;
        if (title.canReorder)
            m_titleReorder.begin(m_host.artboardGroups(), title, at);
        // Without a drag to wait for, the press selects at once.
        if (!m_titleReorder.isRunning())
            m_host.selectArtboard(title.id);
        return;
    }
    // Blocks and the margin rail lie on the artboard, so they are asked before devices and before
    // the artboard itself.
    if (m_drags.pressMarginRail(at, false) || m_drags.pressBlock(at))
        return;
    if (artboard && m_devices.pickDevice(at))
        return;
    // Nothing on the artboard took the press: it becomes the only selection, with no active block.
    if (artboard) {
        SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        m_viewModel->setCanvasDeviceControlsDismissed(true);
        return;
    }
    m_marquee.begin(at, false);
}

void CanvasPointer::drag(QSizeF by, QPointF to, Qt::KeyboardModifiers modifiers)
{
    // Without this, the drags after a cancelled gesture would fall through to the pan at the end
    // and move the canvas.
    if (m_ignoreRestOfPress)
        return;
    if (m_blocks.ownsPointer()) {
        m_blocks.updateBlockResize(to, modifiers);
        return;
    }
    if (m_drags.dragShape(to, modifiers))
        return;
    if (m_titleReorder.isRunning()) {
        m_titleReorder.drag(to);
        return;
    }
    if (m_devices.drag(to, modifiers)) {
        m_view.update();
        return;
    }
    // The drag is swallowed here, so the canvas does not pan under an open editor.
    if (m_textEditing.isEditing())
        return;
    if (m_marquee.isRunning()) {
        m_marquee.drag(to);
        return;
    }
    if (m_drags.dragBlock(by, to))
        return;
    // Whatever no interaction claimed moves the camera.
    m_navigation.pan(by);
}

void CanvasPointer::release()
{
    // The band is released below, so a scroll's delayed release is not needed any more.
    m_navigation.cancelScrollEnd();
    m_ignoreRestOfPress = false;
    if (m_blocks.ownsPointer())
        m_blocks.finishBlockResize();
    if (m_drags.finishShapeDraw()) {
        if (const auto shape = m_hoverCursor.endDrawCursor())
            m_view.setCursor(*shape);
    }
    m_titleReorder.release();
    m_devices.mouseUp();
    // Asks for the marquee before m_marquee.release() clears it. A block drag is ended only when
    // neither a margin drag nor a marquee accounts for this press.
    if (!m_drags.endMarginDrag() && !m_marquee.isRunning())
        m_drags.endBlockDrag();
    m_marquee.release();
    m_pressPoint.reset();
    // A drag that panned past the limits springs back.
    m_state.camera.releaseRubberBand(!UiServices::isMotionReduced());
    m_host.updateFrameTimer();
    m_view.update();
}

void CanvasPointer::hover(std::optional<QPointF> at)
{
    // No point means the pointer has left the canvas.
    if (!at) {
        m_state.isPointerInsideCanvas = false;
        if (const auto shape = m_hoverCursor.pointerLeft())
            m_view.setCursor(*shape);
        return;
    }
    m_state.isPointerInsideCanvas = true;
    m_state.cursorPosition = *at;
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto artboard = geometry.artboardAt(*at);
    const std::optional<QUuid> hovered = artboard ? std::optional(artboard->id()) : std::nullopt;
    // Repaints only when another artboard comes under the pointer, not on every move.
    if (hovered != m_state.hoveredArtboardID) {
        m_state.hoveredArtboardID = hovered;
        m_view.update();
    }
    m_blocks.updateHoverTargets(*at);
    // The probe gathers what each interaction reports at this point, and m_hoverCursor picks one
    // shape from it.
    CanvasHoverCursor::Probe probe;
    probe.canDrawShape = m_viewModel->armedShapeTool() && !m_titleReorder.isRunning() && artboard;
    probe.resizeHandle = m_blocks.hoverCursor(*at);
    probe.hand = m_input.hoverCursor(*at);
    probe.isMarginDragRunning = m_drags.marginDrag().has_value();
    probe.isOverMarginRail = m_drags.marginRailHit(*at, m_textEditing.isEditing()).has_value();
    // Without a new shape the view keeps its cursor, except for an open hand that the input router
    // no longer asks for.
    if (const auto shape = m_hoverCursor.hover(probe))
        m_view.setCursor(*shape);
    else if (!probe.hand && m_view.cursor().shape() == Qt::OpenHandCursor)
        m_view.setCursor(Qt::ArrowCursor);
}

void CanvasPointer::doubleClick(QPointF at)
{
    // The press before a double click may have begun a reorder on a title, which must not run on
    // beneath the rename.
    m_titleReorder.cancel();
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    const auto artboard = geometry.artboardAt(at);
    if (artboard) {
        if (const VXTextBlock *block = m_drags.textBlockHit(*artboard, at)) {
            m_textEditing.begin(artboard->id(), block->id);
            return;
        }
        // A picture is pressed again, not edited.
        if (m_drags.imageBlockHit(*artboard, at)) {
            // Goes through the whole press path without modifiers, so a held Shift cannot turn it
            // into a toggle.
            press(at, {});
            return;
        }
        if (m_devices.pickDevice(at))
            return;
    }
    // Titles are tried only after the text, picture and device under the point.
    if (const auto titled = m_titleRenaming.titleAt(at)) {
        m_host.selectArtboard(titled->id());
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        m_titleRenaming.begin(titled->id());
        return;
    }
    if (artboard)
        m_focus.focus(artboard->id());
}

bool CanvasPointer::cancel()
{
    // Each call ends one thing and stops there, so Escape peels off one layer at a time.
    if (m_blocks.cancelBlockResize())
        return true;
    if (cancelShapeDrawing())
        return true;
    if (m_devices.endSessions()) {
        m_view.update();
        return true;
    }
    if (m_titleReorder.cancelInteraction())
        return true;
    return m_marquee.cancel();
}

bool CanvasPointer::cancelShapeDrawing()
{
    // The shape being dragged out goes; the tool stays armed for the next one.
    if (m_drags.cancelShapeDraw())
        return true;
    // Reached when no shape is being drawn. Leaving the tool in mid-draw therefore takes two
    // calls: the first drops the shape, the second disarms the tool. False lets cancel() go on to
    // the devices.
    if (!m_viewModel->armedShapeTool())
        return false;
    m_viewModel->setArmedShapeTool(std::nullopt);
    if (const auto shape = m_hoverCursor.endDrawCursor())
        m_view.setCursor(*shape);
    return true;
}

void CanvasPointer::watchUndo(UndoCoordinator *coordinator)
{
    const auto manager = coordinator ? coordinator->undoManager() : nullptr;
    // Compares managers, so repeated calls with the same one keep the existing subscription. The
    // weak pointer does not keep the manager alive.
    if (manager == m_watchedUndoManager.lock())
        return;
    m_watchedUndoManager = manager;
    m_undoWatch.cancel();
    if (!manager)
        return;
    // An undo or a redo changes what a drag started from, so the drag ends before it runs.
    m_undoWatch = manager->notifications().subscribe([this](UndoManager::Notification notification) {
        // Only the notices sent ahead of the change matter; the others pass by.
        if (notification != UndoManager::Notification::willUndo && notification != UndoManager::Notification::willRedo)
            return;
        m_titleReorder.cancel();
        // Typed text is a pending edit like the others: it becomes its own step first, so an
        // undo takes it back, and the editor never outlives the block it edits.
        m_textEditing.commit();
        bool ended = m_devices.endSessions();
        // Both gestures end, whichever was running.
        const bool resizeCancelled = m_blocks.cancelBlockResize();
        const bool dragCancelled = m_drags.cancelBlockDrag();
        // The button may still be down, so the rest of this press is muted as well.
        if (resizeCancelled || dragCancelled) {
            ended = true;
            ignoreRestOfPress();
        }
        if (ended)
            m_view.update();
    });
}
