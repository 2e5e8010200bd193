#include "canvas/ui/VXCanvasExperimental.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/ArtboardOperations.h"
#include "canvas/ArtboardRowOperations.h"
#include "canvas/CanvasBlockPreviews.h"
#include "canvas/CanvasCameraCommands.h"
#include "canvas/CanvasContextAction.h"
#include "canvas/CanvasDeviceEditWillBegin.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasInlineTextCommit.h"
#include "canvas/CanvasLanguageSwitch.h"
#include "canvas/CanvasPanoramaPrefetch.h"
#include "canvas/CanvasSpanPlan.h"
#include "canvas/CanvasVisibleArtboards.h"
#include "canvas/CanvasZoomRequest.h"
#include "canvas/ContextMenuOperations.h"
#include "canvas/DeviceCommand.h"
#include "canvas/DeviceOperations.h"
#include "canvas/DroppedFileOperations.h"
#include "canvas/ImageBlockOperations.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/LoadingOperations.h"
#include "canvas/SelectionOperations.h"
#include "canvas/TextBlockOperations.h"
#include "canvas/TranslationSkeletonPlacements.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/ArtboardReorderCompletion.h"
#include "canvas/input/CanvasArtboardReorderSession.h"
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/input/CanvasMarquee.h"
#include "canvas/input/InlineTextEditorLayout.h"
#include "canvas/ui/CanvasAccessible.h"
#include "canvas/ui/CanvasArtboardLabelEditor.h"
#include "canvas/ui/CanvasBlockDrags.h"
#include "canvas/ui/CanvasBlockInteraction.h"
#include "canvas/ui/CanvasContextMenu.h"
#include "canvas/ui/CanvasGroupAddButton.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/ui/CanvasZoomIndicator.h"
#include "canvas/ui/InlineCanvasTextEditor.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "render/ArtboardImageStore.h"
#include "render/RenderEngineAPI.h"
#include "render/RenderQualityChanged.h"
#include "ui/UiServices.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int frameIntervalMs = 16;
constexpr double wheelLinePoints = 12;
// Ctrl+wheel: each notch zooms by a tenth; a smooth wheel's pixels count as notches of 50.
constexpr double wheelZoomStep = 1.1;
constexpr double wheelPixelsPerNotch = 50;

bool isUsable(QSizeF size)
{
    return size.width() > 2 && size.height() > 2;
}

} // namespace

VXCanvasExperimental::VXCanvasExperimental(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinating> undoCoordinator, bool isAddingArtboard,
    std::function<void(const QUuid &)> onAddArtboardToGroup, std::shared_ptr<Scheduler> scheduler, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_undoCoordinator(std::move(undoCoordinator))
    , m_isAddingArtboard(isAddingArtboard)
    , m_onAddArtboardToGroup(std::move(onAddArtboardToGroup))
    , m_scheduler(scheduler ? std::move(scheduler) : UiServices::currentScheduler())
    , m_state(m_scheduler->clock())
    , m_input(m_scheduler)
{
    // Before anything asks for this widget's interface, which Qt then keeps.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(CanvasAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("canvas"));
    setAccessibleName(tr("Canvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setAutoFillBackground(false);
    // The dot grid covers every pixel, so Qt need not paint the window under each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    m_devices = std::make_unique<CanvasDeviceInteraction>(m_viewModel,
        CanvasDeviceInteraction::Host { [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this] { return QRectF(QPointF(), QSizeF(size())); },
            [this](const QUuid &id) { return m_state.visibleArtboardIDs.contains(id); },
            [this] { return m_reorder || m_textEdit; }, [this] { return engine(); },
            [this] { return dynamic_cast<UndoCoordinator *>(this->undoCoordinator()); },
            [this] { m_state.camera.stopAnimations(); }, [this](Qt::CursorShape shape) { setCursor(shape); } });
    m_panorama
        = CanvasPanoramaPrefetch::make({ [this] { return m_renderEngine ? m_renderEngine : m_viewModel->engine(); },
                                           [this] { return m_viewModel->artboards(); }, m_scheduler, {}, {} },
            m_state.panoramaOverrideKeys);
    bindInput();
    qApp->installEventFilter(this);
    m_frameTimer.setInterval(frameIntervalMs);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &VXCanvasExperimental::frameTick);

    m_zoomIndicator = new CanvasZoomIndicator(
        m_state.camera, [this](int step) { zoom(step); }, [this] { zoomToFit(); }, this);
    m_zoomRequests = CanvasZoomRequest::observe(*m_viewModel, [this](CanvasZoomRequest::Kind kind) {
        switch (kind) {
        case CanvasZoomRequest::Kind::zoomIn:
            zoom(1);
            break;
        case CanvasZoomRequest::Kind::zoomOut:
            zoom(-1);
            break;
        case CanvasZoomRequest::Kind::reset:
            resetToDefaultViewport();
            break;
        case CanvasZoomRequest::Kind::fit:
            zoomToFit();
            break;
        }
    });
    m_renderQuality = RenderQualityChanged::observe([this] { handleRenderQualityChanged(); });
    // Every change of zoom, whatever made it (commands, pinches, wheels, flights).
    m_zoomChanges
        = m_state.camera.registrar().observe({ "scale" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase == ObservationRegistrar::Phase::DidSet)
                  handleZoomChange();
          });
    // A device command elsewhere in this window ends the canvas's device drags first.
    m_deviceEditWillBegin = CanvasDeviceEditWillBegin::observe(m_viewModel.get(), [this] {
        if (m_devices->endSessions())
            update();
    });
    m_panHint = std::make_unique<CanvasPanHint>(m_scheduler,
        CanvasPanHint::Sources { [this] { return m_hasPannedCanvas ? m_hasPannedCanvas() : m_reportedFirstPan; },
            [this] {
                m_reportedFirstPan = true;
                if (m_onFirstPan)
                    m_onFirstPan();
            },
            [this] {
                return !m_viewModel->isLoading() && !m_viewModel->showRenderPhaseOverlay()
                    && !m_viewModel->artboards().empty();
            } });
    m_panHintOverlay = new CanvasPanHintOverlay(*m_panHint, this);
    m_panHint->onPhaseChange = [this](CanvasPanHint::Phase) { m_panHintOverlay->sync(); };
    // The view model reaches the canvas through these while the canvas lives; a canvas
    // made without a coordinator leaves the window's in place.
    if (m_undoCoordinator)
        m_viewModel->setUndoCoordinator(m_undoCoordinator);
    m_viewModel->setFocusCallback([this](const QUuid &id) { focusArtboard(id); });
    m_viewModel->setGroupFocusCallback([this](const QList<QUuid> &ids) { focusArtboards(ids); });
    m_blocks = std::make_unique<CanvasBlockInteraction>(m_viewModel, m_state, m_scheduler,
        CanvasBlockInteraction::Host { [this] { return engine(); }, [this] { update(); },
            [this](Qt::CursorShape shape) { setCursor(shape); },
            [this] {
                return m_textEdit || m_reorder || m_devices->isInteracting() || m_state.marqueeStart
                    || (m_drags && (m_drags->shapeDraw() || m_drags->isDraggingImageBlock()));
            } });
    m_drags = std::make_unique<CanvasBlockDrags>(m_viewModel, m_state, m_blocks->textGhost(),
        CanvasBlockDrags::Host { [this] { return engine(); }, [this] { update(); }, [this] { commitTextEditing(); },
            [] { return QGuiApplication::queryKeyboardModifiers(); } });
}

VXCanvasExperimental::~VXCanvasExperimental()
{
    for (const QAccessible::Id id : std::as_const(m_accessibleIDs))
        QAccessible::deleteAccessibleInterface(id);
    m_viewModel->setFocusCallback({});
    m_viewModel->setGroupFocusCallback({});
}

void VXCanvasExperimental::setRenderEngine(std::shared_ptr<RenderEngineAPI> engine)
{
    m_renderEngine = std::move(engine);
    scheduleEvaluation();
}

void VXCanvasExperimental::setLanguageManager(std::shared_ptr<LanguageLayerManager> manager)
{
    m_languageManager = std::move(manager);
    scheduleEvaluation();
}

void VXCanvasExperimental::setAddingArtboard(bool adding)
{
    m_isAddingArtboard = adding;
    for (auto *button : std::as_const(m_addButtons))
        button->setEnabled(!adding);
}

void VXCanvasExperimental::setRoundArtboardCorners(bool round)
{
    m_roundCorners = round;
    update();
}

RenderEngineAPI *VXCanvasExperimental::engine() const
{
    if (m_renderEngine)
        return m_renderEngine.get();
    return m_viewModel->engine().get();
}

ArtboardImageStore *VXCanvasExperimental::imageStore() const
{
    auto *e = engine();
    return e ? &e->artboardImageStore() : nullptr;
}

std::optional<QString> VXCanvasExperimental::activeLanguage() const
{
    if (m_languageManager)
        return m_languageManager->activeLanguage();
    if (const auto &manager = m_viewModel->languageManager())
        return manager->activeLanguage();
    return std::nullopt;
}

std::vector<std::shared_ptr<VXArtboard>> VXCanvasExperimental::shownArtboards() const
{
    std::vector<std::shared_ptr<VXArtboard>> shown;
    for (const auto &artboard : m_viewModel->artboards()) {
        if (m_state.visibleArtboardIDs.contains(artboard->id()))
            shown.push_back(artboard);
    }
    return shown;
}

bool VXCanvasExperimental::reduceMotion() const
{
    return UiServices::isMotionReduced();
}

bool VXCanvasExperimental::isDark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

const std::vector<ArtboardGroup> &VXCanvasExperimental::artboardGroups()
{
    const auto shown = shownArtboards();
    ArtboardGroups groups(shown, m_state.groupCache, m_state.boundsCache);
    return groups.artboardGroups();
}

QRectF VXCanvasExperimental::contentWorldBounds()
{
    const auto shown = shownArtboards();
    return ArtboardGroups(shown, m_state.groupCache, m_state.boundsCache).contentWorldBounds();
}

QList<CanvasGroupAddTarget> VXCanvasExperimental::allGroupAddTargets()
{
    QList<CanvasGroupAddTarget> targets;
    for (const auto &group : artboardGroups()) {
        if (auto target = ArtboardGroups::groupAddTarget(group, m_state.camera))
            targets << *target;
    }
    return targets;
}

