/*
 * Joins the camera, the input router and a set of helpers into one canvas widget: the constructor
 * gives the helpers callbacks into the canvas, and the Qt events are passed on to them. A change
 * of the model counts up a generation and queues one evaluation, which runs reactToModel() under a
 * watch, or takes a shorter path when only names changed or boards were appended. The groups,
 * their bounds and the places of the shown boards are cached and reused while they match the last
 * look. reactToModel() does nothing until the first show event has set m_appeared.
 */
#include "canvas/ui/VXCanvasExperimental.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/input/CanvasFileDrops.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/ui/CanvasAccessible.h"
#include "canvas/ui/CanvasAccessibleElements.h"
#include "canvas/ui/CanvasArtboardFocus.h"
#include "canvas/ui/CanvasCameraControl.h"
#include "canvas/ui/CanvasFirstPan.h"
#include "canvas/ui/CanvasGroupFollowing.h"
#include "canvas/ui/CanvasKeyCommands.h"
#include "canvas/ui/CanvasKeyboardFocus.h"
#include "canvas/ui/CanvasMarqueeSelection.h"
#include "canvas/ui/CanvasNavigation.h"
#include "canvas/ui/CanvasPanHintOverlay.h"
#include "canvas/ui/CanvasPointer.h"
#include "canvas/ui/CanvasRightClick.h"
#include "canvas/ui/CanvasZoomIndicator.h"
#include "canvas/ui/blocks/CanvasBlockDrags.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/ui/boards/CanvasFramePasses.h"
#include "canvas/ui/boards/CanvasReactionRepaint.h"
#include "canvas/ui/boards/CanvasShownBoards.h"
#include "canvas/ui/boards/CanvasTranslationPlaceholders.h"
#include "canvas/ui/devices/CanvasDeviceTips.h"
#include "canvas/ui/titles/CanvasAddTiles.h"
#include "canvas/ui/titles/CanvasEntrances.h"
#include "canvas/undo/ArtboardRowOperations.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasPanoramaPrefetch.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/view/CanvasZoomRequest.h"
#include "canvas/writes/CanvasLanguageSwitch.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/KnownBoards.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"
#include "platform/ObservationEachTracking.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "render/board/ArtboardImageStore.h"
#include "render/board/SpanCoordinator.h"
#include "render/engine/RenderEngineAPI.h"
#include "render/engine/RenderQualityChanged.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

