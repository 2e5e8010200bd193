/*
 * Turns focus, activation and input events into one decision: which registered engine draws. The
 * public calls and the activation handlers settle m_active, and applyEngineStates() then resumes
 * its engine and pauses the others. Leaving the application is the exception: unless a capture
 * host is in front, every engine pauses while m_active stays set, so coming back resumes the same
 * one. m_lastActive remembers the last activated view model across a clear, and
 * restoreActiveViewModel() prefers it to the earliest registered one.
 */
#include "templates/CanvasViewModelService.h"

#include "canvas/VXCanvasViewModel.h"
#include "platform/CaptureHost.h"
#include "platform/gui/QtApplicationActivation.h"
#include "render/engine/RenderEngineAPI.h"
#include "templates/TemplatesLogging.h"

#include <algorithm>

namespace {

QString identityText(const VXCanvasViewModel *viewModel)
{
    return QStringLiteral("0x%1").arg(quintptr(viewModel), 0, 16);
}

void log(const QString &line)
{
    qCInfo(lcViewModels).noquote() << QStringLiteral("[CanvasViewModelService] ") + line;
}

// A window loses focus to every menu, popup and sheet it opens; lines that change nothing
// stay out of the default log.
void trace(const QString &line)
{
    qCDebug(lcViewModels).noquote() << QStringLiteral("[CanvasViewModelService] ") + line;
}

} // namespace

CanvasViewModelService::CanvasViewModelService(
    std::shared_ptr<ApplicationActivation> activation, std::shared_ptr<Clock> clock)
    : m_activation(std::move(activation))
    , m_clock(std::move(clock))
{
    // Without a provider no handler is installed, the frontmost application is unknown and
    // activity pings are ignored; registering and activating still work.
    if (!m_activation)
        return;
    ApplicationActivation::Handlers handlers;
    // The registry lives in a shared_ptr or as a member of the test: the token ends with it.
    handlers.didBecomeActive = [this] { handleAppBecameActive(); };
    handlers.didResignActive = [this] { handleAppResignedActive(); };
    handlers.didActivateApplication
        = [this](const ApplicationActivation::Application &application) { handleApplicationActivated(application); };
    handlers.userInput = [this] { handleActivityPing(); };
    m_observation = m_activation->observe(std::move(handlers));
}

CanvasViewModelService::~CanvasViewModelService()
{
    // The handlers hold a bare this, so the observation has to end before the members they use are
    // destroyed.
    m_observation.cancel();
}

const std::shared_ptr<CanvasViewModelService> &CanvasViewModelService::shared()
{
    static const std::shared_ptr<CanvasViewModelService> service
        = std::make_shared<CanvasViewModelService>(QtApplicationActivation::make());
    return service;
}

bool CanvasViewModelService::isRegistered(const VXCanvasViewModel &viewModel) const
{
    // Matched by address: an equal but separate view model does not count.
    return std::any_of(
        m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.viewModel.get() == &viewModel; });
}

void CanvasViewModelService::setActive(std::shared_ptr<VXCanvasViewModel> viewModel)
{
    // Sent before the assignment, so activeViewModel() still returns the old one at this point.
    // Clearing when nothing is active sends it too.
    m_willChange.send(true);
    m_active = std::move(viewModel);
}

void CanvasViewModelService::registerViewModel(
    const std::shared_ptr<VXCanvasViewModel> &viewModel, const std::shared_ptr<RenderEngineAPI> &engine)
{
    if (!viewModel)
        return;
    // Registering a view model again swaps its engine in place. It keeps its position, which
    // matters because the front entry is the fallback for activation.
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.viewModel == viewModel; });
    if (found != m_entries.end())
        found->engine = engine;
    else
        m_entries.push_back({ viewModel, engine });
    log(QStringLiteral("Registered viewModel: ") + identityText(viewModel.get()));
    if (!m_active)
        activate(viewModel);
}

void CanvasViewModelService::unregisterViewModel(const VXCanvasViewModel &viewModel)
{
    const auto found = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.viewModel.get() == &viewModel; });
    if (found != m_entries.end()) {
        // The copy keeps the engine alive past the erase, and the entry is gone before pause()
        // runs, so a call back into the registry no longer finds it.
        const auto engine = found->engine;
        m_entries.erase(found);
        if (engine)
            engine->pause();
        log(QStringLiteral("Unregistered viewModel: ") + identityText(&viewModel));
    }
    // Otherwise a view model still held elsewhere could be restored after it was unregistered.
    if (m_lastActive.lock().get() == &viewModel)
        m_lastActive.reset();
    if (m_active.get() != &viewModel)
        return;
    // The earliest registered one left takes over: with A, B and C registered and A active,
    // removing A activates B.
    if (!m_entries.empty()) {
        activate(m_entries.front().viewModel);
        return;
    }
    clearActive();
}

