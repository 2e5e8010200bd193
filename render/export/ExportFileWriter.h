#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorofwd.h>

// Writes an export's files off the main thread through a queue of a fixed length, so
// that the next boards are composed (and the renderer goes on drawing) while earlier
// ones are encoded and written, and so that a writer slower than the renderer holds the
// renderer up instead of letting pictures pile up. Files are written one at a time in
// the order they were queued. Main thread only.
class ExportFileWriter
{
public:
    // Pictures the queue holds, the one being written included.
    static constexpr int defaultCapacity = 2;

    explicit ExportFileWriter(int capacity = defaultCapacity);
    // Writes still queued are dropped; the one in flight ends on its own, nobody hears how.
    ~ExportFileWriter();
    ExportFileWriter(const ExportFileWriter &) = delete;
    ExportFileWriter &operator=(const ExportFileWriter &) = delete;

    // Ends once the queue has room for one more write, rethrowing what a write threw;
    // nothing more is written after a write failed.
    QCoro::Task<void> room();
    // Queues `write` to run on a worker thread; room for it must have been awaited. Dropped
    // once a write has failed.
    void start(std::function<void()> write);
    // Ends once every queued write has ended (at once without one), rethrowing what the
    // first failed one threw.
    QCoro::Task<void> finished();
    [[nodiscard]] bool isWriting() const;
    // Writes queued or in flight.
    [[nodiscard]] int queued() const;
    [[nodiscard]] int capacity() const { return m_capacity; }

private:
    struct Queue;
    int m_capacity;
    std::shared_ptr<Queue> m_queue;
};