// The helpers reach each other through lambdas that read the member when called, so a callback may
// name a helper made further down, as long as it does not run before that one exists. What is
// handed over directly, such as *m_drags to m_rightClick or the blocks' textGhost() to m_drags,
// must be made already, and this fixes the order of the make_unique calls. m_state and m_input are
// built from m_scheduler, so it has to be declared before them.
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
        // The function's static runs this once for the process, however many canvases are made.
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
            [this](Qt::CursorShape shape) { setCursor(shape); },
            [this] { return palette().color(QPalette::Window); } });
    m_titleReorder = std::make_unique<CanvasTitleReorder>(m_state, m_scheduler,
        CanvasTitleReorder::Host { [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this] { return imageStore(); }, [this] { return this->undoCoordinator(); },
            [this](const QUuid &id) { selectArtboard(id); }, [this] { m_pointer->ignoreRestOfPress(); },
            [this](bool reordering) { m_input.setReordering(reordering); }, [this] { syncChrome(); },
            [this](Qt::CursorShape shape) { setCursor(shape); }, [this] { updateFrameTimer(); }, [this] { update(); },
            [this] { return reduceMotion(); } });
    m_blocks = std::make_unique<CanvasBlockInteraction>(m_viewModel, m_state, m_scheduler,
        CanvasBlockInteraction::Host { [this] { return engine(); }, [this] { update(); },
            [this](Qt::CursorShape shape) { setCursor(shape); },
            [this] {
                // m_drags is tested for null because it is made after m_blocks, whose ghost it
                // needs; a call in between would find it empty.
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
                // The editors lie over the canvas as widgets of their own, so a moved camera
                // leaves them behind unless they are placed again.
                m_textEditing->place();
                m_titleRenaming->place();
            },
            [this](double dx, double dy) { m_firstPan->notePan(dx, dy); }, [this] { updateFrameTimer(); },
            [this] { update(); } });
    m_reactionRepaint = std::make_unique<CanvasReactionRepaint>(m_viewModel, m_state, *this,
        CanvasReactionRepaint::Host {
            [this]() -> const std::vector<ArtboardGroup> & { return artboardGroups(); }, [this] { syncChrome(); } });
    m_addTiles = std::make_unique<CanvasAddTiles>(*this,
        CanvasAddTiles::Host { [this] { return allGroupAddTargets(); },
            [this] { return !m_isAddingArtboard && !m_titleReorder->isRunning(); },
            [this] { return m_input.isSpaceHeld() || m_input.isSpacePanning(); },
            [this](const QUuid &artboardID) { handleAddArtboard(artboardID); } });
    m_marquee = std::make_unique<CanvasMarqueeSelection>(m_viewModel, m_state, [this] { update(); });
    m_focus = std::make_unique<CanvasArtboardFocus>(m_viewModel, m_state,
        CanvasArtboardFocus::Host { [this] { m_groupFollowing->showPreferredGroup(); }, [this] { cancelReorder(); },
            [this] { return shownArtboards(); }, [this](const QRectF &worldRect) { flyToFit(worldRect); },
            [this] { updateFrameTimer(); } });
    m_pointer = std::make_unique<CanvasPointer>(m_viewModel, m_state, *this,
        CanvasPointer::Interactions { *m_blocks, *m_drags, *m_devices, *m_textEditing, *m_titleRenaming,
            *m_titleReorder, *m_marquee, *m_navigation, *m_focus, m_input },
        CanvasPointer::Host { [this] { return titleTargets(); },
            [this]() -> const std::vector<ArtboardGroup> & { return artboardGroups(); },
            [this](const QUuid &id) { selectArtboard(id); }, [this] { updateFrameTimer(); } });
    m_accessibleElements = std::make_unique<CanvasAccessibleElements>(*this, *m_devices, m_input,
        CanvasAccessibleElements::Host { [this] { return titleTargets(); },
            [this]() -> const std::vector<ArtboardGroup> & { return artboardGroups(); },
            [this](const QUuid &id, int offset) { moveArtboard(id, offset); },
            [this](const QUuid &id) { selectArtboard(id); } });
    m_keys = std::make_unique<CanvasKeyCommands>(m_viewModel, m_state, *m_devices, *m_drags,
        CanvasKeyCommands::Host { [this] { return shownArtboards(); }, [this] { return m_textEditing->isEditing(); },
            [this] { return m_titleRenaming->edit().has_value(); }, [this] { return cancelReorderInteraction(); },
            [this] { updateFrameTimer(); } });
    m_placeholders = std::make_unique<CanvasTranslationPlaceholders>(m_viewModel, m_state,
        CanvasTranslationPlaceholders::Host { [this](const VXArtboard &artboard) { return tileScreenRect(artboard); },
            [this] { return m_textEditing->editedBlockID(); }, m_scheduler,
            [this](const QRect &area) { update(m_reactionRepaint->entranceDamage() + area); } });
    // The engine is looked up on each call, the canvas's own before the view model's, so one that
    // is set later is used without making the prefetch anew.
    m_panorama
        = CanvasPanoramaPrefetch::make({ [this] { return m_renderEngine ? m_renderEngine : m_viewModel->engine(); },
                                           [this] { return m_viewModel->artboards(); }, m_scheduler, {}, {} },
            m_state.panoramaOverrideKeys);
    m_entrances = std::make_unique<CanvasEntrances>(m_viewModel, m_state, *this,
        CanvasEntrances::Host { [this] { return engine(); }, [this] { return activeLanguage(); },
            [this](const std::shared_ptr<VXArtboard> &artboard) { m_panorama->startPrefetchTask(artboard); },
            [this] { m_shownBoards->updateSpanPlan(); }, [this] { updateFrameTimer(); }, [this] { update(); } });
    m_cameraControl = std::make_unique<CanvasCameraControl>(m_state, *m_titleReorder, *m_textEditing, *this,
        CanvasCameraControl::Host { [this] { return contentWorldBounds(); },
            [this]() -> const std::vector<ArtboardGroup> & { return artboardGroups(); },
            [this] { return shownArtboards(); }, [this] { entranceFrame(); } });
    m_shownBoards = std::make_unique<CanvasShownBoards>(m_viewModel, m_state, *m_entrances, *m_panorama,
        CanvasShownBoards::Host { [this] { return engine(); }, [this] { return activeLanguage(); },
            [this] { return shownArtboards(); },
            [this](ObservationKey key, const ObservationRegistrar &object) { noteModelChange(key, object); } });
    m_groupFollowing = std::make_unique<CanvasGroupFollowing>(m_viewModel, m_state, m_scheduler,
        CanvasGroupFollowing::Interactions { *m_textEditing, *m_titleRenaming, *m_titleReorder, *m_devices, *m_blocks,
            *m_entrances, *m_shownBoards, *m_cameraControl },
        CanvasGroupFollowing::Host { [this] { return engine(); }, [this] { return activeLanguage(); },
            [this] { return shownArtboards(); }, [this] { return contentWorldBounds(); } });
    m_framePasses = std::make_unique<CanvasFramePasses>(m_viewModel, m_state, *this,
        CanvasFramePasses::Interactions {
            *m_titleRenaming, *m_titleReorder, *m_placeholders, *m_blocks, *m_textEditing, *m_drags, *m_devices },
        CanvasFramePasses::Host { [this] { return imageStore(); },
            [this]() -> const std::vector<ArtboardGroup> & { return artboardGroups(); },
            [this] { return m_roundCorners; }, [this] { return isDark(); },
            [this](QSizeF size, bool lookAtGroups) { return nearbyBoards(size, lookAtGroups); },
            [this](ObservationKey key, const ObservationRegistrar &object) { noteModelChange(key, object); } });
    m_deviceTips = std::make_unique<CanvasDeviceTips>(*m_devices, m_input, *this);
    m_keyboardFocus = std::make_unique<CanvasKeyboardFocus>(m_input, *this);
    // Bound once the helpers exist, as the callbacks lead to them without a test for null.
    bindInput();
    // On the application the filter also sees the key presses of other widgets; eventFilter()
    // leaves out those meant for the canvas, which reach keyPressEvent(). Qt drops the filter when
    // the canvas is destroyed.
    qApp->installEventFilter(this);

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
    // A camera that moves at the same zoom leaves a device drag's handles behind too.
    m_panChanges
        = m_state.camera.registrar().observe({ "offset" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase == ObservationRegistrar::Phase::DidSet && m_devices->endSessions())
                  update();
          });
    // A device command elsewhere in this window ends the canvas's device drags first.
    m_deviceEditWillBegin = CanvasDeviceEditWillBegin::observe(m_viewModel.get(), [this] {
        if (m_devices->endSessions())
            update();
    });
    m_firstPan = std::make_unique<CanvasFirstPan>(m_viewModel, m_state, m_scheduler, *this);
    // The view model reaches the canvas through these while the canvas lives; a canvas
    // made without a coordinator leaves the window's in place.
    if (m_undoCoordinator)
        m_viewModel->setUndoCoordinator(m_undoCoordinator);
    m_viewModel->setFocusCallback([this](const QUuid &id) { focusArtboard(id); });
    m_viewModel->setGroupFocusCallback([this](const QList<QUuid> &ids) { focusArtboards(ids); });
}

