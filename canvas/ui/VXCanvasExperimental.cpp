#include "canvas/ui/VXCanvasExperimental.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/CanvasCameraCommands.h"
#include "canvas/CanvasDeviceEditWillBegin.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasLanguageSwitch.h"
#include "canvas/CanvasPanoramaPrefetch.h"
#include "canvas/CanvasSpanPlan.h"
#include "canvas/CanvasVisibleArtboards.h"
#include "canvas/CanvasZoomRequest.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/input/CanvasFileDrops.h"
#include "canvas/operations/ArtboardRowOperations.h"
#include "canvas/operations/DeviceOperations.h"
#include "canvas/ui/CanvasAccessible.h"
#include "canvas/ui/CanvasArtboardFocus.h"
#include "canvas/ui/CanvasBlockDrags.h"
#include "canvas/ui/CanvasBlockInteraction.h"
#include "canvas/ui/CanvasEntrances.h"
#include "canvas/ui/CanvasGroupAddButton.h"
#include "canvas/ui/CanvasKeyCommands.h"
#include "canvas/ui/CanvasMarqueeSelection.h"
#include "canvas/ui/CanvasNavigation.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/ui/CanvasRightClick.h"
#include "canvas/ui/CanvasTranslationPlaceholders.h"
#include "canvas/ui/CanvasZoomIndicator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/InitialRenderWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"
#include "platform/ObservationEachTracking.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/engine/RenderQualityChanged.h"
#include "ui/UiServices.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Set on each frame's painter; a tile drawn ahead is drawn with them.
constexpr QPainter::RenderHints frameRenderHints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;

constexpr int frameIntervalMs = 16;

} // namespace

