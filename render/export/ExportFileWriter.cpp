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

namespace {

// Threads of their own: writes that take the shared pool's threads would leave Qt's
// image conversions, which split onto that pool, waiting for a file to be written.
QThreadPool &writerThreads()
{
    struct Threads : QThreadPool {
        Threads() { setMaxThreadCount(ExportFileWriter::mostWritesAtOnce); }
    };
    static Threads threads;
    return threads;
}

} // namespace

// Touched on the main thread only: the worker hands each outcome over through the queue.
struct ExportFileWriter::Queue {
    explicit Queue(int atOnce)
        : atOnce(atOnce)
    {
    }

    const int atOnce;
    std::deque<std::function<void()>> waiting;
    int writing = 0;
    std::exception_ptr error;
    // Whoever awaits a change: room, or the end of the last write.
    std::function<void(bool)> waiter;

    [[nodiscard]] int count() const { return int(waiting.size()) + writing; }

    void wake()
    {
        if (auto woken = std::exchange(waiter, {}))
            woken(true);
    }

    static void startNext(const std::shared_ptr<Queue> &queue)
    {
        while (queue->writing < queue->atOnce && !queue->waiting.empty())
            startFront(queue);
    }

    static void startFront(const std::shared_ptr<Queue> &queue)
    {
        ++queue->writing;
        std::function<void()> write = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        writerThreads().start(handedOver([queue, write = std::move(write)] {
            lowerCurrentThreadPriority();
            std::exception_ptr error;
            try {
                write();
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([queue, error] {
                --queue->writing;
                if (error && !queue->error)
                    queue->error = error;
                // After a failure no other write starts: the run ends with it.
                if (queue->error)
                    queue->waiting.clear();
                startNext(queue);
                queue->wake();
            }),
                Qt::QueuedConnection);
        }));
    }
};

ExportFileWriter::ExportFileWriter(int capacity, int atOnce)
    : m_capacity(std::max(1, capacity))
    , m_queue(std::make_shared<Queue>(std::clamp(atOnce, 1, std::min(m_capacity, mostWritesAtOnce))))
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

void ExportFileWriter::waitForRunningWrites()
{
    writerThreads().waitForDone();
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