VXCanvasExperimental::~VXCanvasExperimental()
{
    // The interfaces go while the canvas they point at is whole.
    m_accessibleElements.reset();
    // The view model is shared and can outlive the canvas, so the callbacks that hold this are
    // emptied here.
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
    m_addTiles->setEnabled(!adding);
}

void VXCanvasExperimental::setRoundArtboardCorners(bool round)
{
    m_roundCorners = round;
    update();
}

void VXCanvasExperimental::setWorkspaceFramed(bool framed)
{
    m_framePasses->painter().setWorkspaceFramed(framed);
    update();
}

bool VXCanvasExperimental::isWorkspaceFramed() const
{
    return m_framePasses->painter().isWorkspaceFramed();
}

// The canvas's own engine comes before the view model's, and null means that neither has one. The
// pointer carries no ownership and setRenderEngine() can replace the engine behind it, so callers
// fetch it for each use and test it.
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

// Once set, the canvas's own manager decides alone: its answer is returned even when it names no
// language, and the view model's manager is not asked.
std::optional<QString> VXCanvasExperimental::activeLanguage() const
{
    if (m_languageManager)
        return m_languageManager->activeLanguage();
    if (const auto &manager = m_viewModel->languageManager())
        return manager->activeLanguage();
    return std::nullopt;
}

// Keeps the order of the view model's list; a visible id without a board in that list drops out.
std::vector<std::shared_ptr<VXArtboard>> VXCanvasExperimental::shownArtboards() const
{
    std::vector<std::shared_ptr<VXArtboard>> shown;
    for (const auto &artboard : m_viewModel->artboards()) {
        if (m_state.visibleArtboardIDs.contains(artboard->id()))
            shown.push_back(artboard);
    }
    return shown;
}

const CanvasBoardInputs &VXCanvasExperimental::boardInputs() const
{
    return m_shownBoards->inputs();
}

bool VXCanvasExperimental::reduceMotion() const
{
    return UiServices::isMotionReduced();
}

bool VXCanvasExperimental::isDark() const
{
    // Half of the range from 0 to 255 divides dark from light: 127 is dark, 128 is not.
    return palette().color(QPalette::Window).lightness() < 128;
}

// Holds while the generation, the number of boards and the visible ids are those noted at the last
// look. The ids are compared as a whole because they belong to the view state, not to the model
// whose changes the generation counts.
bool VXCanvasExperimental::groupsAreCurrent() const
{
    return m_groupsLook && m_groupsLook->generation == m_modelGeneration && m_state.groupCache.isValid
        && m_groupsLook->boards == m_viewModel->artboards().size() && m_groupsLook->shown == m_state.visibleArtboardIDs;
}