QRectF VXCanvasExperimental::tileScreenRect(const VXArtboard &artboard) const
{
    return CanvasGeometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs)
        .tileScreenRect(artboard);
}

// --- Reactions ---

void VXCanvasExperimental::scheduleEvaluation()
{
    if (m_evaluationScheduled)
        return;
    m_evaluationScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { evaluate(); }, Qt::QueuedConnection);
}

void VXCanvasExperimental::evaluateNow()
{
    evaluate();
}

void VXCanvasExperimental::evaluate()
{
    m_evaluationScheduled = false;
    m_modelWatch = ObservationTracking::track(
        [this] { reactToModel(); }, [this] { scheduleEvaluation(); }, ObservationRegistrar::Phase::DidSet);
}

void VXCanvasExperimental::reactToModel()
{
    if (!m_appeared)
        return;
    watchUndoManager();
    const qsizetype count = qsizetype(m_viewModel->artboards().size());
    if (!m_state.hasPerformedInitialFrame && !m_viewModel->isLoading()) {
        registerVisibleBoards();
        m_state.hasPerformedInitialFrame = true;
        m_state.lastKnownArtboardCount = count;
        resetToDefaultViewport();
    }
    if (count != m_state.lastKnownArtboardCount && m_state.hasPerformedInitialFrame)
        handleArtboardCountChange(count);
    const auto group = SelectionOperations(*m_viewModel).currentScreenshotGroupID();
    if (group != m_lastGroupID) {
        m_lastGroupID = group;
        focusPreferredGroup();
    }
    // Only a change of layer carries the selection, not the layer the window opens on.
    if (const auto language = activeLanguage(); !m_shownLanguage) {
        m_shownLanguage = language;
    } else if (language != *m_shownLanguage) {
        m_shownLanguage = language;
        handleActiveLanguageChange(language);
    }
    // A device drag belongs to the device selected when it began.
    if (auto devices = DeviceOperations(*m_viewModel).canvasDeviceSelection(); devices != m_lastDeviceSelection) {
        m_lastDeviceSelection = std::move(devices);
        m_devices->endSessions();
    }
    // A changed group membership.
    syncVisibleBoards();
    if (const size_t layout = CanvasSpanPlan::layoutInputsHash(m_viewModel->artboards());
        layout != m_layoutInputsHash) {
        m_layoutInputsHash = layout;
        updateSpanPlan();
    }
    if (m_panorama->noteRenderInputs(CanvasPanoramaPrefetch::renderInputsHash(m_viewModel->artboards())))
        m_panorama->prefetchVisibleBackgrounds(shownArtboards());
    const QRectF bounds = contentWorldBounds();
    if (bounds != m_lastContentBounds) {
        m_lastContentBounds = bounds;
        handleContentBoundsChange();
    }
    syncChrome();
    m_panHint->schedulePromptIfNeeded();
    updateFrameTimer();
    update();
}

void VXCanvasExperimental::watchUndoManager()
{
    auto *coordinator = dynamic_cast<UndoCoordinator *>(undoCoordinator());
    const auto manager = coordinator ? coordinator->undoManager() : nullptr;
    if (manager == m_watchedUndoManager.lock())
        return;
    m_watchedUndoManager = manager;
    m_undoWatch.cancel();
    if (!manager)
        return;
    // An undo or a redo changes what a drag started from, so the drag ends before it runs.
    m_undoWatch = manager->notifications().subscribe([this](UndoManager::Notification notification) {
        if (notification != UndoManager::Notification::willUndo && notification != UndoManager::Notification::willRedo)
            return;
        cancelReorder();
        if (m_devices->endSessions())
            update();
    });
}

void VXCanvasExperimental::syncVisibleBoards()
{
    const QSet<QUuid> target = CanvasVisibleArtboards(*m_viewModel).visibleArtboardIDs(activeLanguage());
    if (target == m_state.visibleArtboardIDs)
        return;
    const QSet<QUuid> added = target - m_state.visibleArtboardIDs;
    const QSet<QUuid> removed = m_state.visibleArtboardIDs - target;
    auto *e = engine();
    const auto currentGroup = SelectionOperations(*m_viewModel).currentScreenshotGroupID();
    for (const QUuid &id : removed) {
        m_panorama->dropLeavingBoard(id);
        if (e)
            e->unregisterBoard(id);
        LoadingOperations(*m_viewModel).dropPendingInitialRender(id);
        forgetEntrance(id);
        if (const auto artboard = m_viewModel->artboard(id); artboard && e) {
            if (!currentGroup || *currentGroup != SelectionOperations::groupKey(*artboard))
                e->artboardImageStore().removeImage(id);
        }
    }
    for (const QUuid &id : added) {
        const auto artboard = m_viewModel->artboard(id);
        if (!artboard || m_state.entrance.contains(id) || !e)
            continue;
        e->registerBoard(artboard, std::nullopt);
        e->syncBoard(*artboard);
        e->markDirty(id);
    }
    m_state.visibleArtboardIDs = target;
    m_panorama->prefetchVisibleBackgrounds(shownArtboards());
    updateSpanPlan();
}

void VXCanvasExperimental::updateSpanPlan()
{
    if (auto *e = engine())
        CanvasSpanPlan::push(*e, m_viewModel->artboards(), m_state.visibleArtboardIDs);
}

void VXCanvasExperimental::handleActiveLanguageChange(const std::optional<QString> &code)
{
    cancelReorder();
    syncVisibleBoards();
    CanvasLanguageSwitch(*m_viewModel).apply(m_state.visibleArtboardIDs, code);
}

void VXCanvasExperimental::handleRenderQualityChanged()
{
    if (auto *e = engine()) {
        for (const auto &artboard : shownArtboards())
            e->markDirty(artboard->id());
    }
    updateSpanPlan();
}

bool VXCanvasExperimental::cancelInteraction()
{
    if (m_blocks->cancelBlockResize())
        return true;
    if (cancelShapeDrawing())
        return true;
    if (m_devices->endSessions()) {
        update();
        return true;
    }
    if (cancelReorderInteraction())
        return true;
    if (!m_state.marqueeStart)
        return false;
    // The selection stays as the marquee left it.
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_state.didDragMarquee = false;
    update();
    return true;
}

bool VXCanvasExperimental::cancelShapeDrawing()
{
    // The shape being dragged out goes; the tool stays armed for the next one.
    if (m_drags->cancelShapeDraw())
        return true;
    if (!m_viewModel->armedShapeTool())
        return false;
    m_viewModel->setArmedShapeTool(std::nullopt);
    if (const auto shape = m_hoverCursor.endDrawCursor())
        setCursor(*shape);
    return true;
}

void VXCanvasExperimental::cancelReorder()
{
    // A released drag is settling into its new order, committed once the tiles rest:
    // dropping it would lose the order the user chose.
    if (!m_reorder
        || (m_reorder->phase() != CanvasArtboardReorderSession::Phase::pending
            && m_reorder->phase() != CanvasArtboardReorderSession::Phase::dragging))
        return;
    m_suppressReorderMouseUntilUp = m_pressPoint || QGuiApplication::mouseButtons() != Qt::NoButton;
    m_reorder.reset();
    m_input.setReordering(false);
    syncChrome();
    setCursor(Qt::ArrowCursor);
    update();
}

bool VXCanvasExperimental::cancelReorderInteraction()
{
    if (!m_reorder)
        return false;
    // The rest of a press that is still down is ignored.
    m_suppressReorderMouseUntilUp = m_pressPoint || QGuiApplication::mouseButtons() != Qt::NoButton;
    // A dragging tile glides back; a press that has not moved yet is dropped.
    if (m_reorder->phase() == CanvasArtboardReorderSession::Phase::dragging) {
        m_reorder->end(true);
        tickReorder();
    } else {
        m_reorder.reset();
        m_input.setReordering(false);
        syncChrome();
    }
    setCursor(Qt::ArrowCursor);
    return true;
}

void VXCanvasExperimental::registerVisibleBoards()
{
    auto *e = engine();
    if (!e)
        return;
    syncVisibleBoards();
    for (const auto &artboard : shownArtboards()) {
        e->registerBoard(artboard, std::nullopt);
        e->syncBoard(*artboard);
        e->markDirty(artboard->id());
    }
    m_panorama->prefetchVisibleBackgrounds(shownArtboards());
    updateSpanPlan();
}

void VXCanvasExperimental::focusPreferredGroup()
{
    const auto group = SelectionOperations(*m_viewModel).currentScreenshotGroupID();
    if (group == m_state.camera.screenshotGroupID())
        return;
    // What belonged to the old group ends with it.
    commitTextEditing();
    commitLabelEditing();
    cancelReorder();
    m_devices->endSessions();
    m_blocks->textGhost().clear();
    m_blocks->clearHoverTargets();
    m_state.hoveredArtboardID.reset();
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    syncVisibleBoards();
    m_state.camera.activateGroup(group, defaultGroupViewport());
    m_state.camera.setContentBounds(contentWorldBounds(), m_state.viewSize);
    const QStringList keys = AssetPurpose::groupArtboards(m_viewModel->artboards());
    auto &viewports = m_state.camera.groupViewports();
    for (auto it = viewports.begin(); it != viewports.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = viewports.erase(it);
    }
}

void VXCanvasExperimental::handleArtboardCountChange(qsizetype count)
{
    cancelReorder();
    const auto recent = m_viewModel->takeRecentlyCreatedArtboardIDs();
    const bool grew = m_state.lastKnownArtboardCount < count;
    if (grew && !recent.ids.isEmpty()) {
        CanvasVisibleArtboards visibility(*m_viewModel);
        for (const QUuid &id : recent.ids) {
            const auto artboard = m_viewModel->artboard(id);
            if (artboard && visibility.isVisibleOnCanvas(*artboard, activeLanguage()))
                startEntranceAnimation(id);
        }
    }
    // The boards still entering are left to their entrance; the rest are registered.
    const auto ids = [this] {
        QSet<QUuid> all;
        for (const auto &artboard : m_viewModel->artboards())
            all.insert(artboard->id());
        return all;
    }();
    for (const QUuid &id : m_state.entrance.allIDs()) {
        if (!ids.contains(id))
            forgetEntrance(id);
    }
    syncVisibleBoards();
    if (auto *e = engine()) {
        for (const auto &artboard : shownArtboards()) {
            if (!m_state.entrance.contains(artboard->id()))
                e->registerBoard(artboard, std::nullopt);
        }
    }
    focusPreferredGroup();
    m_state.camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, !reduceMotion());
    if (grew && recent.moveCamera) {
        m_panToNewestTask
            = m_scheduler->schedule(std::chrono::milliseconds(75), [this] { focusLastVisibleArtboard(); });
    }
    m_state.lastKnownArtboardCount = count;
}

