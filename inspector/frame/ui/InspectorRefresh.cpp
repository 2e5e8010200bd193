#include "inspector/frame/ui/InspectorRefresh.h"

#include "canvas/VXCanvasViewModel.h"
#include "platform/Observation.h"
#include "platform/Scheduler.h"
#include "ui/UiServices.h"

#include <QPointer>

InspectorRefresh::InspectorRefresh(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::function<void()> refresh, QObject *owner)
    : QObject(owner)
    , m_viewModel(std::move(viewModel))
    , m_refresh(std::move(refresh))
{
    m_changes = m_viewModel->artboardChangeSubject().subscribe([this](const QUuid &) { later(); });
}

void InspectorRefresh::run()
{
    m_pending = false;
    m_tracking = ObservationTracking::track(
        m_refresh, [this] { later(); }, ObservationRegistrar::Phase::DidSet);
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
