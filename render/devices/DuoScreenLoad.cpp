#include "render/devices/DuoScreenLoad.h"

void DuoScreenLoad::finish(Texture texture)
{
    if (m_done)
        return;
    m_done = true;
    m_result = std::move(texture);
    // A waiter may start further loads; take the list first.
    const auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const auto &waiter : waiters)
        waiter(m_result);
}

void DuoScreenLoad::whenDone(std::function<void(const Texture &)> waiter)
{
    if (m_done)
        waiter(m_result);
    else
        m_waiters.push_back(std::move(waiter));
}