void VXCanvasExperimental::focusLastVisibleArtboard()
{
    const auto shown = shownArtboards();
    if (shown.empty())
        return;
    const QRectF r = CanvasGeometry::worldRect(*shown.back());
    const double s = m_state.camera.scale();
    m_state.camera.fly(s,
        QPointF(
            m_state.viewSize.width() * 0.5 - r.center().x() * s, m_state.viewSize.height() * 0.5 - r.center().y() * s),
        0.25);
    updateFrameTimer();
}

void VXCanvasExperimental::handleContentBoundsChange()
{
    focusPreferredGroup();
    m_state.camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, !reduceMotion());
}

void VXCanvasExperimental::handleViewSizeChange(QSizeF size)
{
    cancelReorder();
    m_devices->endSessions();
    m_state.viewSize = size;
    m_state.camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, !reduceMotion());
    updateFrameTimer();
}

void VXCanvasExperimental::handleZoomChange()
{
    // A device drag's handles do not follow a zoom; the drag ends with it.
    if (m_devices->endSessions())
        update();
    // Below the titles' zoom the title editor commits.
    placeLabelEditor();
}

void VXCanvasExperimental::handleWindowResignKey(bool animated)
{
    m_scrollEndTask.cancel();
    m_state.camera.releaseRubberBand(animated);
    cancelReorder();
    m_devices->endSessions();
    updateFrameTimer();
}

CanvasCamera::Viewport VXCanvasExperimental::defaultGroupViewport() const
{
    std::vector<QRectF> rects;
    for (const auto &artboard : shownArtboards())
        rects.push_back(CanvasGeometry::worldRect(*artboard));
    return CanvasCameraCommands::defaultGroupViewport(rects, m_state.viewSize);
}

// --- Titles and accessibility ---

std::vector<CanvasArtboardTitleTarget> VXCanvasExperimental::titleTargets()
{
    std::vector<CanvasArtboardTitleTarget> targets;
    if (m_state.camera.scale() < CanvasGeometry::titleZoomThreshold)
        return targets;
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    for (const auto &group : artboardGroups()) {
        const int count = int(group.artboards.size());
        for (int i = 0; i < count; ++i) {
            const auto &artboard = group.artboards[size_t(i)];
            if (m_state.entrance.contains(artboard->id()) || (m_labelEdit && m_labelEdit->artboardID == artboard->id()))
                continue;
            const QRectF r = geometry.titleLabelRect(*artboard).adjusted(0, -3, 0, 3);
            targets.push_back(
                { artboard->id(), artboard->displayName(), QRectF(r.left() - 18, r.top(), r.width() + 18, r.height()),
                    i, count, count >= 2 && !m_isAddingArtboard, !artboard->variation() });
        }
    }
    return targets;
}

void VXCanvasExperimental::selectArtboard(const QUuid &id)
{
    m_devices->endSessions();
    SelectionOperations(*m_viewModel).setSelection({ VXSelection::artboard(id) });
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    // No device controls until a device is picked again.
    m_viewModel->setCanvasDeviceControlsDismissed(true);
}

void VXCanvasExperimental::moveArtboard(const QUuid &id, int offset)
{
    if (m_isAddingArtboard || m_reorder)
        return;
    for (const auto &group : artboardGroups()) {
        const auto at = std::find_if(
            group.artboards.begin(), group.artboards.end(), [&](const auto &artboard) { return artboard->id() == id; });
        if (at == group.artboards.end())
            continue;
        const auto target = (at - group.artboards.begin()) + offset;
        if (target < 0 || target >= qsizetype(group.artboards.size()))
            return;
        commitTextEditing();
        commitLabelEditing();
        m_state.camera.stopAnimations();
        selectArtboard(id);
        QList<QUuid> ids;
        for (const auto &artboard : group.artboards)
            ids << artboard->id();
        const int from = int(at - group.artboards.begin());
        // The moved artboard goes before the one that stood at the destination.
        const int to = offset < 0 ? int(target) : int(target) + 1;
        ArtboardRowOperations(*m_viewModel).moveArtboards(ids, { from }, to, SelectionOperations::groupKey(**at));
        return;
    }
}

const std::vector<CanvasAccessibilityElement> &VXCanvasExperimental::accessibilityElements()
{
    m_accessibilityElements = CanvasAccessibilityElement::titleElements(
        titleTargets(), [this](const QUuid &id, int offset) { moveArtboard(id, offset); },
        [this](const QUuid &id) { selectArtboard(id); });
    // A pressed handle takes the keyboard, so that the arrow keys move or turn the device.
    CanvasDeviceAccessibility::Actions deviceActions;
    deviceActions.focusMove = [this] {
        m_input.focusDevice();
        setFocus();
    };
    deviceActions.focusRotation = [this](CanvasDeviceRotationKind kind) {
        m_input.focusRotation(kind);
        setFocus();
    };
    deviceActions.nudge = [this](double dx, double dy) { m_devices->nudge(dx, dy); };
    deviceActions.nudgeRotation
        = [this](CanvasDeviceRotationKind kind, double dx, double dy) { m_devices->nudgeRotation(kind, dx, dy); };
    for (auto &element : m_devices->accessibilityElements(deviceActions))
        m_accessibilityElements.push_back(std::move(element));
    if (const auto &groups = artboardGroups(); !groups.empty()) {
        m_accessibilityElements.push_back(CanvasAccessibilityElement::groupHeaderElement(
            groups.front().title, groups.front().resolutionLabel, font()));
    }
    // An element keeps its interface while its artboard stays; a gone one lets it go.
    for (auto it = m_accessibleIDs.begin(); it != m_accessibleIDs.end();) {
        const bool kept = std::any_of(m_accessibilityElements.begin(), m_accessibilityElements.end(),
            [&](const CanvasAccessibilityElement &element) { return element.identifier == it.key(); });
        if (kept) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_accessibleIDs.erase(it);
        }
    }
    return m_accessibilityElements;
}

QAccessibleInterface *VXCanvasExperimental::accessibleElement(int index)
{
    const auto &elements = accessibilityElements();
    if (index < 0 || index >= int(elements.size()))
        return nullptr;
    const QString identifier = elements[size_t(index)].identifier;
    if (const auto found = m_accessibleIDs.constFind(identifier); found != m_accessibleIDs.cend())
        return QAccessible::accessibleInterface(found.value());
    auto *element = new CanvasElementAccessible(this, identifier);
    m_accessibleIDs.insert(identifier, QAccessible::registerAccessibleInterface(element));
    return element;
}

// --- Camera commands ---

void VXCanvasExperimental::zoom(int step)
{
    cancelReorder();
    CanvasCameraCommands(m_state.camera).zoomBy(step, m_state.viewSize, contentWorldBounds());
    updateFrameTimer();
}

void VXCanvasExperimental::zoomToFit()
{
    cancelReorder();
    if (artboardGroups().empty() || !isUsable(m_state.viewSize))
        return;
    const auto shown = shownArtboards();
    flyToFit(ArtboardGroups(shown, m_state.groupCache, m_state.boundsCache).fitRect());
}

void VXCanvasExperimental::flyToFit(const QRectF &worldRect)
{
    CanvasCameraCommands(m_state.camera).flyToFit(worldRect, m_state.viewSize, reduceMotion());
    updateFrameTimer();
}

void VXCanvasExperimental::resetToDefaultViewport()
{
    cancelReorder();
    m_state.camera.stopAnimations();
    const auto viewport = defaultGroupViewport();
    m_state.camera.setScale(viewport.scale);
    m_state.camera.setOffset(viewport.offset);
    m_state.camera.setContentBounds(contentWorldBounds(), m_state.viewSize);
    updateFrameTimer();
}

void VXCanvasExperimental::focusArtboard(const QUuid &id)
{
    focusPreferredGroup();
    if (!m_state.visibleArtboardIDs.contains(id))
        return;
    const auto artboard = m_viewModel->artboard(id);
    if (!artboard)
        return;
    if (!isUsable(m_state.viewSize)) {
        // Replayed by the first resize to a usable size; a newer request replaces it.
        m_pendingFocus = PendingFocus(id);
        return;
    }
    const QRectF r = CanvasGeometry::worldRect(*artboard);
    const double s = m_state.camera.scale();
    m_state.camera.fly(s,
        QPointF(
            m_state.viewSize.width() * 0.5 - r.center().x() * s, m_state.viewSize.height() * 0.5 - r.center().y() * s),
        0.25);
    updateFrameTimer();
}

void VXCanvasExperimental::focusArtboards(const QList<QUuid> &ids)
{
    focusPreferredGroup();
    if (!isUsable(m_state.viewSize)) {
        m_pendingFocus = PendingFocus(ids);
        return;
    }
    QRectF united;
    bool any = false;
    for (const auto &artboard : shownArtboards()) {
        if (!ids.contains(artboard->id()))
            continue;
        const QRectF r = CanvasGeometry::worldRect(*artboard);
        united = any ? united.united(r) : r;
        any = true;
    }
    if (any)
        flyToFit(united);
}

void VXCanvasExperimental::replayPendingFocus()
{
    if (!m_pendingFocus || !isUsable(m_state.viewSize))
        return;
    const PendingFocus request = *std::exchange(m_pendingFocus, std::nullopt);
    if (const auto *id = std::get_if<QUuid>(&request))
        focusArtboard(*id);
    else
        focusArtboards(std::get<QList<QUuid>>(request));
}

// --- Navigation ---

