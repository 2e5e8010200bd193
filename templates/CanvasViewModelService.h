#pragma once

#include <memory>
#include <vector>

class RenderEngineAPI;
class VXCanvasViewModel;

// The process-wide registry that keeps one document's view model active for rendering:
// only the active model's engine renders, every other registered engine is paused.
// Studio windows register on appear, activate when they become key or main, and
// unregister when they go. Main thread only.
class CanvasViewModelService
{
public:
    [[nodiscard]] static CanvasViewModelService &shared();

    [[nodiscard]] std::shared_ptr<VXCanvasViewModel> activeViewModel() const;
    [[nodiscard]] bool isRegistered(const VXCanvasViewModel &viewModel) const;

    // Held weakly with its engine; becomes the active one when none is.
    void registerViewModel(const std::shared_ptr<VXCanvasViewModel> &viewModel);
    // Pauses its engine; when it was the active one, another registered model takes over.
    void unregisterViewModel(const VXCanvasViewModel &viewModel);
    // Makes it the active one and lets exactly its engine render.
    void activate(const std::shared_ptr<VXCanvasViewModel> &viewModel);
    // No active model; every registered engine paused.
    void clearActive();
    // The active window resigned: the model stays active while this application (or the
    // simulator it captures from) is still in front, else rendering stops.
    void handleWindowResignedKey(bool applicationStillInFront);

private:
    struct Entry {
        const VXCanvasViewModel *identity = nullptr;
        std::weak_ptr<VXCanvasViewModel> viewModel;
        std::weak_ptr<RenderEngineAPI> engine;
    };
    void applyPauseStates();

    std::vector<Entry> m_entries;
    std::weak_ptr<VXCanvasViewModel> m_active;
    std::weak_ptr<VXCanvasViewModel> m_lastActive;
};
