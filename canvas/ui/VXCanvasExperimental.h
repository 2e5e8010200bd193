#pragma once

#include "canvas/ArtboardGroup.h"
#include "canvas/context/CanvasArtboardTitleTarget.h"
#include "canvas/context/CanvasGroupAddTarget.h"
#include "canvas/input/CanvasInputRouter.h"
#include "canvas/translation/SkeletonBarPlacement.h"
#include "canvas/translation/TranslationWorkItem.h"
#include "canvas/ui/CanvasAccessibleElements.h"
#include "canvas/ui/CanvasCameraControl.h"
#include "canvas/ui/CanvasFirstPan.h"
#include "canvas/ui/CanvasKeyCommands.h"
#include "canvas/ui/CanvasNavigation.h"
#include "canvas/ui/CanvasPointer.h"
#include "canvas/ui/boards/CanvasFramePasses.h"
#include "canvas/ui/boards/CanvasShownBoards.h"
#include "canvas/ui/boards/CanvasTranslationPlaceholders.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"
#include "canvas/ui/editing/CanvasInlineTextEditing.h"
#include "canvas/ui/titles/CanvasEntrances.h"
#include "canvas/ui/titles/CanvasTitleRenaming.h"
#include "canvas/ui/titles/CanvasTitleReorder.h"
#include "canvas/view/CanvasCamera.h"
#include "canvas/view/CanvasViewState.h"
#include "platform/Cancellable.h"
#include "platform/SimdTypes.h"
#include "render/devices/DeviceSelection.h"

#include <QAccessible>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ArtboardImageStore;
class CanvasAddTiles;
class ObservationRegistrar;
class CanvasArtboardLabelEditor;
class CanvasArtboardFocus;
class CanvasArtboardReorderSession;
class CanvasBoardInputs;
class CanvasBlockDrags;
class CanvasBlockInteraction;
class CanvasDeviceTips;
class CanvasFileDrops;
class CanvasGroupFollowing;
class CanvasKeyboardFocus;
class CanvasMarqueeSelection;
class CanvasPanoramaPrefetch;
class CanvasReactionRepaint;
class CanvasRightClick;
class CanvasPanHintOverlay;
class InlineCanvasTextEditor;
class CanvasZoomIndicator;
class LanguageLayerManager;
class QMenu;
class QPainter;
class RenderEngineAPI;
class Scheduler;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// The canvas of one document window: every artboard of the current screenshot group
// and language layer as a tile on an infinite plane that pans and zooms. One widget
// paints everything with QPainter; the engine's composited board images are drawn
// from pixmaps scaled once per zoom step. The frame timer runs only while the camera
// moves or an entrance plays; otherwise the canvas repaints only when something it
// drew from changes, so an idle canvas costs no CPU. Main thread only.
class VXCanvasExperimental : public QWidget
{
    Q_OBJECT

public:
    // The scheduler's clock drives the camera and the entrances; its timers the
    // follow-ups (the end of a wheel scroll, of a pinch).
    VXCanvasExperimental(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undoCoordinator,
        bool isAddingArtboard, std::function<void(const QUuid &)> onAddArtboardToGroup,
        std::shared_ptr<Scheduler> scheduler = {}, QWidget *parent = nullptr);
    ~VXCanvasExperimental() override;

    // The window's engine; without one the view model's engine serves.
    void setRenderEngine(std::shared_ptr<RenderEngineAPI> engine);
    // The window's language layers; without one the view model's serve.
    void setLanguageManager(std::shared_ptr<LanguageLayerManager> manager);
    void setAddingArtboard(bool adding);
    void setRoundArtboardCorners(bool round);
    // Set by the window whose framed workspace card the canvas lies on.
    void setWorkspaceFramed(bool framed);
    [[nodiscard]] bool isWorkspaceFramed() const;
    // Told once the user has panned far enough to retire the first-use pan hint.
    void setOnFirstPan(std::function<void()> onFirstPan) { m_firstPan->setOnFirstPan(std::move(onFirstPan)); }

    [[nodiscard]] CanvasCamera &camera() { return m_state.camera; }
    [[nodiscard]] const CanvasViewState &state() const { return m_state; }
    [[nodiscard]] const QSet<QUuid> &visibleArtboardIDs() const { return m_state.visibleArtboardIDs; }
    [[nodiscard]] const CanvasBoardInputs &boardInputs() const;
    [[nodiscard]] bool isFrameTimerActive() const { return m_cameraControl->isFrameTimerActive(); }
    [[nodiscard]] const CanvasBoardPainter &painter() const { return m_framePasses->painter(); }