// Runs after the groups or the bounds were computed anew. It keeps the world rectangle of each
// shown board with its index in artboards(), then notes what the look was made from for
// groupsAreCurrent() to compare.
void VXCanvasExperimental::noteGroupsLook()
{
    // Before the first reaction nothing watches the boards, so a look then proves nothing.
    if (!m_appeared)
        return;
    const auto &artboards = m_viewModel->artboards();
    const QSet<QUuid> &shown = m_state.visibleArtboardIDs;
    // Boards appended alone leave the places kept for the others as they were, where the
    // boards shown are those shown at the last look and some of the new ones.
    size_t from = 0;
    if (m_appendReaction && m_groupsLook && m_groupsLook->boards <= artboards.size()) {
        const QSet<QUuid> &before = m_groupsLook->shown;
        qsizetype joined = 0;
        for (size_t i = m_groupsLook->boards; i < artboards.size(); ++i) {
            if (shown.contains(artboards[i]->id()) && !before.contains(artboards[i]->id()))
                ++joined;
        }
        // With A and B shown at the last look and C and D appended, of which C is shown, joined is
        // 1 and 2 + 1 equals the 3 shown now, so the old places stay and only C is added. With A
        // hidden meanwhile only 2 are shown and the list is made again. The test of each id
        // catches an exchange among the older boards, which leaves the count equal.
        const bool kept = before.size() + joined == shown.size()
            && std::all_of(before.cbegin(), before.cend(), [&](const QUuid &id) { return shown.contains(id); });
        if (kept)
            from = m_groupsLook->boards;
    }
    if (from == 0)
        m_shownWorldRects.clear();
    // Where the shown boards lie, for the paints until the next change.
    for (size_t i = from; i < artboards.size(); ++i) {
        if (shown.contains(artboards[i]->id()))
            m_shownWorldRects.emplace_back(i, CanvasGeometry::worldRect(*artboards[i]));
    }
    m_groupsLook = GroupsLook { m_modelGeneration, shown, artboards.size() };
    // Starts the account of what happens after this look: noteModelChange() collects renames and
    // clears the flag on any other change.
    m_lookRenamesOnly = true;
    m_renamedSinceLook.clear();
}

// Weaker than groupsAreCurrent(): the generation may have moved on, as long as m_lookRenamesOnly
// has stayed set. The groups' names and order can then be out of date, but not the kept
// rectangles.
bool VXCanvasExperimental::placesStandSinceLook() const
{
    return m_lookRenamesOnly && m_groupsLook && m_state.groupCache.isValid
        && m_groupsLook->boards == m_viewModel->artboards().size() && m_groupsLook->shown == m_state.visibleArtboardIDs;
}

// Works the collected renames into the cached groups instead of grouping all boards again. On
// success the look takes the present generation, so groupsAreCurrent() holds once more. When
// applyRenames() refuses, the flag is cleared, so the caller computes the groups in full and a
// second call does not try the same renames.
bool VXCanvasExperimental::takeRenamesSinceLook()
{
    if (!placesStandSinceLook())
        return false;
    // An agent renaming boards to names the document holds already ("Screen 5") ties on
    // every call; a tie with many boards is cheaper sorted again than placed by searching.
    if (!ArtboardGroups::applyRenames(m_state.groupCache, m_state.boundsCache, m_renamedSinceLook, 16)) {
        m_lookRenamesOnly = false;
        return false;
    }
    // The places kept stand: a name moves no board.
    m_renamedSinceLook.clear();
    m_groupsLook->generation = m_modelGeneration;
    return true;
}

// Gives the indices in artboards() of the shown boards near the view. Null means that the kept
// rectangles may be out of date, not that no board is near; that is an empty list. The result is a
// member that the next call fills again, so it must not be held across calls.
const std::vector<size_t> *VXCanvasExperimental::nearbyBoards(QSizeF size, bool lookAtGroups)
{
    // A paint looks at the groups for its header anyway; looked at, they tell whether the
    // places kept are current.
    if (lookAtGroups)
        (void)artboardGroups();
    // Between frames renames are left to the next frame's look; they move no board, so the
    // places kept stand, and the boards ahead are found among the nearby ones, not all.
    if (!groupsAreCurrent() && !placesStandSinceLook())
        return nullptr;
    m_nearbyBoards.clear();
    // The rectangles are kept in world units, so they outlast pans and zooms and only this step
    // depends on the camera: 400 by 800 at scale 0.5 becomes a tile of 200 by 400.
    const double s = m_state.camera.scale();
    for (const auto &[index, world] : m_shownWorldRects) {
        // As CanvasGeometry::tileScreenRect() places a tile.
        const QRectF tile(m_state.camera.screenPoint(world.topLeft()), QSizeF(world.width() * s, world.height() * s));
        if (CanvasBoardPainter::isNearby(tile, size))
            m_nearbyBoards.push_back(index);
    }
    return &m_nearbyBoards;
}

// groupsAreCurrent() is asked first because it only compares, while takeRenamesSinceLook() changes
// the cache. When both fail the shown boards are grouped again, and the look is noted after that,
// since it vouches for the cache just filled.
const std::vector<ArtboardGroup> &VXCanvasExperimental::artboardGroups()
{
    // Every look hashed every board; the watches tell every change of what that hash reads.
    if (groupsAreCurrent() || takeRenamesSinceLook())
        return m_state.groupCache.groups;
    const auto shown = shownArtboards();
    ArtboardGroups groups(shown, m_state.groupCache, m_state.boundsCache, m_appendReaction);
    const auto &result = groups.artboardGroups();
    noteGroupsLook();
    return result;
}

QRectF VXCanvasExperimental::contentWorldBounds()
{
    // Current groups are not enough: artboardGroups() can refresh the groups without the bounds,
    // so the bounds also have to carry the same inputs hash. Otherwise new groups would go with
    // the bounds of an earlier state.
    if ((groupsAreCurrent() || takeRenamesSinceLook()) && m_state.boundsCache.isValid
        && m_state.boundsCache.inputsHash == m_state.groupCache.inputsHash)
        return m_state.boundsCache.bounds;
    const auto shown = shownArtboards();
    const QRectF bounds
        = ArtboardGroups(shown, m_state.groupCache, m_state.boundsCache, m_appendReaction).contentWorldBounds();
    noteGroupsLook();
    return bounds;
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
    return CanvasGeometry(m_state, m_viewModel->artboards()).tileScreenRect(artboard);
}

