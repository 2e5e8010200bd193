#include "templates/CanvasViewModelService.h"

#include "canvas/VXCanvasViewModel.h"
#include "render/RenderEngineAPI.h"

#include <QDebug>
#include <algorithm>

namespace {
QString identityText(const VXCanvasViewModel *viewModel)
{
    return QStringLiteral("0x%1").arg(quintptr(viewModel), 0, 16);
}
} // namespace

CanvasViewModelService &CanvasViewModelService::shared()
{
    static CanvasViewModelService service;
    return service;
}

std::shared_ptr<VXCanvasViewModel> CanvasViewModelService::activeViewModel() const
{
    return m_active.lock();
}

bool CanvasViewModelService::isRegistered(const VXCanvasViewModel &viewModel) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.identity == &viewModel; });
}

void CanvasViewModelService::registerViewModel(const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    if (!viewModel)
        return;
    std::erase_if(m_entries, [&](const Entry &e) { return e.identity == viewModel.get() || e.viewModel.expired(); });
    m_entries.push_back({ viewModel.get(), viewModel, viewModel->engine() });
    qInfo().noquote() << QStringLiteral("[CanvasViewModelService] Registered viewModel: ")
            + identityText(viewModel.get());
    if (!m_active.lock())
        activate(viewModel);
    else
        m_lastActive = m_active;
}

void CanvasViewModelService::unregisterViewModel(const VXCanvasViewModel &viewModel)
{
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.identity == &viewModel; });
    if (found != m_entries.end()) {
        if (auto engine = found->engine.lock())
            engine->pause();
        m_entries.erase(found);
        qInfo().noquote() << QStringLiteral("[CanvasViewModelService] Unregistered viewModel: ")
                + identityText(&viewModel);
    }
    if (m_lastActive.lock().get() == &viewModel)
        m_lastActive.reset();
    if (m_active.lock().get() != &viewModel)
        return;
    m_active.reset();
    for (const auto &entry : m_entries) {
        if (auto other = entry.viewModel.lock()) {
            activate(other);
            return;
        }
    }
    clearActive();
}

void CanvasViewModelService::activate(const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    if (!viewModel)
        return;
    m_active = viewModel;
    m_lastActive = viewModel;
    applyPauseStates();
}

void CanvasViewModelService::clearActive()
{
    m_active.reset();
    applyPauseStates();
    qInfo().noquote() << QStringLiteral("[CanvasViewModelService] Cleared active viewModel - all rendering paused");
}

void CanvasViewModelService::handleWindowResignedKey(bool applicationStillInFront)
{
    if (applicationStillInFront)
        return;
    qInfo().noquote() << QStringLiteral(
        "[CanvasViewModelService] Switching to different app context - clearing viewModel");
    clearActive();
}

void CanvasViewModelService::applyPauseStates()
{
    const auto active = m_active.lock();
    for (const auto &entry : m_entries) {
        auto engine = entry.engine.lock();
        if (!engine)
            continue;
        if (active && entry.identity == active.get())
            engine->resume();
        else
            engine->pause();
    }
}
