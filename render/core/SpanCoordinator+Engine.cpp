/*
 * Carries the aspects of boards' span neighbours between a coroutine and the main thread, reading
 * them into a hash in one pass and writing such a hash back in another. Each board is a separate
 * hop that is awaited before the next begins.
 */
#include "platform/CallbackAwaiter.h"
#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"
#include "render/board/RegisteredBoard.h"
#include "render/board/SpanCoordinator.h"
#include "render/core/RenderEngineCore.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Runs the work on the main thread and resumes with its result; inline when already there.
template <typename T> CallbackAwaiter<T> onMainThread(std::function<T()> work)
{
    return CallbackAwaiter<T>([work = std::move(work)](typename CallbackAwaiter<T>::Deliver deliver) {
        // Without an application object there is no event loop to queue on, so the work runs on
        // the calling thread.
        if (isMainThread() || !QCoreApplication::instance()) {
            deliver(work());
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), handedOver([work, deliver] { deliver(work()); }), Qt::QueuedConnection);
    });
}

} // namespace

QCoro::Task<QHash<QUuid, SpanNeighborAspects>> SpanCoordinator::captureNeighborAspects(
    std::shared_ptr<RenderEngineCore> core, QList<QUuid> artboardIDs)
{
    QHash<QUuid, SpanNeighborAspects> aspects;
    for (const QUuid &id : std::as_const(artboardIDs)) {
        // Capturing the shared pointer keeps the engine alive until the queued work has run.
        auto read = onMainThread<SpanNeighborAspects>([core, id] {
            // The lock guards the lookup only; the aspects belong to the main thread.
            const auto board = core->withState([&](RenderEngineState &state) { return state.registered.value(id); });
            // A board no longer registered yields default aspects, so every requested identifier
            // still gets an entry.
            return board ? SpanNeighborAspects { board->spanLeftNeighborAspect, board->spanRightNeighborAspect }
                         : SpanNeighborAspects {};
        });
        aspects.insert(id, co_await std::move(read));
    }
    co_return aspects;
}

QCoro::Task<> SpanCoordinator::neighborAspects(
    std::shared_ptr<RenderEngineCore> core, QHash<QUuid, SpanNeighborAspects> aspects)
{
    for (auto it = aspects.cbegin(); it != aspects.cend(); ++it) {
        // The result only signals completion, as the awaiter is given a value to deliver.
        auto write = onMainThread<bool>([core, id = it.key(), value = it.value()] {
            core->setSpanNeighborAspects(id, value.left, value.right);
            return true;
        });
        co_await std::move(write);
    }
}