// --- Reactions ---

void VXCanvasExperimental::scheduleEvaluation()
{
    // Counts as the widest kind of change: the collected renames no longer explain the new
    // generation, and the next evaluation takes neither the path for names nor the one for
    // appended boards.
    ++m_modelGeneration;
    m_lookRenamesOnly = false;
    m_changeSinceReaction = ModelChange::any;
    queueEvaluation();
}

// Several changes in one turn of the event loop lead to one evaluation: the first sets the flag
// and posts the call, the others return. As the canvas is the context of the posted call, Qt drops
// it when the canvas is destroyed first.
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

// Keeps the narrowest kind that covers all changes since the last reaction. A rename after renames
// stays names, a changed list after a changed list stays appended, and a mixture or another key
// becomes any, which remains until evaluate() takes it. Appended says only that the list of boards
// changed; evaluate() still has to check with onlyAppendedSinceReaction() that the earlier boards
// lead it unchanged.
void VXCanvasExperimental::noteModelChange(ObservationKey key, const ObservationRegistrar &object)
{
    ++m_modelGeneration;
    // Renames are collected twice: m_renamedSinceLook serves the cached groups and is emptied when
    // they take it up, m_renamed serves the repaint of the titles and is emptied by evaluate().
    if (key == "name")
        m_renamedSinceLook.push_back(&object);
    else
        m_lookRenamesOnly = false;
    // A rename, as an agent's, owes the canvas its title alone; a loading batch, its new boards.
    const bool listChanged = key == "artboards" && &object == &m_viewModel->registrar();
    if (key == "name" && (m_changeSinceReaction == ModelChange::none || m_changeSinceReaction == ModelChange::names)) {
        m_changeSinceReaction = ModelChange::names;
        m_renamed.push_back(&object);
    } else if (listChanged
        && (m_changeSinceReaction == ModelChange::none || m_changeSinceReaction == ModelChange::appended)) {
        m_changeSinceReaction = ModelChange::appended;
    } else {
        m_changeSinceReaction = ModelChange::any;
    }
    queueEvaluation();
}

void VXCanvasExperimental::evaluateNow()
{
    // Runs the full reaction within this call; one that was queued then finds the flag cleared and
    // does nothing.
    m_changeSinceReaction = ModelChange::any;
    evaluate();
}

// Takes one of three paths. Names alone, with the watch active, repaint the renamed boards or run
// the reaction under the old watch. Appended boards run it under an additional watch. All else
// drops the watches and runs it under a new one. The kind is taken out before any of this, so that
// a change noted during the reaction counts for the next evaluation.
void VXCanvasExperimental::evaluate()
{
    m_evaluationScheduled = false;
    // A reaction made anew reads the groups' inputs again, so that its watch follows them.
    ++m_modelGeneration;
    const ModelChange change = std::exchange(m_changeSinceReaction, ModelChange::none);
    m_namesOnlyReaction = change == ModelChange::names;
    // Only a reaction to names goes on with the watch that followed the groups' inputs.
    if (!m_namesOnlyReaction || !m_modelWatch.isActive())
        m_lookRenamesOnly = false;
    // A rename reads nothing new, so the watch goes on following every board: the renamed
    // boards alone are looked at, or, where one takes another place in its group, the
    // reaction runs again without subscribing to every board anew.
    if (m_namesOnlyReaction && m_modelWatch.isActive()) {
        // A false answer means that the renamed boards alone were not enough. m_renamed is read by
        // the repaint and by the test of the row places, so it is emptied only after both.
        if (!reactToRenames())
            reactToModel();
        else if (renamesMoveRowPlaces())
            m_shownBoards->updateSpanPlanChanges({}, false);
        m_renamed.clear();
        return;
    }
    m_renamed.clear();
    const auto told = [this](ObservationKey key, const ObservationRegistrar &object) { noteModelChange(key, object); };
    // Boards appended alone leave every board read before as it was, and watched: the
    // reaction reads the new ones, and its watch joins the others.
    if (change == ModelChange::appended && m_reactedShown && m_appeared && m_modelWatch.isActive()
        && onlyAppendedSinceReaction()) {
        // The flag holds for this call only. ArtboardGroups and the shown boards are given it, and
        // noteGroupsLook() uses it to keep the rectangles of the older boards; left set, it would
        // let a later full reaction take their places as unchanged.
        m_appendReaction = true;
        m_appendWatches.push_back(
            ObservationEachTracking::track([this] { reactToModel(); }, told, ObservationRegistrar::Phase::DidSet));
        m_appendReaction = false;
    } else {
        // The append watches go along with the main one; otherwise a board appended earlier would
        // be followed twice and tell each change twice.
        m_appendWatches.clear();
        m_modelWatch.cancel();
        m_modelWatch
            = ObservationEachTracking::track([this] { reactToModel(); }, told, ObservationRegistrar::Phase::DidSet);
    }
    // The append path needs a last reaction that ran on a shown canvas. Before the first show
    // reactToModel() returns early and reads no board, so there would be no earlier reading to add
    // to.
    m_reactedShown = m_appeared;
    noteReactedBoards();
}