    // The groups of the shown artboards and the content rectangle that bounds the camera.
    [[nodiscard]] const std::vector<ArtboardGroup> &artboardGroups();
    [[nodiscard]] QRectF contentWorldBounds();
    [[nodiscard]] QList<CanvasGroupAddTarget> allGroupAddTargets();
    [[nodiscard]] QRectF tileScreenRect(const VXArtboard &artboard) const;

    // Titles that can be pointed at, from the title zoom on.
    [[nodiscard]] std::vector<CanvasArtboardTitleTarget> titleTargets();
    void selectArtboard(const QUuid &id);
    // One place earlier or later within its group, through the undo coordinator.
    void moveArtboard(const QUuid &id, int offset);
    // The drawn controls as assistive technologies see them, rebuilt on each call.
    [[nodiscard]] const std::vector<CanvasAccessibilityElement> &accessibilityElements()
    {
        return m_accessibleElements->elements();
    }
    [[nodiscard]] QAccessibleInterface *accessibleElement(int index) { return m_accessibleElements->element(index); }

    // Camera commands.
    void zoom(int step) { m_cameraControl->zoom(step); }
    void zoomToFit() { m_cameraControl->zoomToFit(); }
    void flyToFit(const QRectF &worldRect) { m_cameraControl->flyToFit(worldRect); }
    void resetToDefaultViewport() { m_cameraControl->resetToDefaultViewport(); }
    void focusArtboard(const QUuid &id);
    void focusArtboards(const QList<QUuid> &ids);

    // Navigation handlers.
    void haltCameraMotion() { m_navigation->halt(); }
    void handleMagnify(double factor) { m_navigation->magnify(factor); }
    void handleMagnifyEnd() { m_navigation->magnifyEnded(); }
    void handlePan(QSizeF by) { m_navigation->pan(by); }
    void handlePanEnded() { m_navigation->panEnded(); }

    // Pointer handlers, in view coordinates.
    void handleMouseDown(QPointF at, Qt::KeyboardModifiers modifiers) { m_pointer->press(at, modifiers); }
    void handleMouseDragged(QSizeF by, QPointF to, Qt::KeyboardModifiers modifiers)
    {
        m_pointer->drag(by, to, modifiers);
    }
    void handleMouseUp() { m_pointer->release(); }
    void handleHover(std::optional<QPointF> at) { m_pointer->hover(at); }

    // Keyboard, context menu and add tiles.
    using ArrowDirection = CanvasInputCallbacks::ArrowDirection;
    void handleArrowKey(ArrowDirection direction) { m_keys->arrow(direction); }
    // Deletes the selected image block or device; false when there was nothing to delete.
    bool handleDeleteKey() { return m_keys->deleteKey(); }
    // Edits the text block under the point, else brings the artboard under it into view.
    void handleDoubleClick(QPointF at) { m_pointer->doubleClick(at); }

    // The inline text editor over one text block.
    void beginTextEditing(const QUuid &artboardID, const QUuid &blockID) { m_textEditing->begin(artboardID, blockID); }
    void commitTextEditing() { m_textEditing->commit(); }
    void cancelTextEditing() { m_textEditing->cancel(); }
    [[nodiscard]] InlineCanvasTextEditor *textEditor() const { return m_textEditing->editor(); }

    [[nodiscard]] const std::shared_ptr<CanvasArtboardReorderSession> &reorderSession() const
    {
        return m_titleReorder->session();
    }
    [[nodiscard]] CanvasInputRouter &input() { return m_input; }
    // Resize handles, block overlays, previews and ghosts of image and shape blocks.
    [[nodiscard]] CanvasBlockInteraction &blocks() { return *m_blocks; }
    // Shape drawing, padding rails and block drags.
    [[nodiscard]] CanvasBlockDrags &drags() { return *m_drags; }

    // The title of the topmost shown artboard under the point, from the title zoom on.
    [[nodiscard]] std::shared_ptr<VXArtboard> titleTarget(QPointF at) const { return m_titleRenaming->titleAt(at); }
    // Renaming a base artboard's title in place; a variant's title is never edited.
    void beginLabelEdit(const QUuid &artboardID) { m_titleRenaming->begin(artboardID); }
    void commitLabelEditing() { m_titleRenaming->commit(); }
    void cancelLabelEditing() { m_titleRenaming->cancel(); }
    [[nodiscard]] const std::optional<ArtboardLabelEdit> &labelEdit() const { return m_titleRenaming->edit(); }
    [[nodiscard]] CanvasArtboardLabelEditor *labelEditor() const { return m_titleRenaming->editor(); }

    // The first-use pan hint reads the remembered preference through this; the hint
    // follows its changes when it is observable.
    void setPanHintSource(std::function<bool()> hasPannedCanvas) { m_firstPan->setSource(std::move(hasPannedCanvas)); }
    [[nodiscard]] CanvasPanHint &panHint() { return m_firstPan->hint(); }
    [[nodiscard]] CanvasPanHintOverlay *panHintOverlay() const { return m_firstPan->overlay(); }

