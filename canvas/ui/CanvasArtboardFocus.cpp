/*
 * Moves the camera to one artboard at the current zoom, or fits several together. While the view
 * is too small, the request is parked in m_pending, and replay() runs it again from the start once
 * the size is usable.
 */
#include "canvas/ui/CanvasArtboardFocus.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "model/core/VXArtboard.h"

#include <utility>

CanvasArtboardFocus::CanvasArtboardFocus(
    std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_host(std::move(host))
{
}

void CanvasArtboardFocus::focus(const QUuid &id)
{
    m_host.showPreferredGroup();
    if (m_host.cancelReorder)
        m_host.cancelReorder();
    // Read after the group switch above, which may change what is visible. An artboard that is not
    // visible is dropped, not parked.
    if (!m_state.visibleArtboardIDs.contains(id))
        return;
    const auto artboard = m_viewModel->artboard(id);
    if (!artboard)
        return;
    if (!isUsable(m_state.viewSize)) {
        // Replayed by the first resize to a usable size; a newer request replaces it.
        m_pending = Request(id);
        return;
    }
    const QRectF r = CanvasGeometry::worldRect(*artboard);
    const double s = m_state.camera.scale();
    // The offset puts the centre in the middle of the view: width 800, centre 300 and scale 2 give
    // 400 - 600 = -200, and 300 * 2 - 200 = 400.
    m_state.camera.fly(s,
        QPointF(
            m_state.viewSize.width() * 0.5 - r.center().x() * s, m_state.viewSize.height() * 0.5 - r.center().y() * s),
        0.25);
    m_host.updateFrameTimer();
}

void CanvasArtboardFocus::focus(const QList<QUuid> &ids)
{
    m_host.showPreferredGroup();
    if (!isUsable(m_state.viewSize)) {
        m_pending = Request(ids);
        return;
    }
    QRectF united;
    bool any = false;
    for (const auto &artboard : m_host.shownArtboards()) {
        if (!ids.contains(artboard->id()))
            continue;
        const QRectF r = CanvasGeometry::worldRect(*artboard);
        united = any ? united.united(r) : r;
        any = true;
    }
    // Without a match the camera stays where it is.
    if (any)
        m_host.flyToFit(united);
}

void CanvasArtboardFocus::replay()
{
    if (!m_pending || !isUsable(m_state.viewSize))
        return;
    // The request is moved out first, because focus() may write m_pending itself.
    const Request request = *std::exchange(m_pending, std::nullopt);
    if (const auto *id = std::get_if<QUuid>(&request))
        focus(*id);
    else
        focus(std::get<QList<QUuid>>(request));
}