void VXCanvasExperimental::haltCameraMotion()
{
    m_scrollEndTask.cancel();
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    camera.clearUnresistedPanOffset();
    camera.setAcceptsPanMomentum(true);
    camera.pan({ 0, 0 }, true);
}

void VXCanvasExperimental::handleScroll(QWheelEvent *event)
{
    if (m_reorder || m_devices->isDragging())
        return;
    // Ctrl+wheel zooms about the pointer, as the image and vector editors of Linux do.
    if (event->modifiers() & Qt::ControlModifier) {
        zoomByWheel(*event);
        return;
    }
    m_scrollEndTask.cancel();
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollBegin)
        haltCameraMotion();
    CanvasCamera &camera = m_state.camera;
    camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, false);
    const bool animated = !reduceMotion();
    double dx = 0;
    double dy = 0;
    if (!event->pixelDelta().isNull()) {
        dx = event->pixelDelta().x();
        dy = event->pixelDelta().y();
    } else {
        // A wheel that counts in notches: one line per notch.
        dx = event->angleDelta().x() / 120.0 * wheelLinePoints;
        dy = event->angleDelta().y() / 120.0 * wheelLinePoints;
    }
    // Shift turns an upright wheel sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && dx == 0)
        std::swap(dx, dy);
    if (dx != 0 || dy != 0) {
        if (phase == Qt::ScrollMomentum) {
            camera.applyMomentum({ dx, dy }, animated);
        } else {
            camera.stopAnimations();
            camera.pan({ dx, dy }, animated);
        }
        notePanForHint(dx, dy);
    }
    if (phase == Qt::ScrollEnd) {
        m_scrollEndTask.cancel();
        camera.releaseRubberBand(animated);
    } else if (phase == Qt::NoScrollPhase) {
        m_scrollEndTask = m_scheduler->schedule(std::chrono::milliseconds(60), [this] {
            m_state.camera.releaseRubberBand(!reduceMotion());
            updateFrameTimer();
        });
    }
    updateFrameTimer();
}

void VXCanvasExperimental::zoomByWheel(const QWheelEvent &event)
{
    const double notches
        = event.angleDelta().y() != 0 ? event.angleDelta().y() / 120.0 : event.pixelDelta().y() / wheelPixelsPerNotch;
    if (notches == 0)
        return;
    m_scrollEndTask.cancel();
    cancelReorder();
    // The editors forward their wheel events, whose positions are their own.
    const QPointF anchor = mapFromGlobal(event.globalPosition());
    m_state.cursorPosition = anchor;
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    camera.clearUnresistedPanOffset();
    const double scale = std::clamp(
        camera.scale() * std::pow(wheelZoomStep, notches), CanvasCamera::minimumScale, CanvasCamera::maximumScale);
    camera.zoom(scale, anchor);
    placeTextEditor();
    placeLabelEditor();
    updateFrameTimer();
    update();
}

void VXCanvasExperimental::handleMagnify(double factor)
{
    if (m_devices->isDragging())
        return;
    cancelReorder();
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    double s = factor * camera.scale();
    camera.clearUnresistedPanOffset();
    camera.setAcceptsPanMomentum(false);
    if (s > CanvasCamera::maximumScale)
        s = CanvasCamera::maximumScale;
    else if (s < CanvasCamera::minimumScale)
        s = CanvasCamera::minimumScale - 0.02 * (1 - 1 / ((CanvasCamera::minimumScale - s) / 0.007 + 1));
    camera.zoom(s, m_state.cursorPosition);
    camera.setContentBounds(contentWorldBounds(), m_state.viewSize);
    placeTextEditor();
    placeLabelEditor();
}

void VXCanvasExperimental::handleMagnifyEnd()
{
    if (m_state.camera.scale() < CanvasCamera::minimumScale)
        m_state.camera.endMagnify(m_state.cursorPosition);
    updateFrameTimer();
}

void VXCanvasExperimental::handlePan(QSizeF by)
{
    if (m_devices->isDragging())
        return;
    m_scrollEndTask.cancel();
    cancelReorder();
    CanvasCamera &camera = m_state.camera;
    camera.stopAnimations();
    camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, false);
    camera.pan(by, !reduceMotion());
    notePanForHint(by.width(), by.height());
}

void VXCanvasExperimental::handlePanEnded()
{
    m_scrollEndTask.cancel();
    m_state.camera.releaseRubberBand(!reduceMotion());
    updateFrameTimer();
}

void VXCanvasExperimental::notePanForHint(double dx, double dy)
{
    if (m_reportedFirstPan)
        return;
    m_state.camera.userPanAccumulation += std::abs(dx) + std::abs(dy);
    if (m_state.camera.userPanAccumulation >= 50) {
        m_reportedFirstPan = true;
        if (m_onFirstPan)
            m_onFirstPan();
        m_panHint->hasPannedCanvasChanged(true);
    }
}

// --- Pointer ---

void VXCanvasExperimental::handleMouseDown(QPointF at, Qt::KeyboardModifiers modifiers)
{
    if (m_reorder)
        return;
    haltCameraMotion();
    m_suppressReorderMouseUntilUp = false;
    commitLabelEditing();
    m_pressPoint = at;
    if (const auto tool = m_viewModel->armedShapeTool(); tool && m_drags->beginShapeDraw(*tool, at))
        return;
    if (m_blocks->beginBlockResize(at))
        return;
    if (m_devices->beginRotation(at) || m_devices->beginMove(at)) {
        update();
        return;
    }
    if (m_textEdit) {
        // Inside the edited text the editor has the press; outside it ends the edit, and
        // that is all the press does.
        const auto artboard = m_viewModel->artboard(m_textEdit->artboardID);
        const auto layout = artboard ? InlineTextEditorLayout::make(
                                *artboard, m_textEdit->blockID, tileScreenRect(*artboard), m_textEdit->liveText)
                                     : std::nullopt;
        if (!layout || !layout->blockFrame.adjusted(-4, -4, 4, 4).contains(at))
            commitTextEditing();
        return;
    }
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto artboard = geometry.artboardAt(at);
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (artboard) {
            QSet<VXSelection> selection = m_viewModel->selection();
            const auto entry = VXSelection::artboard(artboard->id());
            if (!selection.remove(entry))
                selection.insert(entry);
            SelectionOperations(*m_viewModel).setSelection(selection);
            m_viewModel->setActiveTextBlockID(std::nullopt);
            m_viewModel->setActiveImageBlockID(std::nullopt);
        } else {
            beginMarquee(at, true);
        }
        return;
    }
    for (const auto &title : titleTargets()) {
        if (!title.screenRect.contains(at))
            continue;
        if (title.canReorder)
            beginReorder(title, at);
        // Without a drag to wait for, the press selects at once.
        if (!m_reorder)
            selectArtboard(title.id);
        return;
    }
    if (m_drags->pressMarginRail(at, false) || m_drags->pressBlock(at))
        return;
    if (artboard && m_devices->pickDevice(at))
        return;
    if (artboard) {
        SelectionOperations(*m_viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        m_viewModel->setCanvasDeviceControlsDismissed(true);
        return;
    }
    beginMarquee(at, false);
}

void VXCanvasExperimental::beginMarquee(QPointF at, bool additive)
{
    m_state.marqueeStart = at;
    m_state.marqueeCurrent = at;
    m_state.marqueeAdditive = additive;
    m_state.marqueeBaseSelection = additive ? m_viewModel->selection() : QSet<VXSelection> {};
    m_state.didDragMarquee = false;
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
}

void VXCanvasExperimental::handleMouseDragged(QSizeF by, QPointF to, Qt::KeyboardModifiers modifiers)
{
    if (m_suppressReorderMouseUntilUp)
        return;
    if (m_blocks->ownsPointer()) {
        m_blocks->updateBlockResize(to, modifiers);
        return;
    }
    if (m_drags->dragShape(to, modifiers))
        return;
    if (m_suppressReorderMouseUntilUp)
        return;
    if (m_reorder) {
        dragReorder(to);
        return;
    }
    if (m_devices->drag(to, modifiers)) {
        update();
        return;
    }
    if (m_textEdit)
        return;
    if (m_state.marqueeStart) {
        updateMarquee(to);
        return;
    }
    if (m_drags->dragBlock(by, to))
        return;
    handlePan(by);
}

void VXCanvasExperimental::updateMarquee(QPointF current)
{
    m_state.marqueeCurrent = current;
    if (!m_state.didDragMarquee && !CanvasMarquee::hasLeftClickDistance(*m_state.marqueeStart, current))
        return;
    m_state.didDragMarquee = true;
    const QRectF rect = QRectF(*m_state.marqueeStart, current).normalized();
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    QSet<VXSelection> selection = m_state.marqueeBaseSelection;
    for (const auto &artboard : geometry.artboardsIntersecting(rect))
        selection.insert(VXSelection::artboard(artboard->id()));
    SelectionOperations(*m_viewModel).setSelection(selection);
    update();
}

void VXCanvasExperimental::handleMouseUp()
{
    m_scrollEndTask.cancel();
    m_suppressReorderMouseUntilUp = false;
    if (m_blocks->ownsPointer())
        m_blocks->finishBlockResize();
    if (m_drags->finishShapeDraw()) {
        if (const auto shape = m_hoverCursor.endDrawCursor())
            setCursor(*shape);
    }
    if (std::exchange(m_suppressReorderMouseUntilUp, false)) {
        // An Escape ended the reorder under the button: the rest of the press is ignored.
    } else if (m_reorder) {
        endReorder();
    }
    m_devices->mouseUp();
    if (!m_drags->endMarginDrag() && !m_state.marqueeStart)
        m_drags->endBlockDrag();
    if (m_state.marqueeStart && !m_state.didDragMarquee && !m_state.marqueeAdditive) {
        // A plain click on the empty canvas.
        SelectionOperations(*m_viewModel).setSelection({});
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
    }
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_state.didDragMarquee = false;
    m_pressPoint.reset();
    // A drag that panned past the limits springs back.
    m_state.camera.releaseRubberBand(!reduceMotion());
    updateFrameTimer();
    update();
}