    // The window's pending translations; the waiting text blocks show placeholder bars.
    void setTranslationWorkQueue(std::function<QSet<TranslationWorkItem>()> workQueue)
    {
        m_placeholders->setWorkQueue(std::move(workQueue));
        update();
    }

    // The device of an artboard under a point of its picture (0…1 from the top left),
    // and where a device lies in it. The window's engine answers by default; tests put
    // their own in its place.
    using DeviceHitTest = CanvasDeviceInteraction::HitTest;
    void setDeviceHitTest(DeviceHitTest hitTest) { m_devices->setHitTest(std::move(hitTest)); }
    void setDeviceGeometrySource(CanvasDeviceInteraction::GeometrySource source)
    {
        m_devices->setGeometrySource(std::move(source));
    }
    [[nodiscard]] CanvasDeviceInteraction &devices() { return *m_devices; }

    // The menu of the artboard or the empty canvas under the point; none without entries.
    [[nodiscard]] std::unique_ptr<QMenu> handleRightClick(QPointF at);
    void handleAddArtboard(const QUuid &artboardID);
    // Escape, in this order: a block resize, the shape being drawn or else the armed shape
    // tool, a device drag, an artboard reorder, a marquee. False when nothing was running.
    bool cancelInteraction() { return m_pointer->cancel(); }
    bool cancelShapeDrawing() { return m_pointer->cancelShapeDrawing(); }
    // Also the Delete key's during a reorder.
    bool cancelReorderInteraction() { return m_titleReorder->cancelInteraction(); }
    // Drops a title drag that has not been let go, at once, without the tiles gliding back;
    // the rest of its press is ignored.
    void cancelReorder() { m_titleReorder->cancel(); }
    // The visible boards render again at the new quality.
    void handleRenderQualityChanged() { m_shownBoards->renderQualityChanged(); }

    // One frame: the camera's bounds and animations, then a repaint of what they changed.
    void frameTick() { m_cameraControl->frameTick(); }
    // Builds the pictures of boards about to scroll in after the frame, off its path.
    void queueSpritesAhead() { m_framePasses->queueSpritesAhead(); }
    // The reactions to the view model, run at once instead of on the next turn.
    void evaluateNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A press or double click: focus, cursor, then the input rules with the click count.
    void press(const QMouseEvent &event, int clickCount);

    [[nodiscard]] RenderEngineAPI *engine() const;
    [[nodiscard]] ArtboardImageStore *imageStore() const;
    [[nodiscard]] std::optional<QString> activeLanguage() const;
    [[nodiscard]] std::vector<std::shared_ptr<VXArtboard>> shownArtboards() const;
    [[nodiscard]] bool reduceMotion() const;
    [[nodiscard]] bool isDark() const;

    void scheduleEvaluation();
    void queueEvaluation();
    void noteModelChange(ObservationKey key, const ObservationRegistrar &object);
    void evaluate();
    // Repaints the titles of the boards renamed since the last reaction, without reading
    // every board again; false where a rename owes more (groups drawn otherwise, an object
    // that is no shown board), for a whole reaction.
    [[nodiscard]] bool reactToRenames();
    // A renamed board without a number may take another place in its row.
    [[nodiscard]] bool renamesMoveRowPlaces() const;
    void reactToModel();
    // The list holds every board it held at the last reaction, in the same places.
    [[nodiscard]] bool onlyAppendedSinceReaction() const;
    void noteReactedBoards();
    void handleActiveLanguageChange(const std::optional<QString> &code);
    void handleViewSizeChange(QSizeF size);
    void handleWindowResignKey(bool animated);
    void handleZoomChange();
    void updateFrameTimer() { m_cameraControl->updateFrameTimer(); }
    // A frame that moves only the entering boards on.
    void entranceFrame();
    void syncChrome();
    // The groups looked at last are those of the shown boards still: no change told since.
    [[nodiscard]] bool groupsAreCurrent() const;
    // Names are all that changed since the last look: the places kept then stand.
    [[nodiscard]] bool placesStandSinceLook() const;
    // Makes the groups current where names are all that changed since the last look, with
    // the renamed boards alone read; false where the groups must be looked at anew.
    bool takeRenamesSinceLook();
    void noteGroupsLook();
    // The shown boards near the view, while the places kept at the last look are current.
    [[nodiscard]] const std::vector<size_t> *nearbyBoards(QSizeF size, bool lookAtGroups);
    void bindInput();
    // Never null: the window's coordinator or the view model's own.
    [[nodiscard]] UndoCoordinator *undoCoordinator() const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undoCoordinator;
    bool m_isAddingArtboard = false;
    std::function<void(const QUuid &)> m_onAddArtboardToGroup;
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<RenderEngineAPI> m_renderEngine;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
    bool m_roundCorners = true;

