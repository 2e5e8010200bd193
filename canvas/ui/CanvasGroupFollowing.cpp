/*
 * Brings the camera, the shown boards and the interactions into line after the group or the boards
 * change. Both change handlers go through showPreferredGroup, which does nothing while the group
 * is the same, and then update the camera's bounds. A change of count first settles entrances and
 * registers boards with the engine, and may schedule a glide at the end. The last known count,
 * kept in the shared view state, tells growth from removal.
 */
#include "canvas/ui/CanvasGroupFollowing.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/ui/CanvasCameraControl.h"
#include "canvas/ui/blocks/CanvasBlockInteraction.h"
#include "canvas/ui/boards/CanvasShownBoards.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"
#include "canvas/ui/editing/CanvasInlineTextEditing.h"
#include "canvas/ui/titles/CanvasEntrances.h"
#include "canvas/ui/titles/CanvasTitleRenaming.h"
#include "canvas/ui/titles/CanvasTitleReorder.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/view/CanvasVisibleArtboards.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "render/engine/RenderEngineAPI.h"
#include "ui/UiServices.h"

CanvasGroupFollowing::CanvasGroupFollowing(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
    std::shared_ptr<Scheduler> scheduler, Interactions interactions, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_scheduler(std::move(scheduler))
    , m_textEditing(interactions.textEditing)
    , m_titleRenaming(interactions.titleRenaming)
    , m_titleReorder(interactions.titleReorder)
    , m_devices(interactions.devices)
    , m_blocks(interactions.blocks)
    , m_entrances(interactions.entrances)
    , m_shownBoards(interactions.shownBoards)
    , m_cameraControl(interactions.cameraControl)
    , m_host(std::move(host))
{
}

void CanvasGroupFollowing::showPreferredGroup()
{
    const auto group = SelectionReads(*m_viewModel).currentScreenshotGroupID();
    if (group == m_state.camera.screenshotGroupID())
        return;
    // What belonged to the old group ends with it.
    m_textEditing.commit();
    // Open editors are committed, while a title drag is cancelled, before the camera leaves the
    // group.
    m_titleRenaming.commit();
    m_titleReorder.cancel();
    m_devices.endSessions();
    m_blocks.textGhost().clear();
    m_blocks.clearHoverTargets();
    m_state.hoveredArtboardID.reset();
    m_state.marqueeStart.reset();
    m_state.marqueeCurrent.reset();
    m_shownBoards.sync();
    // The default viewport is worked out before the switch and handed over with the new group; the
    // content bounds are set only after it, so that they apply to that group.
    m_state.camera.activateGroup(group, m_cameraControl.defaultGroupViewport());
    m_state.camera.setContentBounds(m_host.contentWorldBounds(), m_state.viewSize);
    // Drops the viewports of groups that no artboard belongs to any more. The loop steps on by
    // itself only when it keeps an entry, since erase already returns the next one.
    const QStringList keys = AssetPurpose::groupArtboards(m_viewModel->artboards());
    auto &viewports = m_state.camera.groupViewports();
    for (auto it = viewports.begin(); it != viewports.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = viewports.erase(it);
    }
}

void CanvasGroupFollowing::artboardCountChanged(qsizetype count)
{
    m_titleReorder.cancel();
    const auto recent = m_viewModel->takeRecentlyCreatedArtboardIDs();
    // Going from 3 boards to 4 counts as growth, from 4 to 3 does not. The stored count is written
    // at the very end, so the comparison still sees the old one.
    const bool grew = m_state.lastKnownArtboardCount < count;
    if (grew && !recent.ids.isEmpty()) {
        CanvasVisibleArtboards visibility(*m_viewModel);
        for (const QUuid &id : recent.ids) {
            const auto artboard = m_viewModel->artboard(id);
            // A new board that the active language does not show gets no entrance.
            if (artboard && visibility.isVisibleOnCanvas(*artboard, m_host.activeLanguage()))
                m_entrances.start(id);
        }
    }
    // The boards still entering are left to their entrance; the rest are registered.
    const auto ids = [this] {
        QSet<QUuid> all;
        for (const auto &artboard : m_viewModel->artboards())
            all.insert(artboard->id());
        return all;
    }();
    // An entrance whose board has been deleted is forgotten before the shown boards are synced.
    for (const QUuid &id : m_state.entrance.allIDs()) {
        if (!ids.contains(id))
            m_entrances.forget(id);
    }
    m_shownBoards.sync();
    // The engine may be null, and then no board is registered.
    if (auto *e = m_host.engine()) {
        for (const auto &artboard : m_host.shownArtboards()) {
            if (!m_state.entrance.contains(artboard->id()))
                e->registerBoard(artboard, std::nullopt);
        }
    }
    // A change of boards can change the current group too, so the group is settled before the
    // bounds are measured.
    showPreferredGroup();
    m_state.camera.updateContentBounds(m_host.contentWorldBounds(), m_state.viewSize, !UiServices::isMotionReduced());
    if (grew && recent.moveCamera) {
        // The target is looked up when the task runs: after 75 ms the camera goes to the board
        // that is last by then. The handle is kept in a member so that the task belongs to this
        // object.
        m_panToNewestTask = m_scheduler->schedule(
            std::chrono::milliseconds(75), [this] { m_cameraControl.focusLastVisibleArtboard(); });
    }
    m_state.lastKnownArtboardCount = count;
}

void CanvasGroupFollowing::contentBoundsChanged()
{
    // The group comes first, so that the bounds read next are those of the group the camera now
    // shows.
    showPreferredGroup();
    m_state.camera.updateContentBounds(m_host.contentWorldBounds(), m_state.viewSize, !UiServices::isMotionReduced());
}
