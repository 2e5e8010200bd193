#pragma once

#include "platform/Clock.h"
#include "platform/WakeableSleep.h"
#include "render/core/RenderEngineCore.h"

#include <QUuid>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

// The engine's loop thread and its pacing: how long each frame may take, when the loop
// sleeps deeply, and what wakes it early. It also answers the engine's clock and whether
// its window is active. The frames themselves come from the core (FrameDispatcher).
class RenderLoop
{
public:
    // Fills in the environment's clock and sleep when they are missing.
    RenderLoop(RenderEngineCore &core, RenderEngineCore::Environment environment);
    ~RenderLoop();
    RenderLoop(const RenderLoop &) = delete;
    RenderLoop &operator=(const RenderLoop &) = delete;

    [[nodiscard]] double mediaTime() const;
    [[nodiscard]] bool isWindowActive() const;
    void setWindowActive(bool active);
    [[nodiscard]] double lastActiveTime() const { return m_lastActiveTime.load(); }
    void setLastActiveTime(double time) { m_lastActiveTime.store(time); }
    void requestWake();
    [[nodiscard]] bool isWakeRequested() const;
    // Queues the board once, stamps activity and wakes the loop.
    void markDirty(const QUuid &artboardID);

    void start();
    // Asks the loop to end and waits until it has.
    void cancel();
    // Asks the loop to end without waiting: it may be waiting on the caller's thread.
    void requestCancel();
    [[nodiscard]] bool isCancelled();
    [[nodiscard]] bool isRunning() const { return m_loopThread.joinable(); }
    // Whether the loop thread has left its loop since it was last started.
    [[nodiscard]] bool hasExited() const { return m_renderLoopExited.load(); }
    void join();

    void runOneIteration();
    [[nodiscard]] std::optional<double> deepIdleStart() const { return m_deepIdleStart; }

private:
    void runRenderLoop();
    void sleepFor(Clock::Duration duration);

    RenderEngineCore &m_core;
    RenderEngineCore::Environment m_environment;

    mutable std::mutex m_activityLock;
    bool m_isWindowActive = true;

    std::atomic<double> m_lastActiveTime;
    std::optional<double> m_deepIdleStart;

    mutable std::mutex m_wakeLock;
    bool m_wakeRequested = false;

    // Also holds whether the loop was asked to end.
    WakeableSleep m_sleep;
    std::thread m_loopThread;
    std::atomic<bool> m_renderLoopExited { false };
};
