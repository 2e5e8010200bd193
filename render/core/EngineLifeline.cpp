/*
 * Queues delayed work on the injected scheduler if one is set, otherwise on a Qt timer; the guard
 * is applied first, so it covers both.
 */
#include "render/core/EngineLifeline.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>

void EngineLifeline::scheduleOnMain(double seconds, std::function<void()> work)
{
    std::function<void()> guardedWork = guarded(std::move(work));
    if (m_mainScheduler) {
        m_mainScheduler(seconds, std::move(guardedWork));
        return;
    }
    // The cast drops fractions of a millisecond: 0.0169 s waits 16 ms.
    QTimer::singleShot(
        std::chrono::milliseconds(qint64(seconds * 1000)), QCoreApplication::instance(), std::move(guardedWork));
}