    CanvasViewState m_state;
    bool m_appeared = false;
    bool m_evaluationScheduled = false;
    // What changed since the last reaction: nothing, artboard names alone, boards appended
    // to the list alone, or anything.
    enum class ModelChange { none, names, appended, any };
    ModelChange m_changeSinceReaction = ModelChange::any;
    bool m_namesOnlyReaction = false;
    // This reaction follows boards appended alone: what the earlier ones read is watched
    // still, and the new boards are all it reads.
    bool m_appendReaction = false;
    // The list of boards at the last reaction, held weakly: a board gone shows even where
    // another takes its address.
    std::vector<std::weak_ptr<VXArtboard>> m_reactedBoards;
    // The last reaction read the canvas's inputs: the canvas had appeared.
    bool m_reactedShown = false;
    // The objects renamed since the last reaction, while names are all that changed.
    std::vector<const ObservationRegistrar *> m_renamed;
    std::optional<QString> m_lastGroupID;
    std::optional<DeviceSelection> m_lastDeviceSelection;
    // The language layer shown at the last reaction (the inner none: the source layer).
    std::optional<std::optional<QString>> m_shownLanguage;
    size_t m_layoutInputsHash = 0;
    // Counts the changes the watches told and the reactions begun.
    quint64 m_modelGeneration = 0;
    // When the groups were last looked at, and over which boards.
    struct GroupsLook {
        quint64 generation = 0;
        QSet<QUuid> shown;
        size_t boards = 0;
    };
    std::optional<GroupsLook> m_groupsLook;
    // Names are all the watches told changed since that look, of these objects, and no
    // reaction has been made anew: the watches still follow every board read then.
    bool m_lookRenamesOnly = false;
    std::vector<const ObservationRegistrar *> m_renamedSinceLook;
    // The shown boards' places in the model's list and their world rectangles at that look.
    std::vector<std::pair<size_t, QRectF>> m_shownWorldRects;
    std::vector<size_t> m_nearbyBoards;
    QRectF m_lastContentBounds;
    CanvasInputRouter m_input;
    std::unique_ptr<CanvasDeviceTips> m_deviceTips;
    std::unique_ptr<CanvasDeviceInteraction> m_devices;
    std::unique_ptr<CanvasFirstPan> m_firstPan;
    std::unique_ptr<CanvasKeyboardFocus> m_keyboardFocus;

    std::unique_ptr<CanvasAccessibleElements> m_accessibleElements;

    CanvasZoomIndicator *m_zoomIndicator = nullptr;
    // The add tiles, drawn here in place of their own paint.
    std::unique_ptr<CanvasAddTiles> m_addTiles;

    Cancellable m_modelWatch;
    // The watches of the reactions to appended boards since m_modelWatch was made.
    std::vector<Cancellable> m_appendWatches;
    Cancellable m_zoomRequests;
    Cancellable m_zoomChanges;
    Cancellable m_panChanges;
    Cancellable m_renderQuality;
    Cancellable m_deviceEditWillBegin;
    std::unique_ptr<CanvasBlockInteraction> m_blocks;
    std::unique_ptr<CanvasBlockDrags> m_drags;
    std::unique_ptr<CanvasTitleReorder> m_titleReorder;
    std::unique_ptr<CanvasInlineTextEditing> m_textEditing;
    std::unique_ptr<CanvasTitleRenaming> m_titleRenaming;
    std::unique_ptr<CanvasFileDrops> m_fileDrops;
    std::unique_ptr<CanvasRightClick> m_rightClick;
    std::unique_ptr<CanvasKeyCommands> m_keys;
    std::unique_ptr<CanvasNavigation> m_navigation;
    std::unique_ptr<CanvasMarqueeSelection> m_marquee;
    std::unique_ptr<CanvasPointer> m_pointer;
    std::unique_ptr<CanvasReactionRepaint> m_reactionRepaint;
    std::unique_ptr<CanvasArtboardFocus> m_focus;
    std::unique_ptr<CanvasTranslationPlaceholders> m_placeholders;
    std::unique_ptr<CanvasEntrances> m_entrances;
    std::unique_ptr<CanvasFramePasses> m_framePasses;
    std::unique_ptr<CanvasCameraControl> m_cameraControl;
    std::unique_ptr<CanvasShownBoards> m_shownBoards;
    std::unique_ptr<CanvasGroupFollowing> m_groupFollowing;
    // Last, so that it goes first: its tasks end once it is gone.
    std::shared_ptr<CanvasPanoramaPrefetch> m_panorama;
};