VXCanvasExperimental::VXCanvasExperimental(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undoCoordinator, bool isAddingArtboard,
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
            [this] { return m_titleReorder->isRunning() || m_textEditing->isEditing(); }, [this] { return engine(); },
            [this] { return this->undoCoordinator(); }, [this] { m_state.camera.stopAnimations(); },
            [this](Qt::CursorShape shape) { setCursor(shape); } });
    m_titleReorder = std::make_unique<CanvasTitleReorder>(m_state, m_scheduler,
        CanvasTitleReorder::Host { [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this] { return imageStore(); }, [this] { return this->undoCoordinator(); },
            [this](const QUuid &id) { selectArtboard(id); },
            [this] { m_ignoreRestOfPress = m_pressPoint || QGuiApplication::mouseButtons() != Qt::NoButton; },
            [this](bool reordering) { m_input.setReordering(reordering); }, [this] { syncChrome(); },
            [this](Qt::CursorShape shape) { setCursor(shape); }, [this] { updateFrameTimer(); }, [this] { update(); },
            [this] { return reduceMotion(); } });
    m_blocks = std::make_unique<CanvasBlockInteraction>(m_viewModel, m_state, m_scheduler,
        CanvasBlockInteraction::Host { [this] { return engine(); }, [this] { update(); },
            [this](Qt::CursorShape shape) { setCursor(shape); },
            [this] {
                return m_textEditing->isEditing() || m_titleReorder->isRunning() || m_devices->isInteracting()
                    || m_state.marqueeStart || (m_drags && (m_drags->shapeDraw() || m_drags->isDraggingImageBlock()));
            } });
    m_drags = std::make_unique<CanvasBlockDrags>(m_viewModel, m_state, m_blocks->textGhost(),
        CanvasBlockDrags::Host { [this] { return engine(); }, [this] { update(); }, [this] { commitTextEditing(); },
            [] { return QGuiApplication::queryKeyboardModifiers(); } });
    m_fileDrops = std::make_unique<CanvasFileDrops>(
        m_viewModel, m_state, m_scheduler, CanvasFileDrops::Host { [this] { return engine(); }, [this] { update(); } });
    m_rightClick = std::make_unique<CanvasRightClick>(m_viewModel, m_state, *m_drags, *m_devices, *this,
        CanvasRightClick::Host { [this] {
                                    commitTextEditing();
                                    commitLabelEditing();
                                },
            [this](const QUuid &id) { beginLabelEdit(id); } });
    m_textEditing = std::make_unique<CanvasInlineTextEditing>(m_viewModel, *this, m_blocks->textGhost(),
        CanvasInlineTextEditing::Host { [this] { return engine(); },
            [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this](QWheelEvent *event) { m_navigation->scroll(event); },
            [this](double magnification) { m_input.magnify(magnification); }, [this] { m_input.magnifyEnded(); } });
    m_titleRenaming = std::make_unique<CanvasTitleRenaming>(m_viewModel, m_state, *this,
        CanvasTitleRenaming::Host { [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this] { return this->undoCoordinator(); }, [this] { commitTextEditing(); }, [this] { return isDark(); },
            [this](QWheelEvent *event) { m_navigation->scroll(event); },
            [this](double magnification) { m_input.magnify(magnification); }, [this] { m_input.magnifyEnded(); } });
    m_navigation = std::make_unique<CanvasNavigation>(m_state, m_scheduler,
        CanvasNavigation::Host { [this] { return contentWorldBounds(); }, [this] { return reduceMotion(); },
            [this] { return m_titleReorder->isRunning(); }, [this] { return m_devices->isDragging(); },
            [this] { cancelReorder(); }, [this](QPointF global) { return mapFromGlobal(global); },
            [this] {
                m_textEditing->place();
                m_titleRenaming->place();
            },
            [this](double dx, double dy) { notePanForHint(dx, dy); }, [this] { updateFrameTimer(); },
            [this] { update(); } });
    m_marquee = std::make_unique<CanvasMarqueeSelection>(m_viewModel, m_state, [this] { update(); });
    m_focus = std::make_unique<CanvasArtboardFocus>(m_viewModel, m_state,
        CanvasArtboardFocus::Host { [this] { focusPreferredGroup(); }, [this] { return shownArtboards(); },
            [this](const QRectF &worldRect) { flyToFit(worldRect); }, [this] { updateFrameTimer(); } });
    m_keys = std::make_unique<CanvasKeyCommands>(m_viewModel, m_state, *m_devices, *m_drags,
        CanvasKeyCommands::Host { [this] { return shownArtboards(); }, [this] { return m_textEditing->isEditing(); },
            [this] { return m_titleRenaming->edit().has_value(); }, [this] { return cancelReorderInteraction(); },
            [this] { updateFrameTimer(); } });
    m_placeholders = std::make_unique<CanvasTranslationPlaceholders>(m_viewModel, m_state,
        CanvasTranslationPlaceholders::Host { [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this] { return m_textEditing->editedBlockID(); } });
    m_panorama
        = CanvasPanoramaPrefetch::make({ [this] { return m_renderEngine ? m_renderEngine : m_viewModel->engine(); },
                                           [this] { return m_viewModel->artboards(); }, m_scheduler, {}, {} },
            m_state.panoramaOverrideKeys);
    m_entrances = std::make_unique<CanvasEntrances>(m_viewModel, m_state, *this,
        CanvasEntrances::Host { [this] { return engine(); }, [this] { return activeLanguage(); },
            [this](const std::shared_ptr<VXArtboard> &artboard) { m_panorama->startPrefetchTask(artboard); },
            [this] { updateSpanPlan(); }, [this] { updateFrameTimer(); } });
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
    m_changeSinceReaction = ModelChange::any;
    queueEvaluation();
}

void VXCanvasExperimental::queueEvaluation()
{
    if (m_evaluationScheduled)
        return;
    m_evaluationScheduled = true;
    // An evaluation run at once meanwhile (the first show's) leaves nothing to do.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_evaluationScheduled)
                evaluate();
        },
        Qt::QueuedConnection);
}

