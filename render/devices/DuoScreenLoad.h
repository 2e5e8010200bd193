#pragma once

#include <functional>
#include <memory>
#include <vector>

class Scene3DTexture;

// One running read of a foldable screen's texture. Its result arrives once and is
// handed to every waiter, so several requests for one image share one read.
// Cancelling only asks the reader to stop; waiters are still answered.
class DuoScreenLoad
{
public:
    using Texture = std::shared_ptr<const Scene3DTexture>;

    void finish(Texture texture);
    // Runs at once when the result is already there.
    void whenDone(std::function<void(const Texture &)> waiter);
    void cancel() { m_cancelled = true; }

    [[nodiscard]] bool isCancelled() const { return m_cancelled; }
    [[nodiscard]] const Texture &result() const { return m_result; }

private:
    bool m_done = false;
    bool m_cancelled = false;
    Texture m_result;
    std::vector<std::function<void(const Texture &)>> m_waiters;
};
