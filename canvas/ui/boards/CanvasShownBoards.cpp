#include "canvas/ui/boards/CanvasShownBoards.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/ui/titles/CanvasEntrances.h"
#include "canvas/view/CanvasPanoramaPrefetch.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/InitialRenderWrites.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

#include <algorithm>

CanvasShownBoards::CanvasShownBoards(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
    CanvasEntrances &entrances, CanvasPanoramaPrefetch &panorama, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_entrances(entrances)
    , m_panorama(panorama)
    , m_host(std::move(host))
    , m_inputs(m_host.inputsChanged)
{
}

bool CanvasShownBoards::sync(bool watched)
{
    // A change other than boards appended may move boards in their rows.
    if (!watched)
        m_spanRows.invalidate();
    const auto currentGroup = SelectionReads(*m_viewModel).currentScreenshotGroupID();
    auto shown
        = m_inputs.update(m_viewModel->artboards(), currentGroup, m_host.activeLanguage(), m_state.visibleArtboardIDs);
    QSet<QUuid> added;
    QSet<QUuid> removed;
    if (shown.full) {
        if (shown.target == m_state.visibleArtboardIDs)
            return false;
        added = shown.target - m_state.visibleArtboardIDs;
        removed = m_state.visibleArtboardIDs - shown.target;
    } else {
        // A board appended with the id of one shown is shown already.
        for (const QUuid &id : std::as_const(shown.added)) {
            if (!m_state.visibleArtboardIDs.contains(id))
                added.insert(id);
        }
        if (added.isEmpty())
            return false;
    }
    auto *e = m_host.engine();
    for (const QUuid &id : removed) {
        m_panorama.dropLeavingBoard(id);
        if (e)
            e->unregisterBoard(id);
        InitialRenderWrites(*m_viewModel).dropPendingInitialRender(id);
        m_entrances.forget(id);
        if (const auto artboard = m_viewModel->artboard(id); artboard && e) {
            if (!currentGroup || *currentGroup != SelectionReads::groupKey(*artboard))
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
    if (shown.full)
        m_state.visibleArtboardIDs = std::move(shown.target);
    else
        m_state.visibleArtboardIDs.unite(added);
    m_panorama.prefetchVisibleBackgrounds(m_host.shownArtboards());
    if (shown.full)
        updateSpanPlan();
    else
        updateSpanPlanChanges(added, watched);
    return true;
}

void CanvasShownBoards::updateSpanPlan()
{
    auto *e = m_host.engine();
    if (!e)
        return;
    m_spanRows.invalidate();
    // Told nothing yet, the engine hears every entry.
    m_toldSpans.clear();
    CanvasSpanPlan::pushChanges(
        *e, CanvasSpanPlan::entries(m_viewModel->artboards(), m_state.visibleArtboardIDs), {}, m_toldSpans);
}

void CanvasShownBoards::updateSpanPlanChanges(const QSet<QUuid> &fresh, bool watched)
{
    auto *e = m_host.engine();
    if (!e)
        return;
    const auto &artboards = m_viewModel->artboards();
    const QSet<QUuid> &shown = m_state.visibleArtboardIDs;
    CanvasSpanPlan::Entries entries;
    if (!watched) {
        m_spanRows.invalidate();
        entries = CanvasSpanPlan::entries(artboards, shown);
        CanvasSpanPlan::pushChanges(*e, entries, fresh, m_toldSpans);
        return;
    }
    // The new boards' inputs are watched by the board inputs and the reaction's other reads.
    ObservationTracking::untracked([&] {
        std::vector<const VXArtboard *> affected;
        if (m_spanRows.append(artboards, affected)) {
            // The boards the new ones stand beside, once each and in model order.
            std::sort(affected.begin(), affected.end(), [&](const VXArtboard *a, const VXArtboard *b) {
                return m_spanRows.indexOf(a) < m_spanRows.indexOf(b);
            });
            affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
            entries = CanvasSpanPlan::entries(affected, m_spanRows, shown);
        } else {
            entries = CanvasSpanPlan::entries(artboards, shown);
            m_spanRows.rebuild(artboards);
        }
    });
    CanvasSpanPlan::pushChanges(*e, entries, fresh, m_toldSpans);
}

void CanvasShownBoards::renderQualityChanged()
{
    if (auto *e = m_host.engine()) {
        for (const auto &artboard : m_host.shownArtboards())
            e->markDirty(artboard->id());
    }
    updateSpanPlan();
}

void CanvasShownBoards::registerAll()
{
    auto *e = m_host.engine();
    if (!e)
        return;
    sync();
    // A board the load registered and drew is not drawn again: on a large document that
    // was a second pass of every board (and its settle passes), left queued for whatever
    // woke the engine next, as an agent's first edit. A new board, or one not drawn yet,
    // is drawn; one whose blocks changed meanwhile is composited again.
    for (const auto &artboard : m_host.shownArtboards()) {
        e->registerBoard(artboard, std::nullopt);
        e->syncBoardBlocks(*artboard);
    }
    m_panorama.prefetchVisibleBackgrounds(m_host.shownArtboards());
    updateSpanPlan();
}
