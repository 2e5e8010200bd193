#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorofwd.h>

// Writes an export's files off the main thread through a queue of a fixed length, so
// that the next boards are composed (and the renderer goes on drawing) while earlier
// ones are encoded and written, and so that a writer slower than the renderer holds the
// renderer up instead of letting pictures pile up. Files are started in the order they
// were queued, a few at once: while one waits for the disk, the next is encoded. Main
// thread only.
class ExportFileWriter
{
public:
    // Pictures the queue holds, those being written included.
    static constexpr int defaultCapacity = 2;
    static constexpr int mostWritesAtOnce = 3;

    // At most `atOnce` writes run at a time, never more than the queue holds.
    explicit ExportFileWriter(int capacity = defaultCapacity, int atOnce = 1);
    // Writes still queued are dropped; those in flight end on their own, nobody hears how.
    ~ExportFileWriter();
    ExportFileWriter(const ExportFileWriter &) = delete;
    ExportFileWriter &operator=(const ExportFileWriter &) = delete;

    // Ends once the queue has room for one more write, rethrowing what a write threw;
    // no write starts after one failed (those already running end on their own).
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
    // Returns once no write of any writer runs: each tells the application object it ended,
    // so the program waits for them before that object goes.
    static void waitForRunningWrites();

private:
    struct Queue;
    int m_capacity;
    std::shared_ptr<Queue> m_queue;
};