void VXCanvasExperimental::noteModelChange(ObservationKey key, const ObservationRegistrar &object)
{
    // A rename, as an agent's, owes the canvas its title alone.
    if (key != "name") {
        m_changeSinceReaction = ModelChange::any;
    } else if (m_changeSinceReaction != ModelChange::any) {
        m_changeSinceReaction = ModelChange::names;
        m_renamed.push_back(&object);
    }
    queueEvaluation();
}

void VXCanvasExperimental::evaluateNow()
{
    m_changeSinceReaction = ModelChange::any;
    evaluate();
}

void VXCanvasExperimental::evaluate()
{
    m_evaluationScheduled = false;
    m_namesOnlyReaction = std::exchange(m_changeSinceReaction, ModelChange::none) == ModelChange::names;
    // A rename reads nothing new, so the watch goes on following every board: the renamed
    // boards alone are looked at, or, where one takes another place in its group, the
    // reaction runs again without subscribing to every board anew.
    if (m_namesOnlyReaction && m_modelWatch.isActive()) {
        if (!reactToRenames())
            reactToModel();
        m_renamed.clear();
        return;
    }
    m_renamed.clear();
    m_modelWatch.cancel();
    m_modelWatch = ObservationEachTracking::track([this] { reactToModel(); },
        [this](ObservationKey key, const ObservationRegistrar &object) { noteModelChange(key, object); },
        ObservationRegistrar::Phase::DidSet);
}

bool VXCanvasExperimental::reactToRenames()
{
    if (!m_appeared || !m_state.hasPerformedInitialFrame || !m_state.groupCache.isValid)
        return false;
    std::vector<std::pair<const VXArtboard *, QString>> retitled;
    size_t found = 0;
    bool reordered = false;
    for (const auto &artboard : m_viewModel->artboards()) {
        if (std::find(m_renamed.begin(), m_renamed.end(), &artboard->registrar()) == m_renamed.end())
            continue;
        ++found;
        // A board that takes another place among its group's boards changes the order the
        // groups keep and the add tile's board, not the boards' places.
        const ArtboardGroup *group = nullptr;
        for (const auto &candidate : m_state.groupCache.groups) {
            if (std::any_of(candidate.artboards.begin(), candidate.artboards.end(),
                    [&](const auto &member) { return member == artboard; })) {
                group = &candidate;
                break;
            }
        }
        if (!group)
            return false;
        const auto &members = group->artboards;
        const auto at = std::find(members.begin(), members.end(), artboard);
        if ((at != members.begin() && !ArtboardGroups::artboardOrder(**std::prev(at), *artboard))
            || (std::next(at) != members.end() && !ArtboardGroups::artboardOrder(*artboard, **std::next(at))))
            reordered = true;
        if (!m_reactedTitles.contains(artboard->id()))
            return false;
        retitled.emplace_back(artboard.get(), CanvasGeometry::titleLabelText(*artboard));
    }
    // Each renamed object is a board counted once; anything else owes a whole reaction.
    std::sort(m_renamed.begin(), m_renamed.end());
    if (found != size_t(std::unique(m_renamed.begin(), m_renamed.end()) - m_renamed.begin()))
        return false;
    // The groups sort their boards again; drawn alike, they leave the titles to repaint.
    if (reordered && drawnGroups() != m_reactedGroups)
        return false;
    QRegion damage;
    for (auto &[artboard, after] : retitled) {
        QString &before = m_reactedTitles[artboard->id()];
        if (before != after)
            damage += titleDamage(*artboard, before, after);
        before = std::move(after);
    }
    update(damage);
    // The add tiles follow their groups' last boards.
    if (reordered)
        syncChrome();
    return true;
}

