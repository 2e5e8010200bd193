#pragma once

#include "platform/Cancellable.h"

#include <chrono>
#include <functional>
#include <memory>

class Scheduler;

// When the first-use pan hint shows: until the user has panned once, a pill asks them
// to; panning turns it into a short confirmation, and closing it records the pan so no
// window shows it again. The canvas's overlay draws what phase() says. Main thread only.
class CanvasPanHint
{
public:
    enum class Phase { hidden, prompting, celebrating };

    static constexpr std::chrono::milliseconds promptDelay { 600 };
    static constexpr std::chrono::milliseconds celebrationLength { 2000 };

    struct Sources {
        // The remembered preference "UserPreferences.hasPannedCanvas".
        std::function<bool()> hasPannedCanvas;
        // Records the preference as true (the close button).
        std::function<void()> recordPanned;
        // The document has loaded, no render overlay covers it and it has artboards.
        std::function<bool()> canvasIsReady;
    };

    CanvasPanHint(std::shared_ptr<Scheduler> scheduler, Sources sources);

    // Told after every phase change.
    std::function<void(Phase)> onPhaseChange;

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] bool shouldPrompt() const;

    // The overlay appeared: eligible unless the user has panned already.
    void appear();
    void disappear();
    // After a change of loading, the render overlay or whether artboards exist.
    void schedulePromptIfNeeded();
    void presentPromptIfAllowed();
    void hasPannedCanvasChanged(bool panned);
    void celebrate();
    // The close button.
    void dismiss();

private:
    void setPhase(Phase phase);

    std::shared_ptr<Scheduler> m_scheduler;
    Sources m_sources;
    Phase m_phase = Phase::hidden;
    bool m_eligible = false;
    bool m_hasScheduledPrompt = false;
    // The prompt re-checks when it wakes; it is held only so that it ends with the hint.
    Cancellable m_promptTask;
    Cancellable m_dismissTask;
};
