#include "render/export/ExportFileWriter.h"

#include "platform/CallbackAwaiter.h"
#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"
#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <algorithm>
#include <deque>
#include <utility>

// Touched on the main thread only: the worker hands each outcome over through the queue.
struct ExportFileWriter::Queue {
    std::deque<std::function<void()>> waiting;
    bool writing = false;
    std::exception_ptr error;
    // Whoever awaits a change: room, or the end of the last write.
    std::function<void(bool)> waiter;

    [[nodiscard]] int count() const { return int(waiting.size()) + (writing ? 1 : 0); }

    void wake()
    {
        if (auto woken = std::exchange(waiter, {}))
            woken(true);
    }

    static void startNext(const std::shared_ptr<Queue> &queue)
    {
        if (queue->writing || queue->waiting.empty())
            return;
        queue->writing = true;
        std::function<void()> write = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        QThreadPool::globalInstance()->start(handedOver([queue, write = std::move(write)] {
            lowerCurrentThreadPriority();
            std::exception_ptr error;
            try {
                write();
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([queue, error] {
                queue->writing = false;
                if (error && !queue->error)
                    queue->error = error;
                // After a failure the rest are not written: the run ends with it.
                if (queue->error)
                    queue->waiting.clear();
                startNext(queue);
                queue->wake();
            }),
                Qt::QueuedConnection);
        }));
    }
};

ExportFileWriter::ExportFileWriter(int capacity)
    : m_capacity(std::max(1, capacity))
    , m_queue(std::make_shared<Queue>())
{
}

ExportFileWriter::~ExportFileWriter()
{
    m_queue->waiting.clear();
    m_queue->waiter = {};
}

void ExportFileWriter::start(std::function<void()> write)
{
    GM_ASSERT_MAIN_THREAD();
    Q_ASSERT(m_queue->count() < m_capacity);
    // After a failure nothing more is written; room and finished() tell it.
    if (m_queue->error)
        return;
    m_queue->waiting.push_back(std::move(write));
    Queue::startNext(m_queue);
}

bool ExportFileWriter::isWriting() const
{
    return m_queue->count() > 0;
}

int ExportFileWriter::queued() const
{
    return m_queue->count();
}

QCoro::Task<void> ExportFileWriter::room()
{
    const std::shared_ptr<Queue> queue = m_queue;
    const int capacity = m_capacity;
    while (!queue->error && queue->count() >= capacity) {
        CallbackAwaiter<bool> changed(
            [queue](CallbackAwaiter<bool>::Deliver deliver) { queue->waiter = std::move(deliver); });
        co_await std::move(changed);
    }
    if (queue->error)
        std::rethrow_exception(queue->error);
}

QCoro::Task<void> ExportFileWriter::finished()
{
    const std::shared_ptr<Queue> queue = m_queue;
    while (queue->count() > 0) {
        CallbackAwaiter<bool> changed(
            [queue](CallbackAwaiter<bool>::Deliver deliver) { queue->waiter = std::move(deliver); });
        co_await std::move(changed);
    }
    if (queue->error)
        std::rethrow_exception(std::exchange(queue->error, {}));
}
