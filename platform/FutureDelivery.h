#pragma once

#include "platform/Scheduler.h"
#include "platform/ThreadHandOff.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

// Hands a future's end to the thread that asked, in place of QFuture::then(). Qt 6.4's
// then() runs a continuation a second time, its promise moved out, when the future ends on
// another thread just as the continuation is attached; that second run crashes the program
// (seen in the agent bridge as it parsed long lines on the pool). A watcher is told of the
// end once, under the future's own lock, and also when the future has ended already.
namespace FutureDelivery {

// Calls `done` on `context`'s thread, from its event loop, once `future` has ended, unless
// `context` is destroyed first. `done` takes the future itself, and is then called whatever
// the end; or the result (nothing for a void future), and is then skipped when the future was
// cancelled or its work threw, as a then() continuation is. Call on `context`'s thread.
template <typename T, typename Done> void whenFinished(const QFuture<T> &future, QObject *context, Done done)
{
    Q_ASSERT(context && context->thread() == QThread::currentThread());
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)]() mutable {
        const QFuture<T> ended = watcher->future();
        // One delivery: whatever `done` does, the watcher goes once this turn ends.
        watcher->disconnect();
        watcher->deleteLater();
        if constexpr (std::is_invocable_v<Done &, QFuture<T>>) {
            done(ended);
        } else if (!ended.isCanceled()) {
            if constexpr (std::is_void_v<T>)
                done();
            else if (ended.resultCount() > 0)
                done(ended.result());
        }
    });
    watcher->setFuture(future);
}

// Runs `work` on `pool`, then hands what it returns to `done` on `scheduler`'s thread. No
// future is made, so nothing can race: for callers that are handed their answer by a
// scheduler, which tests turn by hand, rather than by an event loop.
template <typename Work, typename Done>
void runThenDeliver(QThreadPool &pool, Work work, std::shared_ptr<Scheduler> scheduler, Done done)
{
    pool.start(handedOver([work = std::move(work), scheduler = std::move(scheduler), done = std::move(done)]() mutable {
        auto value = work();
        scheduler->runSoon([done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); });
    }));
}

} // namespace FutureDelivery
