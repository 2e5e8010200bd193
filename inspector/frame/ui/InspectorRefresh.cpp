#include "inspector/frame/ui/InspectorRefresh.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "ui/UiServices.h"

#include <QPointer>
#include <algorithm>

InspectorRefresh::InspectorRefresh(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::function<void()> refresh, QObject *owner)
    : QObject(owner)
    , m_viewModel(std::move(viewModel))
    , m_refresh(std::move(refresh))
{
    m_changes = m_viewModel->artboardChangeSubject().subscribe([this](const QUuid &id) {
        if (readArtboard(id))
            later();
    });
}

void InspectorRefresh::run()
{
    m_pending = false;
    m_tracking = ObservationTracking::track(
        m_refresh, [this] { later(); }, ObservationRegistrar::Phase::DidSet, m_read);
}

bool InspectorRefresh::readArtboard(const QUuid &id) const
{
    // An edit of a board the view did not read (an agent's of another board) leaves what it
    // shows as it was; a board no longer in the document is looked at again.
    const auto artboard = m_viewModel->artboard(id);
    return !artboard || std::binary_search(m_read.begin(), m_read.end(), &artboard->registrar());
}

void InspectorRefresh::later()
{
    if (m_pending)
        return;
    m_pending = true;
    QPointer<InspectorRefresh> self(this);
    UiServices::currentScheduler()->runSoon([self] {
        if (self)
            self->run();
    });
}