void VXCanvasExperimental::handleHover(std::optional<QPointF> at)
{
    if (!at) {
        m_state.isPointerInsideCanvas = false;
        if (const auto shape = m_hoverCursor.pointerLeft())
            setCursor(*shape);
        return;
    }
    m_state.isPointerInsideCanvas = true;
    m_state.cursorPosition = *at;
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto artboard = geometry.artboardAt(*at);
    const std::optional<QUuid> hovered = artboard ? std::optional(artboard->id()) : std::nullopt;
    if (hovered != m_state.hoveredArtboardID) {
        m_state.hoveredArtboardID = hovered;
        update();
    }
    m_blocks->updateHoverTargets(*at);
    CanvasHoverCursor::Probe probe;
    probe.canDrawShape = m_viewModel->armedShapeTool() && !m_reorder && artboard;
    probe.resizeHandle = m_blocks->hoverCursor(*at);
    probe.hand = m_input.hoverCursor(*at);
    probe.isMarginDragRunning = m_drags->marginDrag().has_value();
    probe.isOverMarginRail = m_drags->marginRailHit(*at, m_textEdit.has_value()).has_value();
    if (const auto shape = m_hoverCursor.hover(probe))
        setCursor(*shape);
    else if (!probe.hand && cursor().shape() == Qt::OpenHandCursor)
        setCursor(Qt::ArrowCursor);
}

// --- Keyboard, context menu, add tiles ---

void VXCanvasExperimental::handleArrowKey(ArrowDirection direction)
{
    if (m_textEdit)
        return;
    const auto &selection = m_viewModel->selection();
    if (selection.size() != 1)
        return;
    const QUuid selected = selection.begin()->artboardID;
    auto candidates = shownArtboards();
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const auto &a, const auto &b) { return a->position().x < b->position().x; });
    const auto at = std::find_if(
        candidates.begin(), candidates.end(), [&](const auto &artboard) { return artboard->id() == selected; });
    if (at == candidates.end())
        return;
    const int step = direction == ArrowDirection::right ? 1 : -1;
    std::shared_ptr<VXArtboard> target;
    const auto &current = *at;
    if (current->sizePresetID()) {
        const QString key = SelectionOperations::groupKey(*current);
        std::vector<std::shared_ptr<VXArtboard>> group;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(group),
            [&](const auto &artboard) { return SelectionOperations::groupKey(*artboard) == key; });
        const auto index = std::find(group.begin(), group.end(), current) - group.begin();
        if (index + step >= 0 && index + step < qsizetype(group.size()))
            target = group[size_t(index + step)];
    }
    if (!target) {
        const auto index = at - candidates.begin();
        if (index + step < 0 || index + step >= qsizetype(candidates.size()))
            return;
        target = candidates[size_t(index + step)];
    }
    SelectionOperations(*m_viewModel).setSelection({ VXSelection::artboard(target->id()) });
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    const QRectF w = CanvasGeometry::worldRect(*target);
    const double s = m_state.camera.scale();
    m_state.camera.fly(s,
        QPointF(
            m_state.viewSize.width() * 0.5 - w.center().x() * s, m_state.viewSize.height() * 0.5 - w.center().y() * s),
        0.35);
    updateFrameTimer();
}

std::unique_ptr<QMenu> VXCanvasExperimental::handleRightClick(QPointF at)
{
    commitTextEditing();
    commitLabelEditing();
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    std::vector<CanvasContextAction> actions;
    const auto artboard = geometry.artboardAt(at);
    const VXTextBlock *text = artboard ? m_drags->textBlockHit(*artboard, at) : nullptr;
    // A linked variant's pictures cannot be edited here: the click is the artboard's.
    const VXImageBlock *image = artboard && !text && !CanvasBlockOverlayGeometry::isImageLinkedToSource(*artboard)
        ? m_drags->imageBlockHit(*artboard, at)
        : nullptr;
    if (text || image) {
        const QUuid blockID = text ? text->id : image->id;
        const bool isShape = image && image->isShape();
        SelectionOperations(*m_viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
        m_viewModel->setActiveTextBlockID(text ? std::optional(blockID) : std::nullopt);
        m_viewModel->setActiveImageBlockID(image ? std::optional(blockID) : std::nullopt);
        m_viewModel->setInspectorActiveSection(
            text ? VXDetailSection::text : (isShape ? VXDetailSection::shapes : VXDetailSection::images));
        actions = text ? TextBlockOperations(*m_viewModel).contextMenuActions(blockID, artboard->id())
                       : ImageBlockOperations(*m_viewModel).contextMenuActions(blockID, artboard->id());
    } else if (artboard) {
        const auto entry = VXSelection::artboard(artboard->id());
        // A right click inside a multiple selection keeps it, so its actions apply to all.
        if (!m_viewModel->selection().contains(entry))
            SelectionOperations(*m_viewModel).setSelection({ entry });
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        actions = ContextMenuOperations(*m_viewModel).contextMenuActions(artboard->id());
    } else {
        actions = ContextMenuOperations(*m_viewModel).canvasContextMenuActions();
    }
    const QPointer<VXCanvasExperimental> self(this);
    CanvasContextMenu::Handlers handlers { [self](const QUuid &id) {
                                              if (self)
                                                  self->beginLabelEdit(id);
                                          },
        [self](const QUuid &artboardID, const QUuid &blockID) {
            if (!self)
                return;
            const QString file
                = QFileDialog::getOpenFileName(self, tr("Replace Image"), {}, tr("Images (*.png *.jpg *.jpeg)"));
            if (!file.isEmpty())
                ImageBlockOperations(*self->m_viewModel)
                    .replaceImageBlockImage(blockID, artboardID, QUrl::fromLocalFile(file));
        },
        m_viewModel->activeImageBlockID() };
    auto menu
        = CanvasContextMenu::make(actions, artboard ? std::optional(artboard->id()) : std::nullopt, handlers, this);
    std::vector<CanvasContextMenu::DeviceEntry> devices;
    const auto shown = DeviceOperations(*m_viewModel).canvasDeviceSelection();
    for (const CanvasDeviceHit &hit : m_devices->hits(at)) {
        // A device that went away meanwhile is left out.
        const auto owner = m_viewModel->artboard(hit.selection.artboardID);
        if (!owner)
            continue;
        const auto &models = owner->models();
        const auto model = std::find_if(
            models.begin(), models.end(), [&](const auto &m) { return m->id() == hit.selection.modelID; });
        if (model == models.end())
            continue;
        devices.push_back({ hit.selection,
            CanvasContextMenu::deviceTitle(model - models.begin(), (*model)->instanceLabel(), owner->name()),
            shown == hit.selection });
    }
    CanvasContextMenu::addDeviceSelectionMenu(*menu, devices, [self](const DeviceSelection &device) {
        if (self)
            DeviceOperations(*self->m_viewModel).selectDevice(device);
    });
    if (menu->actions().isEmpty())
        return nullptr;
    return menu;
}

void VXCanvasExperimental::handleAddArtboard(const QUuid &artboardID)
{
    if (m_isAddingArtboard || m_reorder || !m_onAddArtboardToGroup)
        return;
    commitTextEditing();
    commitLabelEditing();
    m_state.camera.stopAnimations();
    m_onAddArtboardToGroup(artboardID);
}

// --- Entrances ---

void VXCanvasExperimental::startEntranceAnimation(const QUuid &id)
{
    m_state.entrance.pending.insert(id, m_state.camera.now());
    m_state.isEntranceActive = true;
    updateFrameTimer();
}

void VXCanvasExperimental::forgetEntrance(const QUuid &id)
{
    m_state.entrance.remove(id);
    m_state.entranceClock.remove(id);
}

void VXCanvasExperimental::commitEntrance(const QUuid &id)
{
    auto *e = engine();
    const auto artboard = m_viewModel->artboard(id);
    if (!e || !artboard || !CanvasVisibleArtboards(*m_viewModel).isVisibleOnCanvas(*artboard, activeLanguage())) {
        forgetEntrance(id);
        return;
    }
    m_state.entrance.awaitingFirstBake.insert(id);
    e->registerBoard(artboard, std::nullopt);
    e->syncBoard(*artboard);
    e->markDirty(id);
    m_panorama->startPrefetchTask(artboard);
    updateSpanPlan();
}

void VXCanvasExperimental::applyEntranceFrame(const EntranceFrame &frame, double now)
{
    EntranceAnimationState &entrance = m_state.entrance;
    QList<QUuid> stale;
    for (const QUuid &id : entrance.staleIDs(now)) {
        if (!frame.drawn.contains(id))
            stale << id;
    }
    for (const QUuid &id : frame.started) {
        entrance.pending.remove(id);
        entrance.animating.insert(id, m_state.camera.now());
    }
    for (const QUuid &id : frame.finished) {
        if (!entrance.animating.remove(id))
            continue;
        entrance.awaitingCommit.insert(id, m_state.camera.now());
        m_state.entranceClock.remove(id);
    }
    for (const QUuid &id : frame.commit) {
        if (entrance.awaitingCommit.remove(id))
            commitEntrance(id);
    }
    for (const QUuid &id : stale) {
        if (!entrance.contains(id) || entrance.awaitingFirstBake.contains(id))
            continue;
        entrance.pending.remove(id);
        entrance.animating.remove(id);
        entrance.awaitingCommit.remove(id);
        m_state.entranceClock.remove(id);
        commitEntrance(id);
    }
    for (const QUuid &id : frame.arrived)
        entrance.awaitingFirstBake.remove(id);
    if (m_state.isEntranceActive && entrance.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_state.entrance.isEmpty())
                    m_state.isEntranceActive = false;
                updateFrameTimer();
            },
            Qt::QueuedConnection);
    }
}

// --- Frames ---

void VXCanvasExperimental::frameTick()
{
    m_state.camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, false);
    m_state.camera.tick(m_state.camera.now());
    placeTextEditor();
    tickReorder();
    update();
    updateFrameTimer();
}

void VXCanvasExperimental::updateFrameTimer()
{
    const CanvasCamera &camera = m_state.camera;
    // Read through the tracked getters, so that a new flight wakes the timer.
    const bool moving = camera.flight() || camera.panSpringX() || camera.panSpringY();
    if (moving || m_state.isEntranceActive || isReorderLive()) {
        if (!m_frameTimer.isActive())
            m_frameTimer.start();
    } else if (m_frameTimer.isActive()) {
        m_frameTimer.stop();
    }
}