void VXCanvasExperimental::repaintForReaction()
{
    QHash<QUuid, QString> titles;
    for (const auto &artboard : m_viewModel->artboards())
        titles.insert(artboard->id(), CanvasGeometry::titleLabelText(*artboard));
    // A rename may change the boards' order in their group, not their places: the groups
    // drawn alike leave the titles as all there is to repaint.
    auto groups = drawnGroups();
    const bool titlesOnly = m_namesOnlyReaction && groups == m_reactedGroups && titles.size() == m_reactedTitles.size();
    if (titlesOnly) {
        QRegion damage;
        for (const auto &artboard : m_viewModel->artboards()) {
            const QString before = m_reactedTitles.value(artboard->id());
            const QString after = titles.value(artboard->id());
            if (before != after)
                damage += titleDamage(*artboard, before, after);
        }
        update(damage);
    } else {
        update();
    }
    m_reactedTitles = std::move(titles);
    m_reactedGroups = std::move(groups);
}

std::vector<std::tuple<QRectF, QRectF, QString, QString, size_t>> VXCanvasExperimental::drawnGroups()
{
    std::vector<std::tuple<QRectF, QRectF, QString, QString, size_t>> groups;
    for (const auto &group : artboardGroups())
        groups.emplace_back(
            group.worldBounds, group.addTileWorldRect, group.title, group.resolutionLabel, group.artboards.size());
    return groups;
}

QRect VXCanvasExperimental::titleDamage(const VXArtboard &artboard, const QString &before, const QString &after) const
{
    // As the painter lays titles out: the grip, the label and the selection capsule, with
    // room for either label and for antialiasing.
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const QRectF tile = geometry.tileScreenRect(artboard);
    QFont titleFont = font();
    titleFont.setPointSizeF(std::max(13 * m_state.camera.scale(), 10.0));
    titleFont.setWeight(QFont::Medium);
    const QFontMetricsF metrics(titleFont, this);
    const double advance = std::max(metrics.horizontalAdvance(before), metrics.horizontalAdvance(after));
    const double y = tile.top() - 6;
    const double h = metrics.height();
    return QRectF(tile.left() - 8, y - h - 8, advance * 1.1 + 48, h + 16).toAlignedRect();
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
    const auto group = SelectionWrites(*m_viewModel).currentScreenshotGroupID();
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
    repaintForReaction();
    prepareFirstFrame();
}

void VXCanvasExperimental::watchUndoManager()
{
    auto *coordinator = undoCoordinator();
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
        // Typed text is a pending edit like the others: it becomes its own step first, so an
        // undo takes it back, and the editor never outlives the block it edits.
        commitTextEditing();
        bool ended = m_devices->endSessions();
        // Both gestures end, whichever was running.
        const bool resizeCancelled = m_blocks->cancelBlockResize();
        const bool dragCancelled = m_drags->cancelBlockDrag();
        if (resizeCancelled || dragCancelled) {
            ended = true;
            // The rest of a press that is still down is ignored.
            m_ignoreRestOfPress = m_pressPoint || QGuiApplication::mouseButtons() != Qt::NoButton;
        }
        if (ended)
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
    const auto currentGroup = SelectionWrites(*m_viewModel).currentScreenshotGroupID();
    for (const QUuid &id : removed) {
        m_panorama->dropLeavingBoard(id);
        if (e)
            e->unregisterBoard(id);
        InitialRenderWrites(*m_viewModel).dropPendingInitialRender(id);
        m_entrances->forget(id);
        if (const auto artboard = m_viewModel->artboard(id); artboard && e) {
            if (!currentGroup || *currentGroup != SelectionWrites::groupKey(*artboard))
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
    return m_marquee->cancel();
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
    const auto group = SelectionWrites(*m_viewModel).currentScreenshotGroupID();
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
                m_entrances->start(id);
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
            m_entrances->forget(id);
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
    m_titleRenaming->place();
}

void VXCanvasExperimental::handleWindowResignKey(bool animated)
{
    m_navigation->cancelScrollEnd();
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
            if (m_state.entrance.contains(artboard->id()) || m_titleRenaming->editedArtboardID() == artboard->id())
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
    SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(id) });
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    // No device controls until a device is picked again.
    m_viewModel->setCanvasDeviceControlsDismissed(true);
}

