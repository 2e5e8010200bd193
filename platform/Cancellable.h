/*
 * Holds one callback and runs it at most once: the destructor, cancel() and move assignment all
 * empty the member before calling what it held.
 */
#pragma once

#include <functional>
#include <utility>

// Ends a subscription when it goes out of scope (or on cancel()).
class Cancellable
{
public:
    Cancellable() = default;
    explicit Cancellable(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    // A moved-from std::function may still hold its target, so the exchange empties the source
    // explicitly; otherwise both objects could run the callback.
    Cancellable(Cancellable &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {}))
    {
    }
    Cancellable &operator=(Cancellable &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Cancellable(const Cancellable &) = delete;
    Cancellable &operator=(const Cancellable &) = delete;
    ~Cancellable() { cancel(); }

    void cancel()
    {
        // Emptied before the call, so a callback that calls cancel() again finds nothing left to
        // run.
        if (auto f = std::exchange(m_cancel, {}))
            f();
    }
    [[nodiscard]] bool isActive() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};
