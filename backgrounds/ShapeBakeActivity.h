#pragma once

#include <QFuture>
#include <QPromise>
#include <memory>
#include <vector>

// The process-wide count of shape bakes in flight, for work that must see finished
// shapes (export, preview, the agent's shape tool). Main thread only.
class ShapeBakeActivity
{
public:
    static ShapeBakeActivity &shared();

    void begin();
    // Wakes the waiters, in the order they came, when the count reaches zero.
    void end();
    // Finished at once when nothing is in flight.
    QFuture<void> waitUntilIdle();
    [[nodiscard]] int inFlight() const { return m_inFlight; }

private:
    int m_inFlight = 0;
    std::vector<std::shared_ptr<QPromise<void>>> m_waiters;
};
