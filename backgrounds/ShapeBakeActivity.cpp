/*
 * Counts running bakes and holds a promise for each caller that waits for the count to reach zero.
 */
#include "backgrounds/ShapeBakeActivity.h"

#include "platform/MainThread.h"

ShapeBakeActivity &ShapeBakeActivity::shared()
{
    static ShapeBakeActivity activity;
    return activity;
}

void ShapeBakeActivity::begin()
{
    GM_ASSERT_MAIN_THREAD();
    ++m_inFlight;
}

void ShapeBakeActivity::end()
{
    GM_ASSERT_MAIN_THREAD();
    m_inFlight = std::max(m_inFlight - 1, 0);
    if (m_inFlight > 0)
        return;
    // The list is emptied before anyone is woken, so a continuation that calls waitUntilIdle again
    // adds to a fresh list and not to the one being walked.
    const auto waiters = std::exchange(m_waiters, {});
    for (const auto &waiter : waiters)
        waiter->finish();
}

QFuture<void> ShapeBakeActivity::waitUntilIdle()
{
    GM_ASSERT_MAIN_THREAD();
    if (m_inFlight <= 0)
        return QtFuture::makeReadyFuture();
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_waiters.push_back(waiter);
    return waiter->future();
}
