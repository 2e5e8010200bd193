#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorofwd.h>

// Writes an export's files one at a time off the main thread, so that the next board
// is composed (and the renderer goes on drawing) while the last one is encoded and
// written. A write starts only once the one before it has been awaited, so files
// appear in the order they were started. Main thread only.
class ExportFileWriter
{
public:
    ExportFileWriter();
    // The write in flight, if any, ends on its own; nobody hears how.
    ~ExportFileWriter();
    ExportFileWriter(const ExportFileWriter &) = delete;
    ExportFileWriter &operator=(const ExportFileWriter &) = delete;

    // Runs `write` on a worker thread; the write before it must have been awaited.
    void start(std::function<void()> write);
    // Ends once the write started last has ended (at once without one), rethrowing what
    // it threw.
    QCoro::Task<void> finished();
    [[nodiscard]] bool isWriting() const;

private:
    struct Write;
    std::shared_ptr<Write> m_write;
};