void VXCanvasExperimental::moveArtboard(const QUuid &id, int offset)
{
    if (m_isAddingArtboard || m_titleReorder->isRunning())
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
        ArtboardRowOperations(*m_viewModel).moveArtboards(ids, { from }, to, SelectionWrites::groupKey(**at));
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
    if (artboardGroups().empty() || !CanvasArtboardFocus::isUsable(m_state.viewSize))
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
    m_focus->focus(id);
}

void VXCanvasExperimental::focusArtboards(const QList<QUuid> &ids)
{
    m_focus->focus(ids);
}

// --- Navigation ---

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
    if (m_titleReorder->isRunning())
        return;
    haltCameraMotion();
    m_ignoreRestOfPress = false;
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
    if (m_textEditing->isEditing()) {
        m_textEditing->press(at);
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
            SelectionWrites(*m_viewModel).setSelection(selection);
            m_viewModel->setActiveTextBlockID(std::nullopt);
            m_viewModel->setActiveImageBlockID(std::nullopt);
        } else {
            m_marquee->begin(at, true);
        }
        return;
    }
    for (const auto &title : titleTargets()) {
        if (!title.screenRect.contains(at))
            continue;
        if (title.canReorder)
            m_titleReorder->begin(artboardGroups(), title, at);
        // Without a drag to wait for, the press selects at once.
        if (!m_titleReorder->isRunning())
            selectArtboard(title.id);
        return;
    }
    if (m_drags->pressMarginRail(at, false) || m_drags->pressBlock(at))
        return;
    if (artboard && m_devices->pickDevice(at))
        return;
    if (artboard) {
        SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(artboard->id()) });
        m_viewModel->setActiveTextBlockID(std::nullopt);
        m_viewModel->setActiveImageBlockID(std::nullopt);
        m_viewModel->setCanvasDeviceControlsDismissed(true);
        return;
    }
    m_marquee->begin(at, false);
}

void VXCanvasExperimental::handleMouseDragged(QSizeF by, QPointF to, Qt::KeyboardModifiers modifiers)
{
    if (m_ignoreRestOfPress)
        return;
    if (m_blocks->ownsPointer()) {
        m_blocks->updateBlockResize(to, modifiers);
        return;
    }
    if (m_drags->dragShape(to, modifiers))
        return;
    if (m_titleReorder->isRunning()) {
        m_titleReorder->drag(to);
        return;
    }
    if (m_devices->drag(to, modifiers)) {
        update();
        return;
    }
    if (m_textEditing->isEditing())
        return;
    if (m_marquee->isRunning()) {
        m_marquee->drag(to);
        return;
    }
    if (m_drags->dragBlock(by, to))
        return;
    handlePan(by);
}

void VXCanvasExperimental::handleMouseUp()
{
    m_navigation->cancelScrollEnd();
    m_ignoreRestOfPress = false;
    if (m_blocks->ownsPointer())
        m_blocks->finishBlockResize();
    if (m_drags->finishShapeDraw()) {
        if (const auto shape = m_hoverCursor.endDrawCursor())
            setCursor(*shape);
    }
    m_titleReorder->release();
    m_devices->mouseUp();
    if (!m_drags->endMarginDrag() && !m_marquee->isRunning())
        m_drags->endBlockDrag();
    m_marquee->release();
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
    probe.canDrawShape = m_viewModel->armedShapeTool() && !m_titleReorder->isRunning() && artboard;
    probe.resizeHandle = m_blocks->hoverCursor(*at);
    probe.hand = m_input.hoverCursor(*at);
    probe.isMarginDragRunning = m_drags->marginDrag().has_value();
    probe.isOverMarginRail = m_drags->marginRailHit(*at, m_textEditing->isEditing()).has_value();
    if (const auto shape = m_hoverCursor.hover(probe))
        setCursor(*shape);
    else if (!probe.hand && cursor().shape() == Qt::OpenHandCursor)
        setCursor(Qt::ArrowCursor);
}

