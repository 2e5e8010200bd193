#include "canvas/ui/VXCanvasExperimental.h"

#include "canvas/ArtboardGroups.h"
#include "canvas/ArtboardRowOperations.h"
#include "canvas/CanvasCameraCommands.h"
#include "canvas/CanvasContextAction.h"
#include "canvas/CanvasGeometry.h"
#include "canvas/CanvasVisibleArtboards.h"
#include "canvas/CanvasZoomRequest.h"
#include "canvas/ContextMenuOperations.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/LoadingOperations.h"
#include "canvas/SelectionOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/CanvasAccessible.h"
#include "canvas/ui/CanvasGroupAddButton.h"
#include "canvas/ui/CanvasZoomIndicator.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "render/ArtboardImageStore.h"
#include "render/RenderEngineAPI.h"
#include "render/RenderQualityChanged.h"
#include "ui/UiServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int frameIntervalMs = 16;
constexpr double wheelLinePoints = 12;
constexpr double marqueeThreshold = 3;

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
    // The active language layer or a changed group membership.
    syncVisibleBoards();
    const QRectF bounds = contentWorldBounds();
    if (bounds != m_lastContentBounds) {
        m_lastContentBounds = bounds;
        handleContentBoundsChange();
    }
    syncChrome();
    updateFrameTimer();
    update();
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
        m_state.panoramaOverrideKeys.remove(id);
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
}

void VXCanvasExperimental::handleRenderQualityChanged()
{
    if (auto *e = engine()) {
        for (const auto &artboard : shownArtboards())
            e->markDirty(artboard->id());
    }
}

bool VXCanvasExperimental::cancelInteraction()
{
    if (!m_state.marqueeStart)
        return false;
    // The selection stays as the marquee left it.
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_state.didDragMarquee = false;
    update();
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
}

void VXCanvasExperimental::focusPreferredGroup()
{
    const auto group = SelectionOperations(*m_viewModel).currentScreenshotGroupID();
    if (group == m_state.camera.screenshotGroupID())
        return;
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
    m_state.viewSize = size;
    m_state.camera.updateContentBounds(contentWorldBounds(), m_state.viewSize, !reduceMotion());
    updateFrameTimer();
}

void VXCanvasExperimental::handleWindowResignKey(bool animated)
{
    m_scrollEndTask.cancel();
    m_state.camera.releaseRubberBand(animated);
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
            if (m_state.entrance.contains(artboard->id()))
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
    SelectionOperations(*m_viewModel).setSelection({ VXSelection::artboard(id) });
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
}