void VXCanvasExperimental::syncChrome()
{
    const QSize zoomSize = m_zoomIndicator->sizeHint();
    m_zoomIndicator->setGeometry(
        width() - 12 - zoomSize.width(), height() - 12 - zoomSize.height(), zoomSize.width(), zoomSize.height());
    QSet<QString> shown;
    const QRectF bounds(rect());
    for (const auto &target : allGroupAddTargets()) {
        if (!target.screenRect.intersects(bounds))
            continue;
        shown.insert(target.id);
        auto *button = m_addButtons.value(target.id);
        if (!button) {
            button = new CanvasGroupAddButton(target.id, target.label, this);
            m_addButtons.insert(target.id, button);
            button->show();
        }
        button->setLabel(target.label);
        // A reorder disables the tiles as adding does; Space sends their clicks to the canvas.
        button->setEnabled(!m_isAddingArtboard && !m_reorder);
        button->setAttribute(Qt::WA_TransparentForMouseEvents, m_input.isSpaceHeld() || m_input.isSpacePanning());
        disconnect(button, &QAbstractButton::clicked, this, nullptr);
        connect(button, &QAbstractButton::clicked, this,
            [this, artboardID = target.artboardID] { handleAddArtboard(artboardID); });
        const QRect frame = target.screenRect.toAlignedRect();
        if (button->geometry() != frame)
            button->setGeometry(frame);
    }
    for (auto it = m_addButtons.begin(); it != m_addButtons.end();) {
        if (shown.contains(it.key())) {
            ++it;
        } else {
            // Gone from the canvas at once, not when the event loop gets to deleting it.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_addButtons.erase(it);
        }
    }
    m_zoomIndicator->raise();
}

// --- Qt events ---

void VXCanvasExperimental::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF size(width(), height());
    const bool dark = isDark();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    EntranceFrame entrance;
    const double now = m_state.camera.now();
    m_paintWatch = ObservationTracking::track(
        [&] {
            const auto &artboards = m_viewModel->artboards();
            const auto &selection = m_viewModel->selection();
            std::optional<QUuid> edited;
            if ((m_viewModel->activeTextBlockID() || m_viewModel->activeImageBlockID()) && selection.size() == 1)
                edited = selection.begin()->artboardID;
            CanvasPaintScene scene { m_state, artboards, selection, imageStore(), dark, devicePixelRatioF(),
                m_roundCorners, edited };
            m_state.renamingArtboardID = m_labelEdit ? std::optional(m_labelEdit->artboardID) : std::optional<QUuid>();
            if (isReorderLive())
                m_painter.setTilePlacement(
                    [session = m_reorder](const QUuid &id) { return session->rect(id); }, m_reorder->draggedID());
            else
                m_painter.setTilePlacement({}, std::nullopt);
            m_painter.drawGrid(p, size, scene);
            m_painter.drawArtboardTiles(p, size, scene, now, entrance);
            m_painter.drawArtboardOutlines(p, size, scene);
            m_painter.drawDropTargetHighlight(p, size, scene);
            m_painter.drawArtboardTitles(p, size, scene);
            drawSkeletonBars(p);
            m_blocks->paintBlockOverlays(p, size, m_state.hoveredArtboardID,
                m_textEdit ? std::optional(m_textEdit->blockID) : std::nullopt, m_drags->draggedImageBlockID(),
                m_reorder && m_reorder->phase() != CanvasArtboardReorderSession::Phase::pending, dark);
            m_drags->paintShapeDrawPreview(p);
            m_devices->paint(
                p, dark, m_state.isPointerInsideCanvas ? std::optional(m_state.cursorPosition) : std::nullopt);
            m_painter.drawMarquee(p, scene);
            drawReorder(p);
            // The shown artboards are one screenshot group.
            const auto &groups = artboardGroups();
            if (!groups.empty())
                m_painter.drawGroupHeader(p, groups.front(), dark);
            m_drags->paintDragPreviews(p);
            m_blocks->paintGhost(p);
        },
        [this] { update(); }, ObservationRegistrar::Phase::DidSet);
    if (engine())
        applyEntranceFrame(entrance, now);
    updateDeviceMoveTarget();
    placeLabelEditor();
}

void VXCanvasExperimental::updateDeviceMoveTarget()
{
    m_deviceMoveTarget = m_devices->moveTarget();
    m_deviceRotationTargets = m_devices->rotationTargets();
    m_input.setDeviceMoveTarget(m_deviceMoveTarget);
    m_input.setRotationTargets(m_deviceRotationTargets);
}

void VXCanvasExperimental::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_appeared)
        handleViewSizeChange(QSizeF(size()));
    syncChrome();
    m_panHintOverlay->reposition();
    replayPendingFocus();
}

void VXCanvasExperimental::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_state.viewSize = QSizeF(size());
    m_lastGroupID = SelectionOperations(*m_viewModel).currentScreenshotGroupID();
    syncVisibleBoards();
    focusPreferredGroup();
    m_lastContentBounds = contentWorldBounds();
    evaluate();
    m_panHint->appear();
    replayPendingFocus();
}

void VXCanvasExperimental::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    handleWindowResignKey(false);
    m_panHint->disappear();
}

void VXCanvasExperimental::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_input.setInteractionEnabled(isEnabled());
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        handleWindowResignKey(!reduceMotion());
    if (event->type() == QEvent::PaletteChange)
        update();
}

void VXCanvasExperimental::wheelEvent(QWheelEvent *event)
{
    handleScroll(event);
    event->accept();
}

bool VXCanvasExperimental::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        m_state.cursorPosition = gesture->position();
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            m_input.magnify(gesture->value());
            return true;
        case Qt::EndNativeGesture:
            m_input.magnifyEnded();
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (m_deviceMoveTarget && m_deviceMoveTarget->screenRect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(),
                tr("Drag to move. Hold Shift to move only horizontally or vertically. Arrow keys nudge; Shift moves "
                   "farther. Escape cancels a drag."),
                this, m_deviceMoveTarget->screenRect.toAlignedRect());
        } else if (const auto ring = std::find_if(m_deviceRotationTargets.begin(), m_deviceRotationTargets.end(),
                       [&](const auto &target) { return target.screenRect.contains(help->pos()); });
                   ring != m_deviceRotationTargets.end()) {
            QToolTip::showText(
                help->globalPos(), CanvasDeviceManipulators::hint(ring->kind), this, ring->screenRect.toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Delete and Backspace go to the canvas first, before the menu's "Delete Selection";
        // what the canvas declines (no block or device to delete) the menu still gets.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            && m_input.keyDown(key->key(), key->modifiers(), key->isAutoRepeat())) {
            m_deleteTakenBeforeShortcuts = true;
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void VXCanvasExperimental::mousePressEvent(QMouseEvent *event)
{
    press(*event, 1);
}

void VXCanvasExperimental::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(*event, 2);
}

void VXCanvasExperimental::press(const QMouseEvent &event, int clickCount)
{
    setFocus(Qt::MouseFocusReason);
    m_state.cursorPosition = event.position();
    if (event.button() != Qt::LeftButton)
        return;
    m_input.mouseDown(event.position(), clickCount, event.modifiers());
}

void VXCanvasExperimental::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF previous = m_state.cursorPosition;
    const QPointF at = event->position();
    if (event->buttons() & Qt::LeftButton) {
        m_state.cursorPosition = at;
        m_input.mouseDragged(at, at.x() - previous.x(), at.y() - previous.y(), event->modifiers());
        return;
    }
    handleHover(at);
}

void VXCanvasExperimental::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_input.mouseUp();
}