// --- Keyboard, context menu, add tiles ---

std::unique_ptr<QMenu> VXCanvasExperimental::handleRightClick(QPointF at)
{
    return m_rightClick->menu(at);
}

void VXCanvasExperimental::handleAddArtboard(const QUuid &artboardID)
{
    if (m_isAddingArtboard || m_titleReorder->isRunning() || !m_onAddArtboardToGroup)
        return;
    commitTextEditing();
    commitLabelEditing();
    m_state.camera.stopAnimations();
    m_onAddArtboardToGroup(artboardID);
}

// --- Frames ---

void VXCanvasExperimental::frameTick()
{
    m_state.camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, false);
    m_state.camera.tick(m_state.camera.now());
    m_textEditing->place();
    m_titleReorder->tick();
    update();
    updateFrameTimer();
}

void VXCanvasExperimental::updateFrameTimer()
{
    const CanvasCamera &camera = m_state.camera;
    // Read through the tracked getters, so that a new flight wakes the timer.
    const bool moving = camera.flight() || camera.panSpringX() || camera.panSpringY();
    if (moving || m_state.isEntranceActive || m_titleReorder->isLive()) {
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
            button->setDrawnByHost(true);
            m_addButtons.insert(target.id, button);
            button->show();
        }
        button->setLabel(target.label);
        // A reorder disables the tiles as adding does; Space sends their clicks to the canvas.
        button->setEnabled(!m_isAddingArtboard && !m_titleReorder->isRunning());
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
    p.setRenderHints(frameRenderHints);
    EntranceFrame entrance;
    const double now = m_state.camera.now();
    m_paintWatch.cancel();
    m_paintWatch = ObservationEachTracking::track(
        [&] {
            const auto &artboards = m_viewModel->artboards();
            const auto &selection = m_viewModel->selection();
            std::optional<QUuid> edited;
            if ((m_viewModel->activeTextBlockID() || m_viewModel->activeImageBlockID()) && selection.size() == 1)
                edited = selection.begin()->artboardID;
            CanvasPaintScene scene { m_state, artboards, selection, imageStore(), dark, devicePixelRatioF(),
                m_roundCorners, edited };
            m_state.renamingArtboardID = m_titleRenaming->editedArtboardID();
            m_titleReorder->placeTiles(m_painter);
            m_painter.drawGrid(p, size, scene);
            m_painter.drawArtboardTiles(p, size, scene, now, entrance);
            m_painter.drawArtboardOutlines(p, size, scene);
            m_painter.drawDropTargetHighlight(p, size, scene);
            m_painter.drawArtboardTitles(p, size, scene);
            m_placeholders->paint(p);
            m_blocks->paintBlockOverlays(p, size, m_state.hoveredArtboardID, m_textEditing->editedBlockID(),
                m_drags->draggedImageBlockID(), m_titleReorder->isLifted(), dark);
            m_drags->paintShapeDrawPreview(p);
            m_devices->paint(
                p, dark, m_state.isPointerInsideCanvas ? std::optional(m_state.cursorPosition) : std::nullopt);
            m_painter.drawMarquee(p, scene);
            m_titleReorder->paint(p, m_painter, m_roundCorners, dark);
            // The shown artboards are one screenshot group.
            const auto &groups = artboardGroups();
            if (!groups.empty())
                m_painter.drawGroupHeader(p, groups.front(), dark);
            m_drags->paintDragPreviews(p);
            m_blocks->paintGhost(p);
        },
        [this](ObservationKey key) {
            // A changed title is repainted by the model's reaction, which reads every title.
            if (key != "name")
                update();
        },
        ObservationRegistrar::Phase::DidSet);
    paintAddButtons(p);
    m_paintedOnce = true;
    queueSpritesAhead();
    if (engine())
        m_entrances->applyFrame(entrance, now);
    updateDeviceMoveTarget();
    m_titleRenaming->place();
}