void VXCanvasExperimental::moveArtboard(const QUuid &id, int offset)
{
    if (m_isAddingArtboard)
        return;
    for (const auto &group : artboardGroups()) {
        const auto at = std::find_if(
            group.artboards.begin(), group.artboards.end(), [&](const auto &artboard) { return artboard->id() == id; });
        if (at == group.artboards.end())
            continue;
        const auto target = (at - group.artboards.begin()) + offset;
        if (target < 0 || target >= qsizetype(group.artboards.size()))
            return;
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
    CanvasCameraCommands(m_state.camera).zoomBy(step, m_state.viewSize, contentWorldBounds());
    updateFrameTimer();
}

void VXCanvasExperimental::zoomToFit()
{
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

void VXCanvasExperimental::handleMagnify(double factor)
{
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
    // Without an end phase the gesture ends 0.15 s after its last event.
    m_magnifyEndTask = m_scheduler->schedule(std::chrono::milliseconds(150), [this] { handleMagnifyEnd(); });
}

void VXCanvasExperimental::handleMagnifyEnd()
{
    m_magnifyEndTask.cancel();
    if (m_state.camera.scale() < CanvasCamera::minimumScale)
        m_state.camera.endMagnify(m_state.cursorPosition);
    updateFrameTimer();
}

void VXCanvasExperimental::handlePan(QSizeF by)
{
    m_scrollEndTask.cancel();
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
    }
}

// --- Pointer ---

void VXCanvasExperimental::handleMouseDown(QPointF at, Qt::KeyboardModifiers modifiers)
{
    haltCameraMotion();
    m_pressPoint = at;
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    const auto artboard = geometry.artboardAt(at);
    m_pressOnArtboard = bool(artboard);
    const bool extend = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (artboard) {
        QSet<VXSelection> selection = m_viewModel->selection();
        const auto entry = VXSelection::artboard(artboard->id());
        if (extend) {
            if (selection.contains(entry))
                selection.remove(entry);
            else
                selection.insert(entry);
        } else if (!selection.contains(entry)) {
            selection = { entry };
        }
        SelectionOperations(*m_viewModel).setSelection(selection);
        return;
    }
    m_state.marqueeStart = at;
    m_state.marqueeCurrent = at;
    m_state.marqueeAdditive = extend;
    m_state.marqueeBaseSelection = extend ? m_viewModel->selection() : QSet<VXSelection> {};
    m_state.didDragMarquee = false;
}

void VXCanvasExperimental::handleMouseDragged(QSizeF by, QPointF to, Qt::KeyboardModifiers)
{
    if (m_state.marqueeStart) {
        updateMarquee(to);
        return;
    }
    if (!m_pressOnArtboard)
        handlePan(by);
}

void VXCanvasExperimental::updateMarquee(QPointF current)
{
    m_state.marqueeCurrent = current;
    const QPointF d = current - *m_state.marqueeStart;
    if (!m_state.didDragMarquee && std::hypot(d.x(), d.y()) < marqueeThreshold)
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
    if (m_state.marqueeStart && !m_state.didDragMarquee && !m_state.marqueeAdditive)
        SelectionOperations(*m_viewModel).setSelection({});
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_state.didDragMarquee = false;
    m_pressPoint.reset();
    m_pressOnArtboard = false;
    update();
}

void VXCanvasExperimental::handleHover(std::optional<QPointF> at)
{
    if (!at) {
        m_state.isPointerInsideCanvas = false;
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
}

// --- Keyboard, context menu, add tiles ---

void VXCanvasExperimental::handleArrowKey(ArrowDirection direction)
{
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
    const CanvasGeometry geometry(m_state.camera, m_viewModel->artboards(), m_state.visibleArtboardIDs);
    std::vector<CanvasContextAction> actions;
    if (const auto artboard = geometry.artboardAt(at)) {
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
    auto menu = std::make_unique<QMenu>(this);
    std::function<void(QMenu *, const std::vector<CanvasContextAction> &)> fill;
    fill = [&fill](QMenu *into, const std::vector<CanvasContextAction> &entries) {
        for (const auto &entry : entries) {
            if (entry.type == CanvasActionType::separator) {
                into->addSeparator();
            } else if (entry.submenu) {
                fill(into->addMenu(entry.title), *entry.submenu);
            } else {
                QAction *action = into->addAction(entry.title);
                QObject::connect(action, &QAction::triggered, action, [perform = entry.perform] {
                    if (perform)
                        perform();
                });
            }
        }
    };
    fill(menu.get(), actions);
    if (menu->actions().isEmpty())
        return nullptr;
    return menu;
}

void VXCanvasExperimental::handleAddArtboard(const QUuid &artboardID)
{
    if (m_isAddingArtboard || !m_onAddArtboardToGroup)
        return;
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
    update();
    updateFrameTimer();
}

void VXCanvasExperimental::updateFrameTimer()
{
    const CanvasCamera &camera = m_state.camera;
    // Read through the tracked getters, so that a new flight wakes the timer.
    const bool moving = camera.flight() || camera.panSpringX() || camera.panSpringY();
    if (moving || m_state.isEntranceActive) {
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
        button->setEnabled(!m_isAddingArtboard);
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
            m_painter.drawGrid(p, size, scene);
            m_painter.drawArtboardTiles(p, size, scene, now, entrance);
            m_painter.drawArtboardOutlines(p, size, scene);
            m_painter.drawDropTargetHighlight(p, size, scene);
            m_painter.drawArtboardTitles(p, size, scene);
            m_painter.drawMarquee(p, scene);
            // The shown artboards are one screenshot group.
            const auto &groups = artboardGroups();
            if (!groups.empty())
                m_painter.drawGroupHeader(p, groups.front(), dark);
        },
        [this] { update(); }, ObservationRegistrar::Phase::DidSet);
    if (engine())
        applyEntranceFrame(entrance, now);
}

void VXCanvasExperimental::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_appeared)
        handleViewSizeChange(QSizeF(size()));
    syncChrome();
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
    replayPendingFocus();
}

void VXCanvasExperimental::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    handleWindowResignKey(false);
}

void VXCanvasExperimental::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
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
            handleMagnify(1 + gesture->value());
            return true;
        case Qt::EndNativeGesture:
            handleMagnifyEnd();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void VXCanvasExperimental::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_state.cursorPosition = event->position();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_spaceHeld) {
        m_spacePanning = true;
        haltCameraMotion();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    handleMouseDown(event->position(), event->modifiers());
}

void VXCanvasExperimental::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF previous = m_state.cursorPosition;
    const QPointF at = event->position();
    const QSizeF delta(at.x() - previous.x(), at.y() - previous.y());
    if (event->buttons() & Qt::LeftButton) {
        m_state.cursorPosition = at;
        if (m_spacePanning)
            handlePan(delta);
        else
            handleMouseDragged(delta, at, event->modifiers());
    } else {
        handleHover(at);
    }
}

void VXCanvasExperimental::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_spacePanning) {
        m_spacePanning = false;
        setCursor(m_spaceHeld ? Qt::OpenHandCursor : Qt::ArrowCursor);
        handlePanEnded();
        return;
    }
    handleMouseUp();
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
    if (event->key() == Qt::Key_Escape && cancelInteraction()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        handleArrowKey(event->key() == Qt::Key_Left ? ArrowDirection::left : ArrowDirection::right);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            if (!m_spacePanning)
                setCursor(Qt::OpenHandCursor);
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VXCanvasExperimental::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceHeld = false;
        if (!m_spacePanning)
            setCursor(Qt::ArrowCursor);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void VXCanvasExperimental::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    handleHover(std::nullopt);
}