bool VXCanvasExperimental::onlyAppendedSinceReaction() const
{
    return startsWithKnownBoards(m_reactedBoards, m_viewModel->artboards());
}

// Where the list still begins with the boards noted, only the tail is added: with three noted and
// five present the loop starts at 3 and adds two. Otherwise the record is emptied first and the
// loop starts at 0.
void VXCanvasExperimental::noteReactedBoards()
{
    const auto &artboards = m_viewModel->artboards();
    if (!onlyAppendedSinceReaction())
        m_reactedBoards.clear();
    for (size_t i = m_reactedBoards.size(); i < artboards.size(); ++i)
        m_reactedBoards.push_back(artboards[i]);
}

// A rename counts here only for a board that joins rows and has no sequence index. Boards are
// recognised by the address of their registrar, which is what the watch reports.
bool VXCanvasExperimental::renamesMoveRowPlaces() const
{
    // The renamed boards are found first: the others are not read.
    return std::any_of(m_viewModel->artboards().begin(), m_viewModel->artboards().end(), [&](const auto &artboard) {
        return std::find(m_renamed.begin(), m_renamed.end(), &artboard->registrar()) != m_renamed.end()
            && !artboard->sequenceIndex() && SpanCoordinator::joinsRows(*artboard);
    });
}

bool VXCanvasExperimental::reactToRenames()
{
    return m_appeared && m_reactionRepaint->repaintRenames(m_renamed);
}

