#pragma once

#include "canvas/ports/ActiveViewModelProviding.h"
#include "platform/ApplicationActivation.h"
#include "platform/Cancellable.h"
#include "platform/Clock.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class RenderEngineAPI;
class VXCanvasViewModel;

// The process-wide registry of the document windows' view models and engines, and the
// one place that decides which engine draws: the active view model's engine renders,
// every other one is paused unless a temporary resume holds it awake. It follows window
// focus (through the studio window), this application becoming active or inactive, the
// capture hosts coming to the front and the user's input. Main thread only.
class CanvasViewModelService final : public ActiveViewModelProviding
{
public:
    static constexpr Clock::Duration activityPingMinInterval = std::chrono::milliseconds(200);

    // Watches the activation and the input through the provider (none: watches nothing).
    explicit CanvasViewModelService(
        std::shared_ptr<ApplicationActivation> activation = nullptr, std::shared_ptr<Clock> clock = Clock::system());
    ~CanvasViewModelService() override;
    CanvasViewModelService(const CanvasViewModelService &) = delete;
    CanvasViewModelService &operator=(const CanvasViewModelService &) = delete;

    // Watching the desktop's activation, created on first use.
    [[nodiscard]] static const std::shared_ptr<CanvasViewModelService> &shared();

    std::shared_ptr<VXCanvasViewModel> activeViewModel() const override { return m_active; }
    Subject<bool> &activeViewModelWillChange() override { return m_willChange; }
    [[nodiscard]] bool isRegistered(const VXCanvasViewModel &viewModel) const;

    // Holds both until unregistered; becomes the active one when none is.
    void registerViewModel(
        const std::shared_ptr<VXCanvasViewModel> &viewModel, const std::shared_ptr<RenderEngineAPI> &engine);
    // Pauses its engine; when it was the active one, another registered one takes over.
    void unregisterViewModel(const VXCanvasViewModel &viewModel);
    // Makes it the active one (none: no active one) and lets exactly its engine render.
    void activate(const std::shared_ptr<VXCanvasViewModel> &viewModel);
    // No active view model; every engine not held awake pauses.
    void clearActive();
    // The active window stopped being the main window: the view model stays while a
    // capture host or this application is in front, else rendering stops.
    void handleWindowResignedMain();

    void handleApplicationActivated(const ApplicationActivation::Application &application);
    void handleAppResignedActive();
    void handleAppBecameActive();
    void handleActivityPing();

private:
    struct Entry {
        std::shared_ptr<VXCanvasViewModel> viewModel;
        std::shared_ptr<RenderEngineAPI> engine;
    };
    void setActive(std::shared_ptr<VXCanvasViewModel> viewModel);
    void applyEngineStates();
    void pauseAllEngines();
    void restoreActiveViewModel();
    [[nodiscard]] bool isCaptureHostFrontmost() const;
    [[nodiscard]] std::optional<ApplicationActivation::Application> frontmostApplication() const;

    std::shared_ptr<ApplicationActivation> m_activation;
    std::shared_ptr<Clock> m_clock;
    Cancellable m_observation;
    std::vector<Entry> m_entries;
    std::shared_ptr<VXCanvasViewModel> m_active;
    std::weak_ptr<VXCanvasViewModel> m_lastActive;
    std::optional<Clock::TimePoint> m_lastActivityPing;
    Subject<bool> m_willChange;
};