void VXCanvasExperimental::queueSpritesAhead()
{
    if (m_spritesAheadQueued || !imageStore())
        return;
    m_spritesAheadQueued = true;
    // After the frame, when the event loop has nothing else to do.
    QTimer::singleShot(0, this, [this] {
        m_spritesAheadQueued = false;
        const auto &selection = m_viewModel->selection();
        CanvasPaintScene scene { m_state, m_viewModel->artboards(), selection, imageStore(), isDark(),
            devicePixelRatioF(), m_roundCorners, std::nullopt };
        // A few milliseconds a turn, so input and frames come between.
        if (m_painter.prepareSpritesAhead(QSizeF(width(), height()), scene, std::chrono::milliseconds(4)))
            queueSpritesAhead();
    });
}

void VXCanvasExperimental::paintAddButtons(QPainter &p)
{
    // Last, where the buttons' own paint would have come: over everything the canvas draws.
    p.save();
    p.setOpacity(1);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double dpr = devicePixelRatioF();
    for (auto *button : std::as_const(m_addButtons)) {
        if (button->isVisible() && button->isDrawnByHost())
            p.drawPixmap(QPointF(button->pos()), button->look(dpr));
    }
    p.restore();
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
    if (m_appeared) {
        handleViewSizeChange(QSizeF(size()));
        prepareFirstFrame();
    }
    syncChrome();
    m_panHintOverlay->reposition();
    m_focus->replay();
}

void VXCanvasExperimental::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_state.viewSize = QSizeF(size());
    m_lastGroupID = SelectionWrites(*m_viewModel).currentScreenshotGroupID();
    syncVisibleBoards();
    focusPreferredGroup();
    m_lastContentBounds = contentWorldBounds();
    // Its reaction also starts drawing the first frame's grid and tiles.
    evaluate();
    m_panHint->appear();
    m_focus->replay();
}

void VXCanvasExperimental::prepareFirstFrame()
{
    if (m_paintedOnce)
        return;
    // The window's first frame comes after it is exposed; its grid and the boards' waiting
    // tiles are drawn meanwhile, for the painter paintEvent() sets up.
    m_painter.prepareGrid(QSizeF(size()), m_state.camera.scale(), devicePixelRatioF(), isDark());
    CanvasPaintScene scene { m_state, m_viewModel->artboards(), m_viewModel->selection(), imageStore(), isDark(),
        devicePixelRatioF(), m_roundCorners, std::nullopt };
    // A new painter antialiases text already.
    m_painter.prepareWaitingTiles(QSizeF(size()), scene, font(), QPainter::TextAntialiasing | frameRenderHints);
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
    m_navigation->scroll(event);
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
    c.onArrowKey = [this](ArrowDirection direction) { m_keys->arrow(direction); };
    c.onDeviceArrowKey = [this](double dx, double dy) { return m_keys->arrowOnDevice(dx, dy); };
    c.onNudgeDeviceRotation
        = [this](CanvasDeviceRotationKind kind, double dx, double dy) { m_devices->nudgeRotation(kind, dx, dy); };
    c.onDeleteKey = [this] { return m_keys->deleteKey(); };
    c.onDragEntered = [this](QPointF at) { m_fileDrops->enter(at); };
    c.onDragUpdated = [this](QPointF at) { m_fileDrops->move(at); };
    c.onDragExited = [this] { m_fileDrops->leave(); };
    c.onPerformDrop = [this](const QList<QUrl> &urls, QPointF at) { m_fileDrops->drop(urls, at); };
    m_input.onCursorChange = [this](Qt::CursorShape shape) {
        setCursor(shape);
        syncChrome();
    };
}

UndoCoordinator *VXCanvasExperimental::undoCoordinator() const
{
    if (m_undoCoordinator)
        return m_undoCoordinator.get();
    return m_viewModel->undoCoordinator().get();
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