void CanvasViewModelService::activate(const std::shared_ptr<VXCanvasViewModel> &viewModel)
{
    // m_lastActive is left alone here, so the next activation or input can bring this view model
    // back.
    if (m_active && !viewModel) {
        setActive(nullptr);
        applyEngineStates();
        return;
    }
    // No change to announce, but the states are applied again: the active engine may have been
    // paused while the application was inactive.
    if (!viewModel || viewModel == m_active) {
        applyEngineStates();
        return;
    }
    setActive(viewModel);
    // Held weakly, so remembering it does not keep it alive.
    m_lastActive = viewModel;
    applyEngineStates();
}

void CanvasViewModelService::clearActive()
{
    setActive(nullptr);
    applyEngineStates();
    log(QStringLiteral("Cleared active viewModel - all rendering paused"));
}

std::optional<ApplicationActivation::Application> CanvasViewModelService::frontmostApplication() const
{
    return m_activation ? m_activation->frontmostApplication() : std::nullopt;
}

bool CanvasViewModelService::isCaptureHostFrontmost() const
{
    const auto front = frontmostApplication();
    return front && CaptureHost::isHostApp(front->bundleID, front->name);
}

void CanvasViewModelService::handleWindowResignedMain()
{
    if (isCaptureHostFrontmost()) {
        trace(QStringLiteral("Simulator is now active - keeping viewModel active for CaptureWidget compatibility"));
        return;
    }
    // An unknown frontmost application counts as a foreign one and clears the active view model.
    if (const auto front = frontmostApplication()) {
        const auto own = m_activation ? m_activation->ownBundleIdentifier() : std::nullopt;
        if (front->bundleID == own) {
            trace(QStringLiteral("Another Glimmet window is active - keeping viewModel"));
            return;
        }
    }
    log(QStringLiteral("Switching to different app context - clearing viewModel"));
    clearActive();
}

void CanvasViewModelService::handleApplicationActivated(const ApplicationActivation::Application &application)
{
    // The engines may already have been paused when this application resigned; applying the states
    // again wakes the active one.
    if (CaptureHost::isHostApp(application.bundleID, application.name) && m_active) {
        log(QStringLiteral("Simulator activated - maintaining viewModel for CaptureWidget"));
        applyEngineStates();
    }
}

void CanvasViewModelService::handleAppResignedActive()
{
    if (isCaptureHostFrontmost()) {
        log(QStringLiteral("App resigned active with Simulator frontmost - keeping active VM, pausing others"));
        applyEngineStates();
        return;
    }
    log(QStringLiteral("App resigned active - pausing all engines (active VM preserved)"));
    pauseAllEngines();
}

void CanvasViewModelService::handleAppBecameActive()
{
    restoreActiveViewModel();
}

void CanvasViewModelService::handleActivityPing()
{
    // Input that arrives while the application is inactive must not wake an engine.
    if (!m_activation || !m_activation->isApplicationActive())
        return;
    const Clock::TimePoint now = m_clock->now();
    // Dropped pings leave the stamp alone, so steady input still gets through: of pings at 0, 150
    // and 210 ms, the first and the last count.
    if (m_lastActivityPing && now - *m_lastActivityPing < activityPingMinInterval)
        return;
    m_lastActivityPing = now;
    restoreActiveViewModel();
}

void CanvasViewModelService::restoreActiveViewModel()
{
    if (m_active) {
        applyEngineStates();
        return;
    }
    std::shared_ptr<VXCanvasViewModel> candidate = m_lastActive.lock();
    // The last active one may have been destroyed since; the earliest registered one stands in.
    if (!candidate && !m_entries.empty())
        candidate = m_entries.front().viewModel;
    if (candidate)
        activate(candidate);
    else
        applyEngineStates();
}

void CanvasViewModelService::applyEngineStates()
{
    // Copied: pausing an engine may call back into the registry.
    const std::vector<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (!entry.engine)
            continue;
        // m_active is read anew for each entry, so a change made during the loop applies to the
        // entries still to come.
        if (m_active && entry.viewModel == m_active)
            entry.engine->resume();
        else
            entry.engine->pause();
    }
}

void CanvasViewModelService::pauseAllEngines()
{
    // Copied for the same reason as in applyEngineStates().
    const std::vector<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (entry.engine)
            entry.engine->pause();
    }
}