// Compares the model with what was seen last, step by step, and hands each difference to the
// helper concerned. The last group, language, device selection, layout hash and bounds are stored
// before their handlers run, so a handler that leads back here does not find the same difference
// again.
void VXCanvasExperimental::reactToModel()
{
    if (!m_appeared)
        return;
    m_pointer->watchUndo(undoCoordinator());
    const qsizetype count = qsizetype(m_viewModel->artboards().size());
    // The first viewport waits for the end of loading. Until then a changed count is not passed on
    // either, as the next test asks for the same flag.
    if (!m_state.hasPerformedInitialFrame && !m_viewModel->isLoading()) {
        m_shownBoards->registerAll();
        m_state.hasPerformedInitialFrame = true;
        // Noted here so that the boards just loaded do not count as a change of number in the next
        // test.
        m_state.lastKnownArtboardCount = count;
        resetToDefaultViewport();
    }
    if (count != m_state.lastKnownArtboardCount && m_state.hasPerformedInitialFrame)
        m_groupFollowing->artboardCountChanged(count);
    const auto group = SelectionReads(*m_viewModel).currentScreenshotGroupID();
    if (group != m_lastGroupID) {
        m_lastGroupID = group;
        m_groupFollowing->showPreferredGroup();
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
    // A changed group membership. The board inputs are read there, a loading batch's alone.
    const bool planned = m_shownBoards->sync(m_appendReaction);
    const CanvasBoardInputs &inputs = m_shownBoards->inputs();
    if (const size_t layout = inputs.layoutInputsHash(); layout != m_layoutInputsHash) {
        m_layoutInputsHash = layout;
        // The plan that went with the shown boards was made from these inputs already.
        if (!planned && m_appendReaction)
            m_shownBoards->updateSpanPlanChanges({}, true);
        else if (!planned)
            m_shownBoards->updateSpanPlan();
    }
    if (m_panorama->noteRenderInputs(inputs.renderInputsHash()))
        m_panorama->prefetchVisibleBackgrounds(shownArtboards());
    const QRectF bounds = contentWorldBounds();
    if (bounds != m_lastContentBounds) {
        m_lastContentBounds = bounds;
        m_groupFollowing->contentBoundsChanged();
    }
    syncChrome();
    m_firstPan->hint().schedulePromptIfNeeded();
    updateFrameTimer();
    m_reactionRepaint->repaint(m_namesOnlyReaction, m_appendReaction);
    m_framePasses->prepareFirstFrame();
}

// The visible ids are read after the sync, so that the switch is applied to the boards shown now
// and not to those of an earlier state.
void VXCanvasExperimental::handleActiveLanguageChange(const std::optional<QString> &code)
{
    cancelReorder();
    m_shownBoards->sync();
    CanvasLanguageSwitch(*m_viewModel).apply(m_state.visibleArtboardIDs, code);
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

// Ends what may otherwise wait for input that goes elsewhere: the end of a scroll, a stretched
// rubber band, a title drag and the device sessions. hideEvent() calls it too, without animation.
void VXCanvasExperimental::handleWindowResignKey(bool animated)
{
    m_navigation->cancelScrollEnd();
    m_state.camera.releaseRubberBand(animated);
    cancelReorder();
    m_devices->endSessions();
    updateFrameTimer();
}

// --- Titles ---

std::vector<CanvasArtboardTitleTarget> VXCanvasExperimental::titleTargets()
{
    // Below the title zoom the list is empty. Boards that are entering or being renamed get no
    // target but still count in the position and number given to the others: with the second of
    // three being renamed, the first gets 0 of 3 and the last 2 of 3.
    std::vector<CanvasArtboardTitleTarget> targets;
    if (m_state.camera.scale() < CanvasGeometry::titleZoomThreshold)
        return targets;
    const CanvasGeometry geometry(m_state, m_viewModel->artboards());
    for (const auto &group : artboardGroups()) {
        const int count = int(group.artboards.size());
        for (int i = 0; i < count; ++i) {
            const auto &artboard = group.artboards[size_t(i)];
            if (m_state.entrance.contains(artboard->id()) || m_titleRenaming->editedArtboardID() == artboard->id())
                continue;
            // The target is larger than the label, by 3 above and below and by 18 on the left: a
            // label at x 100, 60 wide and 14 high, gives one at x 82, 78 wide and 20 high.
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
    // The device sessions end while the selection they began with still stands. The active text
    // and image blocks are cleared further down, so that neither stays active beside the artboard.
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
        // A move past either end does nothing: in a group of three, the first moved by -1 gives -1
        // and the last moved by 1 gives 3.
        const auto target = (at - group.artboards.begin()) + offset;
        if (target < 0 || target >= qsizetype(group.artboards.size()))
            return;
        commitTextEditing();
        commitLabelEditing();
        m_state.camera.stopAnimations();
        selectArtboard(id);
        // A language variant stands for its base artboard, whose order is the one stored.
        QList<QUuid> ids;
        for (const auto &artboard : group.artboards)
            ids << artboard->parentID().value_or(artboard->id());
        // The destination is counted in the order before the move. In A B C, moving A by 1 has
        // target 1 and goes to 2, before C, which gives B A C. Moving C by -1 has target 1 and
        // goes to 1, before B, which gives A C B.
        const int from = int(at - group.artboards.begin());
        // The moved artboard goes before the one that stood at the destination.
        const int to = offset < 0 ? int(target) : int(target) + 1;
        ArtboardRowOperations(*m_viewModel).moveArtboards(ids, { from }, to, SelectionReads::groupKey(**at));
        return;
    }
}

void VXCanvasExperimental::focusArtboard(const QUuid &id)
{
    m_focus->focus(id);
}

void VXCanvasExperimental::focusArtboards(const QList<QUuid> &ids)
{
    m_focus->focus(ids);
}

// --- Keyboard, context menu, add tiles ---

std::unique_ptr<QMenu> VXCanvasExperimental::handleRightClick(QPointF at)
{
    return m_rightClick->menu(at);
}

void VXCanvasExperimental::handleAddArtboard(const QUuid &artboardID)
{
    // Without a callback, or during another add or a title drag, the request has no effect.
    // Otherwise open edits are committed before the callback runs, so that it does not add a board
    // beside an unfinished edit.
    if (m_isAddingArtboard || m_titleReorder->isRunning() || !m_onAddArtboardToGroup)
        return;
    commitTextEditing();
    commitLabelEditing();
    m_state.camera.stopAnimations();
    m_onAddArtboardToGroup(artboardID);
}

void VXCanvasExperimental::entranceFrame()
{
    // With boards entering, the paint event that update() leads to applies the entrance frame
    // itself, so this path returns without doing it.
    if (const QRegion damage = m_reactionRepaint->entranceDamage(); !damage.isEmpty()) {
        update(damage);
        return;
    }
    // No entering board on the canvas: a pass would draw none of them, so only its
    // bookkeeping is owed, which commits the ones kept waiting too long.
    if (engine())
        m_entrances->applyFrame({}, m_state.camera.now());
}

void VXCanvasExperimental::syncChrome()
{
    // The indicator stays 12 from the right and bottom edges: a canvas of 1000 by 700 and a hint
    // of 180 by 32 put it at 808, 656. The hint is read anew because the percentage text can
    // change its width.
    const QSize zoomSize = m_zoomIndicator->sizeHint();
    m_zoomIndicator->setGeometry(
        width() - 12 - zoomSize.width(), height() - 12 - zoomSize.height(), zoomSize.width(), zoomSize.height());
    m_addTiles->sync();
    m_zoomIndicator->raise();
}

// --- Qt events ---

void VXCanvasExperimental::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    EntranceFrame entrance;
    // One time serves the whole pass, so the boards are drawn and their entrances settled for the
    // same moment. applyFrame() comes after paint() because it takes the entrance record handed to
    // that call.
    const double now = m_state.camera.now();
    m_framePasses->paint(p, now, entrance);
    m_addTiles->paint(p, devicePixelRatioF());
    m_framePasses->queueSpritesAhead();
    if (engine())
        m_entrances->applyFrame(entrance, now);
    m_deviceTips->update();
    m_titleRenaming->place();
}

void VXCanvasExperimental::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before the first show a resize leaves the camera alone, as showEvent() takes the size it
    // finds.
    if (m_appeared) {
        handleViewSizeChange(QSizeF(size()));
        m_framePasses->prepareFirstFrame();
    }
    syncChrome();
    m_firstPan->overlay()->reposition();
    m_focus->replay();
}

// Only the first show sets the canvas up. m_appeared comes first, since reactToModel() and
// noteGroupsLook() return without it, and the view size is in place before a group is shown in it.
// The screenshot group and the content bounds are noted before evaluate(), which would otherwise
// take them for changes.
void VXCanvasExperimental::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    ++m_modelGeneration;
    m_lookRenamesOnly = false;
    m_state.viewSize = QSizeF(size());
    m_lastGroupID = SelectionReads(*m_viewModel).currentScreenshotGroupID();
    m_shownBoards->sync();
    m_groupFollowing->showPreferredGroup();
    m_lastContentBounds = contentWorldBounds();
    // Its reaction also starts drawing the first frame's grid and tiles.
    evaluate();
    m_firstPan->hint().appear();
    m_focus->replay();
}