void VXCanvasExperimental::contextMenuEvent(QContextMenuEvent *event)
{
    if (auto menu = handleRightClick(event->pos())) {
        menu->exec(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void VXCanvasExperimental::keyPressEvent(QKeyEvent *event)
{
    if (std::exchange(m_deleteTakenBeforeShortcuts, false)
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        event->accept();
        return;
    }
    if (m_input.keyDown(event->key(), event->modifiers(), event->isAutoRepeat())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VXCanvasExperimental::keyReleaseEvent(QKeyEvent *event)
{
    if (m_input.keyUp(event->key(), event->isAutoRepeat())) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

namespace {

// Where typing belongs: text fields keep the keyboard; lists keep it except for Space.
bool isTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

void VXCanvasExperimental::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (isEnabled()) {
        const QWidget *focused = QApplication::focusWidget();
        if (!focused || (!isTextInput(focused) && !qobject_cast<const QAbstractItemView *>(focused)))
            setFocus(Qt::MouseFocusReason);
    }
    m_input.pointerEntered();
}

bool VXCanvasExperimental::eventFilter(QObject *watched, QEvent *event)
{
    // Space over the canvas while a sidebar list has the keyboard arms the hand tool.
    if (event->type() == QEvent::KeyPress && watched != this) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *list = qobject_cast<QAbstractItemView *>(watched);
        if (list && list->window() == window() && list->hasFocus() && m_input.isPointerInside()
            && m_input.takesSpaceFromList(key->key(), key->modifiers(), key->isAutoRepeat())) {
            setFocus(Qt::OtherFocusReason);
            m_input.keyDown(key->key(), key->modifiers(), key->isAutoRepeat());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VXCanvasExperimental::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_input.pointerExited();
    handleHover(std::nullopt);
}

void VXCanvasExperimental::dragEnterEvent(QDragEnterEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_input.dragEntered(event->position());
}

void VXCanvasExperimental::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_input.dragUpdated(event->position());
}

void VXCanvasExperimental::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    m_input.dragExited();
}

void VXCanvasExperimental::dropEvent(QDropEvent *event)
{
    const QList<QUrl> files = event->mimeData() ? CanvasInputRouter::fileURLs(*event->mimeData()) : QList<QUrl> {};
    if (m_input.performDrop(files, event->position())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// --- Input ---

void VXCanvasExperimental::bindInput()
{
    auto &c = m_input.callbacks;
    c.onCancelInteraction = [this] { return cancelInteraction(); };
    c.onMagnify = [this](double factor) { handleMagnify(factor); };
    c.onMagnifyEnd = [this] { handleMagnifyEnd(); };
    c.onMouseDown = [this](QPointF at, Qt::KeyboardModifiers modifiers) { handleMouseDown(at, modifiers); };
    c.onMouseDragged = [this](QPointF at, double dx, double dy, Qt::KeyboardModifiers modifiers) {
        handleMouseDragged(QSizeF(dx, dy), at, modifiers);
    };
    c.onMouseUp = [this] { handleMouseUp(); };
    c.onPan = [this](double dx, double dy) { handlePan(QSizeF(dx, dy)); };
    c.onPanBegan = [this] { haltCameraMotion(); };
    c.onPanEnded = [this] { handlePanEnded(); };
    c.onDoubleClick = [this](QPointF at) { handleDoubleClick(at); };
    c.onArrowKey = [this](ArrowDirection direction) { handleArrowKey(direction); };
    c.onDeviceArrowKey = [this](double dx, double dy) { return handleDeviceArrowKey(dx, dy); };
    c.onNudgeDeviceRotation
        = [this](CanvasDeviceRotationKind kind, double dx, double dy) { m_devices->nudgeRotation(kind, dx, dy); };
    c.onDeleteKey = [this] { return handleDeleteKey(); };
    c.onDragEntered = [this](QPointF at) { handleDragEntered(at); };
    c.onDragUpdated = [this](QPointF at) { handleDragUpdated(at); };
    c.onDragExited = [this] { handleDragExited(); };
    c.onPerformDrop = [this](const QList<QUrl> &urls, QPointF at) { handlePerformDrop(urls, at); };
    m_input.onCursorChange = [this](Qt::CursorShape shape) {
        setCursor(shape);
        syncChrome();
    };
}

UndoCoordinating *VXCanvasExperimental::undoCoordinator() const
{
    if (m_undoCoordinator)
        return m_undoCoordinator.get();
    return m_viewModel->undoCoordinator().get();
}

bool VXCanvasExperimental::handleDeviceArrowKey(double dx, double dy)
{
    if (!m_devices->selectedDeviceGeometry())
        return false;
    // A drag under way ends first, so that the key always moves the device.
    m_devices->endSessions();
    m_devices->nudge(dx, dy);
    return true;
}

bool VXCanvasExperimental::handleDeleteKey()
{
    if (cancelReorderInteraction())
        return true;
    // The key belongs to an open editor.
    if (m_textEdit || m_labelEdit)
        return false;
    const auto &selection = m_viewModel->selection();
    const auto artboard = selection.size() == 1 ? m_viewModel->artboard(selection.begin()->artboardID) : nullptr;
    if (!artboard)
        return false;
    // Only a device that is there takes the key; with none left the menu gets it.
    DeviceOperations devices(*m_viewModel);
    QMimeData unused;
    if (devices.activeDeviceModelID(artboard->id())
        && devices.performDeviceCommand(DeviceCommand::deleteDevice, unused))
        return true;
    const auto has = [](const auto &blocks, const std::optional<QUuid> &id) {
        return id && std::any_of(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == *id; });
    };
    // Text blocks go even on a variant whose texts follow the source.
    if (has(artboard->textBlocks(), m_viewModel->activeTextBlockID())) {
        TextBlockOperations(*m_viewModel).deleteTextBlock(*m_viewModel->activeTextBlockID(), artboard->id());
        return true;
    }
    if (has(artboard->imageBlocks(), m_viewModel->activeImageBlockID())) {
        if (CanvasBlockOverlayGeometry::isImageLinkedToSource(*artboard))
            m_drags->showLinkedBanner(true);
        else
            ImageBlockOperations(*m_viewModel).deleteImageBlock(*m_viewModel->activeImageBlockID(), artboard->id());
        return true;
    }
    return false;
}

void VXCanvasExperimental::handleDoubleClick(QPointF at)
{
    cancelReorder();
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto artboard = geometry.artboardAt(at);
    if (artboard) {
        if (const VXTextBlock *block = m_drags->textBlockHit(*artboard, at)) {
            beginTextEditing(artboard->id(), block->id);
            return;
        }
        // A picture is pressed again, not edited.
        if (m_drags->imageBlockHit(*artboard, at)) {
            handleMouseDown(at, {});
            return;
        }
        if (m_devices->pickDevice(at))
            return;
    }
    if (const auto titled = titleTarget(at)) {
        selectArtboard(titled->id());
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        beginLabelEdit(titled->id());
        return;
    }
    if (artboard)
        focusArtboard(artboard->id());
}

void VXCanvasExperimental::handleDragEntered(QPointF at)
{
    m_blocks->fileDragHold().begin(engine());
    handleDragUpdated(at);
}

void VXCanvasExperimental::handleDragUpdated(QPointF at)
{
    m_dropHighlightEnd.cancel();
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto artboard = geometry.artboardAt(at);
    const std::optional<QUuid> target = artboard ? std::optional(artboard->id()) : std::nullopt;
    if (target != m_state.dropTargetArtboardID) {
        m_state.dropTargetArtboardID = target;
        update();
    }
}

void VXCanvasExperimental::handleDragExited()
{
    m_blocks->fileDragHold().end(engine());
    m_dropHighlightEnd.cancel();
    m_state.dropTargetArtboardID.reset();
    update();
}

void VXCanvasExperimental::handlePerformDrop(const QList<QUrl> &urls, QPointF at)
{
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto artboard = geometry.artboardAt(at);
    if (!artboard) {
        handleDragExited();
        return;
    }
    DroppedFileOperations(*m_viewModel).addDeviceForDroppedImage(urls, artboard->id());
    m_state.dropTargetArtboardID.reset();
    update();
    // The engine keeps rendering a moment longer while the image is placed.
    m_dropHighlightEnd
        = m_scheduler->schedule(std::chrono::milliseconds(1500), [this] { m_blocks->fileDragHold().end(engine()); });
}

// --- Inline text editing ---

void VXCanvasExperimental::beginTextEditing(const QUuid &artboardID, const QUuid &blockID)
{
    commitTextEditing();
    const auto artboard = m_viewModel->artboard(artboardID);
    if (!artboard)
        return;
    const auto &blocks = artboard->textBlocks();
    const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == blockID; });
    const auto layout = InlineTextEditorLayout::make(*artboard, blockID, tileScreenRect(*artboard));
    if (block == blocks.end() || !layout)
        return;
    SelectionOperations(*m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_viewModel->setActiveTextBlockID(blockID);
    m_viewModel->setInspectorActiveSection(VXDetailSection::text);
    const QString text = CanvasInlineTextCommit::initialText(*artboard, *block);
    m_textEdit = TextEditState { artboardID, blockID, text, text };
    const Qt::Alignment alignment = block->horizontalAlignment == VXHorizontalAlignment::leading ? Qt::AlignLeft
        : block->horizontalAlignment == VXHorizontalAlignment::trailing                          ? Qt::AlignRight
                                                                                                 : Qt::AlignHCenter;
    InlineCanvasTextEditor::Style style { layout->font,
        QColor::fromRgbF(float(block->color.r), float(block->color.g), float(block->color.b), float(block->color.a)),
        alignment, layout->lineHeight, layout->headroom };
    // The editor shows the text; the engine shows the artboard without it.
    CanvasBlockPreviews(*m_viewModel, engine()).renderHidingTextBlock(*artboard, blockID);
    m_textEditor = new InlineCanvasTextEditor(text, style, this);
    m_textEditor->onTextChange = [this](const QString &typed) { storeLiveText(typed); };
    m_textEditor->onCommit = [this] { commitTextEditing(); };
    m_textEditor->onCancel = [this] { cancelTextEditing(); };
    m_textEditor->onScroll = [this](QWheelEvent *event) {
        handleScroll(event);
        placeTextEditor();
    };
    m_textEditor->onMagnify = [this](double magnification) { m_input.magnify(magnification); };
    m_textEditor->onMagnifyEnd = [this] { m_input.magnifyEnded(); };
    m_textEditor->setGeometry(layout->frame.toAlignedRect());
    m_textEditor->show();
    // The editor takes the keyboard once it is on screen.
    QTimer::singleShot(0, m_textEditor, [editor = QPointer<InlineCanvasTextEditor>(m_textEditor)] {
        if (editor)
            editor->setFocus(Qt::OtherFocusReason);
    });
    update();
}

void VXCanvasExperimental::placeTextEditor()
{
    if (!m_textEdit || !m_textEditor)
        return;
    const auto artboard = m_viewModel->artboard(m_textEdit->artboardID);
    const auto layout = artboard
        ? InlineTextEditorLayout::make(*artboard, m_textEdit->blockID, tileScreenRect(*artboard), m_textEdit->liveText)
        : std::nullopt;
    if (!layout)
        return;
    auto style = InlineCanvasTextEditor::Style { layout->font, m_textEditor->palette().color(QPalette::Text),
        m_textEditor->document()->firstBlock().blockFormat().alignment(), layout->lineHeight, layout->headroom };
    m_textEditor->applyStyle(style);
    const QRect frame = layout->frame.toAlignedRect();
    if (m_textEditor->geometry() != frame)
        m_textEditor->setGeometry(frame);
}

void VXCanvasExperimental::storeLiveText(const QString &text)
{
    // Only the edit holds the typed text; the editor grows and shrinks with it.
    if (!m_textEdit || m_textEdit->liveText == text)
        return;
    m_textEdit->liveText = text;
    placeTextEditor();
}

void VXCanvasExperimental::commitTextEditing()
{
    if (!m_textEdit)
        return;
    const TextEditState edit = *std::exchange(m_textEdit, std::nullopt);
    closeTextEditor();
    CanvasInlineTextCommit(*m_viewModel, engine(), m_blocks->textGhost(), [this](const VXArtboard &artboard) {
        return tileScreenRect(artboard);
    }).commit({ edit.artboardID, edit.blockID, edit.originalText, edit.liveText });
    update();
}

void VXCanvasExperimental::closeTextEditor()
{
    if (auto *editor = std::exchange(m_textEditor, nullptr)) {
        editor->onCommit = {};
        editor->onCancel = {};
        editor->onTextChange = {};
        editor->hide();
        editor->deleteLater();
    }
    setFocus(Qt::OtherFocusReason);
}

void VXCanvasExperimental::cancelTextEditing()
{
    if (!m_textEdit)
        return;
    const TextEditState edit = *std::exchange(m_textEdit, std::nullopt);
    closeTextEditor();
    CanvasInlineTextCommit(*m_viewModel, engine(), m_blocks->textGhost(), [this](const VXArtboard &artboard) {
        return tileScreenRect(artboard);
    }).cancel({ edit.artboardID, edit.blockID, edit.originalText, edit.liveText });
    update();
}

// --- Artboard reorder ---

void VXCanvasExperimental::beginReorder(const CanvasArtboardTitleTarget &title, QPointF at)
{
    for (const auto &group : artboardGroups()) {
        const bool holds = std::any_of(group.artboards.begin(), group.artboards.end(),
            [&](const auto &artboard) { return artboard->id() == title.id; });
        if (!holds)
            continue;
        // A row still taking in a new artboard has no stable slots to drag between.
        if (group.artboards.size() < 2
            || std::any_of(group.artboards.begin(), group.artboards.end(),
                [&](const auto &artboard) { return m_state.entrance.contains(artboard->id()); }))
            return;
        m_state.camera.stopAnimations();
        QList<CanvasArtboardReorderSession::Item> items;
        auto *store = imageStore();
        for (const auto &artboard : group.artboards) {
            std::optional<QImage> image;
            if (store && !store->image(artboard->id()).isNull())
                image = store->image(artboard->id());
            items.push_back({ artboard->id(), artboard->parentID().value_or(artboard->id()), tileScreenRect(*artboard),
                std::move(image) });
        }
        m_reorderCompletion.cancel();
        m_reorder = std::make_shared<CanvasArtboardReorderSession>(std::move(items), title.id, at);
        syncChrome();
        return;
    }
}

void VXCanvasExperimental::dragReorder(QPointF at)
{
    m_reorder->update(at);
    m_input.setReordering(m_reorder->phase() != CanvasArtboardReorderSession::Phase::pending);
    updateFrameTimer();
    update();
}

void VXCanvasExperimental::endReorder()
{
    if (m_reorder->phase() == CanvasArtboardReorderSession::Phase::pending) {
        // A click on the title without a drag.
        const QUuid id = m_reorder->draggedID();
        m_reorder.reset();
        selectArtboard(id);
        syncChrome();
        return;
    }
    m_reorder->end(false);
    setCursor(Qt::ArrowCursor);
    tickReorder();
}

bool VXCanvasExperimental::isReorderLive() const
{
    return m_reorder
        && (m_reorder->phase() == CanvasArtboardReorderSession::Phase::dragging
            || m_reorder->phase() == CanvasArtboardReorderSession::Phase::settling);
}

void VXCanvasExperimental::tickReorder()
{
    if (!m_reorder)
        return;
    m_reorder->tick(m_state.camera.now(), reduceMotion());
    if (m_reorder->phase() == CanvasArtboardReorderSession::Phase::ready && !m_reorder->completionScheduled()) {
        m_reorder->setCompletionScheduled();
        // Never inside the frame or the event that settled the drag.
        m_reorderCompletion = m_scheduler->schedule(
            std::chrono::milliseconds(0), [this, session = m_reorder] { finishArtboardReorder(session); });
    }
    updateFrameTimer();
    update();
}

void VXCanvasExperimental::finishArtboardReorder(const std::shared_ptr<CanvasArtboardReorderSession> &session)
{
    if (!ArtboardReorderCompletion::finish(
            m_reorder, session, undoCoordinator(), [this](const QUuid &id) { selectArtboard(id); }))
        return;
    m_input.setReordering(false);
    setCursor(Qt::ArrowCursor);
    syncChrome();
    update();
}

void VXCanvasExperimental::drawReorder(QPainter &p)
{
    if (!isReorderLive())
        return;
    const QUuid &dragged = m_reorder->draggedID();
    const auto rect = m_reorder->rect(dragged);
    if (!rect)
        return;
    const double radius = CanvasBoardPainter::tileCornerRadius(*rect, m_roundCorners);
    // Where the tile lands.
    p.save();
    QPen dashes(isDark() ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 70), 1.5, Qt::DashLine);
    p.setPen(dashes);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(m_reorder->draggedItemRect(), radius, radius);
    p.restore();
    m_painter.drawLiftedTile(p, *rect, m_reorder->image(dragged), radius);
}

// --- Title rename ---

std::shared_ptr<VXArtboard> VXCanvasExperimental::titleTarget(QPointF at) const
{
    if (m_state.camera.scale() < CanvasGeometry::titleZoomThreshold)
        return nullptr;
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto &artboards = m_viewModel->artboards();
    // The later artboard wins where two titles overlap.
    for (auto it = artboards.rbegin(); it != artboards.rend(); ++it) {
        if (m_state.visibleArtboardIDs.contains((*it)->id()) && geometry.titleLabelRect(**it).contains(at))
            return *it;
    }
    return nullptr;
}

void VXCanvasExperimental::beginLabelEdit(const QUuid &artboardID)
{
    const auto artboard = m_viewModel->artboard(artboardID);
    if (!artboard || artboard->variation())
        return;
    commitTextEditing();
    commitLabelEditing();
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    m_labelEdit = ArtboardLabelEdit { artboardID, artboard->name(), artboard->name() };
    const double scale = m_state.camera.scale();
    m_labelEditor = new CanvasArtboardLabelEditor(ArtboardLabelEdit::prefix(artboard->sequenceIndex()),
        artboard->name(), ArtboardLabelEdit::fontSize(scale), isDark(), this);
    m_labelEditor->onTextChange = [this](const QString &text) {
        if (m_labelEdit)
            m_labelEdit->liveName = text;
    };
    m_labelEditor->onCommit = [this] { commitLabelEditing(); };
    m_labelEditor->onCancel = [this] { cancelLabelEditing(); };
    m_labelEditor->onScroll = [this](QWheelEvent *event) {
        handleScroll(event);
        placeLabelEditor();
    };
    m_labelEditor->onMagnify = [this](double magnification) { m_input.magnify(magnification); };
    m_labelEditor->onMagnifyEnd = [this] { m_input.magnifyEnded(); };
    placeLabelEditor();
    m_labelEditor->show();
    update();
}

void VXCanvasExperimental::placeLabelEditor()
{
    if (!m_labelEdit || !m_labelEditor)
        return;
    const auto artboard = m_viewModel->artboard(m_labelEdit->artboardID);
    const double scale = m_state.camera.scale();
    // The editor leaves with its title: zoomed out past the titles, or the artboard gone.
    if (!artboard || scale < CanvasGeometry::titleZoomThreshold
        || !m_state.visibleArtboardIDs.contains(artboard->id())) {
        commitLabelEditing();
        return;
    }
    m_labelEditor->place(tileScreenRect(*artboard).topLeft(), ArtboardLabelEdit::fontSize(scale));
}

void VXCanvasExperimental::commitLabelEditing()
{
    // Return and the end of editing both commit; only the first finds the edit.
    if (!m_labelEdit)
        return;
    const ArtboardLabelEdit edit = *std::exchange(m_labelEdit, std::nullopt);
    if (auto *editor = std::exchange(m_labelEditor, nullptr)) {
        editor->onCommit = {};
        editor->onCancel = {};
        editor->hide();
        editor->deleteLater();
    }
    if (const auto name = edit.committedName())
        renameArtboard(edit.artboardID, *name);
    setFocus(Qt::OtherFocusReason);
    update();
}

void VXCanvasExperimental::cancelLabelEditing()
{
    if (!m_labelEdit)
        return;
    m_labelEdit->liveName = m_labelEdit->originalName;
    commitLabelEditing();
}

void VXCanvasExperimental::renameArtboard(const QUuid &artboardID, const QString &name)
{
    if (auto *coordinator = dynamic_cast<UndoCoordinator *>(undoCoordinator()))
        ArtboardListEdits(*coordinator).renameArtboard(artboardID, name);
    else
        ArtboardOperations(*m_viewModel).renameArtboard(artboardID, name);
}

// --- Pan hint and translation placeholders ---

void VXCanvasExperimental::setPanHintSource(std::function<bool()> hasPannedCanvas)
{
    m_hasPannedCanvas = std::move(hasPannedCanvas);
    m_hasPannedWatch.cancel();
    if (!m_hasPannedCanvas)
        return;
    // Follows the preference while it is observable: a reset brings the hint back.
    m_hasPannedWatch = ObservationTracking::track([this] { (void)m_hasPannedCanvas(); },
        [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const bool panned = m_hasPannedCanvas();
                    setPanHintSource(std::move(m_hasPannedCanvas));
                    m_panHint->hasPannedCanvasChanged(panned);
                },
                Qt::QueuedConnection);
        },
        ObservationRegistrar::Phase::DidSet);
}

void VXCanvasExperimental::setTranslationWorkQueue(std::function<QSet<TranslationWorkItem>()> workQueue)
{
    m_translationWorkQueue = std::move(workQueue);
    update();
}

std::vector<SkeletonBarPlacement> VXCanvasExperimental::skeletonPlacements()
{
    const QSet<TranslationWorkItem> queue
        = m_translationWorkQueue ? m_translationWorkQueue() : QSet<TranslationWorkItem> {};
    std::optional<QUuid> editing;
    if (m_textEdit)
        editing = m_textEdit->blockID;
    const TranslationSkeletonPlacements::Inputs inputs { m_viewModel->artboards(), m_state.visibleArtboardIDs, editing,
        m_state.viewSize, [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
        [this](const VXTextBlock &block, const VXArtboard &artboard) {
            const auto layout = InlineTextEditorLayout::make(artboard, block.id, tileScreenRect(artboard));
            return layout ? layout->textRect : QRectF();
        } };
    return TranslationSkeletonPlacements::placements(queue, inputs, m_skeletonCache);
}

void VXCanvasExperimental::drawSkeletonBars(QPainter &p)
{
    if (!m_translationWorkQueue)
        return;
    p.save();
    p.setPen(Qt::NoPen);
    for (const SkeletonBarPlacement &bar : skeletonPlacements()) {
        const double radius = std::min(0.2 * bar.rect.height(), 8.0);
        p.setBrush(QColor(142, 142, 147, 89));
        p.drawRoundedRect(bar.rect, radius, radius);
    }
    p.restore();
}
