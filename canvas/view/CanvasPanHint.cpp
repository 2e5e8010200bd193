/*
 * Runs the hint through its phases: hidden, prompting after a delay, celebrating once the user
 * pans, then hidden again. The panned preference is read through the sources, and its changes
 * arrive through hasPannedCanvasChanged().
 */
#include "canvas/view/CanvasPanHint.h"

#include "platform/Scheduler.h"

CanvasPanHint::CanvasPanHint(std::shared_ptr<Scheduler> scheduler, Sources sources)
    : m_scheduler(std::move(scheduler))
    , m_sources(std::move(sources))
{
}

bool CanvasPanHint::shouldPrompt() const
{
    // A missing hasPannedCanvas source counts as not panned, a missing canvasIsReady as ready.
    return m_eligible && !(m_sources.hasPannedCanvas && m_sources.hasPannedCanvas())
        && (!m_sources.canvasIsReady || m_sources.canvasIsReady());
}

void CanvasPanHint::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    // Stored before the callback runs, so a listener that reads the phase sees the new one.
    m_phase = phase;
    if (onPhaseChange)
        onPhaseChange(phase);
}

void CanvasPanHint::appear()
{
    m_eligible = !(m_sources.hasPannedCanvas && m_sources.hasPannedCanvas());
    schedulePromptIfNeeded();
}

void CanvasPanHint::disappear()
{
    m_dismissTask.cancel();
}

void CanvasPanHint::schedulePromptIfNeeded()
{
    if (m_hasScheduledPrompt || m_phase != Phase::hidden || !shouldPrompt())
        return;
    // Stays set once the prompt has shown, so it isn't scheduled again until the preference is
    // reset.
    m_hasScheduledPrompt = true;
    m_promptTask = m_scheduler->schedule(promptDelay, [this] { presentPromptIfAllowed(); });
}

void CanvasPanHint::presentPromptIfAllowed()
{
    // Conditions may have changed during the delay. If they fail now, clearing the flag lets a
    // later call schedule another try.
    if (m_phase == Phase::hidden && shouldPrompt())
        setPhase(Phase::prompting);
    else
        m_hasScheduledPrompt = false;
}

void CanvasPanHint::hasPannedCanvasChanged(bool panned)
{
    if (!panned) {
        m_eligible = true;
        m_hasScheduledPrompt = false;
        schedulePromptIfNeeded();
    } else if (m_phase == Phase::prompting) {
        celebrate();
    }
}

void CanvasPanHint::celebrate()
{
    setPhase(Phase::celebrating);
    m_dismissTask = m_scheduler->schedule(celebrationLength, [this] { setPhase(Phase::hidden); });
}

void CanvasPanHint::dismiss()
{
    m_dismissTask.cancel();
    setPhase(Phase::hidden);
    // Already hidden when the preference changes, so no confirmation follows.
    if (m_sources.recordPanned)
        m_sources.recordPanned();
}