void VXCanvasExperimental::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    handleWindowResignKey(false);
    m_firstPan->hint().disappear();
}

void VXCanvasExperimental::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_input.setInteractionEnabled(isEnabled());
    // The event comes when the window gains activation as well as when it loses it; only the loss
    // is acted on.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        handleWindowResignKey(!reduceMotion());
    if (event->type() == QEvent::PaletteChange)
        update();
}

void VXCanvasExperimental::wheelEvent(QWheelEvent *event)
{
    m_navigation->scroll(event);
    // Accepted whether or not the canvas moved, so that an enclosing widget does not scroll with
    // the same event.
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
        m_deviceTips->show(*static_cast<QHelpEvent *>(event));
        return true;
    }
    // Accepting this event makes Qt deliver the key as an ordinary press instead of triggering a
    // shortcut. The press then comes to keyPressEvent(), where takeFollowingPress() is asked
    // first.
    if (event->type() == QEvent::ShortcutOverride) {
        if (m_keyboardFocus->overrideShortcut(*static_cast<QKeyEvent *>(event))) {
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
    // Qt sends the double click in place of the second press, so this has to start a press as
    // well, with a click count of 2.
    press(*event, 2);
}

void VXCanvasExperimental::press(const QMouseEvent &event, int clickCount)
{
    // A press of any button takes the focus and notes the position, but only the left one goes on
    // to the router. The first step of a drag is measured from the position noted here.
    setFocus(Qt::MouseFocusReason);
    m_state.cursorPosition = event.position();
    if (event.button() != Qt::LeftButton)
        return;
    m_input.mouseDown(event.position(), clickCount, event.modifiers());
}

void VXCanvasExperimental::mouseMoveEvent(QMouseEvent *event)
{
    // Read before it is overwritten, since a drag step is the difference of the two: from 100, 40
    // to 104, 37 the router gets 4 and -3. Without the left button the move is a hover and no step
    // is made.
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
    // exec() returns when the menu has closed, and the menu is deleted on leaving the block.
    // Without a menu the event goes to QWidget, which leaves it to the parent.
    if (auto menu = handleRightClick(event->pos())) {
        menu->exec(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void VXCanvasExperimental::keyPressEvent(QKeyEvent *event)
{
    if (m_keyboardFocus->takeFollowingPress(*event)) {
        event->accept();
        return;
    }
    if (m_input.keyDown(event->key(), event->modifiers(), event->isAutoRepeat())) {
        event->accept();
        return;
    }
    // A key that nobody took is ignored by QWidget and so goes on to the parent widget.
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

void VXCanvasExperimental::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_keyboardFocus->pointerEntered();
    m_input.pointerEntered();
}

bool VXCanvasExperimental::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs for the events of all objects in the main thread, so the cheap test of the
    // type comes first; it also makes the cast to QKeyEvent valid. Returning true keeps the key
    // from the watched object.
    if (event->type() == QEvent::KeyPress && watched != this
        && m_keyboardFocus->filterKeyPress(watched, *static_cast<QKeyEvent *>(event)))
        return true;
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
    // Files and pictures only; a dragged text is no drop for the canvas.
    const QMimeData *data = event->mimeData();
    if (!data
        || !(data->hasUrls() || data->hasFormat(QStringLiteral("image/png"))
            || data->hasFormat(QStringLiteral("image/tiff")))) {
        event->ignore();
        return;
    }
    // A copy is set whatever the source proposes, so that the source is not told to treat the drop
    // as a move.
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
    // The router's answer decides: a refused drop is ignored, so the drag does not report a copy
    // to its source.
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
    // The router turns the events it is given into these calls, some to methods of the canvas and
    // others straight to a helper. The lambdas hold only this and read the helper when called;
    // m_input is a member, so it does not outlive the canvas.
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
    // The add tiles ask m_input whether the space bar is held or panning, so the chrome is synced
    // along with the cursor.
    m_input.onCursorChange = [this](Qt::CursorShape shape) {
        setCursor(shape);
        syncChrome();
    };
}

// The canvas's own coordinator comes before the view model's, and null means that neither has one.
// It is looked up on each call because the view model's can be replaced.
UndoCoordinator *VXCanvasExperimental::undoCoordinator() const
{
    if (m_undoCoordinator)
        return m_undoCoordinator.get();
    return m_viewModel->undoCoordinator().get();
}
