#include "render/export/ExportFileWriter.h"

#include "platform/CallbackAwaiter.h"
#include "platform/MainThread.h"
#include "platform/ThreadHandOff.h"
#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <utility>

// Touched on the main thread only: the worker hands its outcome over through the queue.
struct ExportFileWriter::Write {
    bool done = false;
    std::exception_ptr error;
    std::function<void(bool)> waiter;
};

ExportFileWriter::ExportFileWriter() = default;

ExportFileWriter::~ExportFileWriter() = default;

void ExportFileWriter::start(std::function<void()> write)
{
    GM_ASSERT_MAIN_THREAD();
    Q_ASSERT(!isWriting());
    auto state = std::make_shared<Write>();
    m_write = state;
    QThreadPool::globalInstance()->start(handedOver([state, write = std::move(write)] {
        lowerCurrentThreadPriority();
        std::exception_ptr error;
        try {
            write();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), handedOver([state, error] {
            state->done = true;
            state->error = error;
            if (auto waiter = std::exchange(state->waiter, {}))
                waiter(true);
        }),
            Qt::QueuedConnection);
    }));
}

bool ExportFileWriter::isWriting() const
{
    return m_write && !m_write->done;
}

QCoro::Task<void> ExportFileWriter::finished()
{
    const std::shared_ptr<Write> state = std::exchange(m_write, {});
    if (!state)
        co_return;
    if (!state->done) {
        CallbackAwaiter<bool> ended([state](CallbackAwaiter<bool>::Deliver deliver) {
            if (state->done)
                deliver(true);
            else
                state->waiter = std::move(deliver);
        });
        co_await std::move(ended);
    }
    if (state->error)
        std::rethrow_exception(state->error);
}
