#pragma once

#include <functional>
#include <memory>
#include <utility>

// Held by all work that comes back to an engine later: main-thread work queued with a
// delay, composites finishing on the main thread. It holds the engine weakly, so that
// work arriving after the engine has gone does nothing.
class EngineLifeline
{
public:
    // Runs work on the main thread after a delay in seconds.
    using MainScheduler = std::function<void(double seconds, std::function<void()> work)>;

    // The default uses Qt timers on the application object.
    void setMainScheduler(MainScheduler scheduler) { m_mainScheduler = std::move(scheduler); }
    // Main thread: `work` runs after `seconds` unless the engine has gone by then.
    void scheduleOnMain(double seconds, std::function<void()> work);

    // `f` wrapped so that calling it does nothing once the engine has gone.
    template <typename F> [[nodiscard]] auto guarded(F f) const
    {
        return [alive = token(), f = std::move(f)](auto &&...args) mutable {
            if (alive.lock())
                f(std::forward<decltype(args)>(args)...);
        };
    }
    // Expires with the engine.
    [[nodiscard]] std::weak_ptr<const void> token() const { return m_alive; }

private:
    std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    MainScheduler m_mainScheduler;
};
