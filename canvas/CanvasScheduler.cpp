/*
 * Implements the delayed calls with single-shot Qt timers, each tied to a context object of its
 * own that the returned token can delete.
 */
#include "canvas/CanvasScheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {
class QtCanvasScheduler final : public CanvasScheduler
{
public:
    Cancellable schedule(Duration delay, std::function<void()> work) override
    {
        // The timer's context object is the cancellation handle: deleting it drops the timer.
        QPointer<QObject> context = new QObject(QCoreApplication::instance());
        auto fired = std::make_shared<bool>(false);
        QTimer::singleShot(delay, context.data(), [context, fired, work = std::move(work)] {
            *fired = true;
            // The timer's call is still running on the context, so deletion waits for the event
            // loop; the flag keeps a cancel from within the work from deleting it too.
            context->deleteLater();
            work();
        });
        return Cancellable([context, fired] {
            if (!*fired && context)
                delete context.data();
        });
    }
};
} // namespace

std::shared_ptr<CanvasScheduler> CanvasScheduler::mainThread()
{
    static const auto scheduler = std::make_shared<QtCanvasScheduler>();
    return scheduler;
}
