/*
 * Formats log lines on the calling thread and appends them to a size-limited file on a background
 * thread. write() queues a line under the mutex, and drain() takes the whole queue at once and
 * passes it to append(), which rotates the files when a line would not fit. One condition variable
 * serves both directions: it wakes the writer for new lines, flushes and shutdown, and wakes
 * flush() when a batch is done. The flags and the queue are touched only with the mutex held,
 * while file work in drain() happens without it.
 */
#include "agent/MCPFileLogger.h"

#include "platform/FileLocations.h"
#include "platform/ThreadPriority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Opens the log for appending, created 0600 when missing; an existing log of any other
// mode is closed to others. Never through a link.
bool appendTo(const QString &path, const QByteArray &bytes)
{
    // O_NOFOLLOW makes the open fail if the log's own name is a link. The mode applies only when
    // the file is created, hence the check of existing files below.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    struct stat info {
    };
    // The mask picks the group and other bits: 0644 leaves 044 and is changed to 0600, while 0600
    // leaves 0 and is not touched.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take fewer bytes than offered, so the loop goes on from where it stopped; after
    // a failure the rest is dropped.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    ::close(fd);
    // True means the file was opened. Empty `bytes` therefore just create it.
    return true;
}

} // namespace

MCPFileLogger::MCPFileLogger(QString folder, std::function<QDateTime()> now)
    : m_folder(std::move(folder))
    , m_now(std::move(now))
{
}

MCPFileLogger::~MCPFileLogger()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the writer cannot miss it between testing its condition and
        // going to sleep. It still writes the queued lines before it ends.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void MCPFileLogger::flush()
{
    std::unique_lock lock(m_mutex);
    // Cuts the writer's gathering pause short; a count rather than a flag, so that overlapping
    // flushes do not cancel one another.
    ++m_flushing;
    m_changed.notify_all();
    // An empty queue is not enough: the writer empties it before the lines are on disk, and
    // m_writing covers that gap.
    m_changed.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
    --m_flushing;
}

void MCPFileLogger::drain()
{
    // Waking this thread for every line cost each of an agent's calls in a row a wake-up
    // of another core on the main thread.
    constexpr std::chrono::milliseconds gathering { 20 };
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_idle = true;
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_stopping; });
        m_idle = false;
        // Awake with nothing queued means the logger is stopping. This is the thread's only way
        // out, so no queued line is left behind.
        if (m_waiting.empty())
            return;
        // New lines do not end this pause; only a flush or the destructor does.
        m_changed.wait_for(lock, gathering, [this] { return m_stopping || m_flushing > 0; });
        const std::deque<QByteArray> lines = std::exchange(m_waiting, {});
        // Set before the lock is released, in the same hold that emptied the queue, or flush()
        // could return too early.
        m_writing = true;
        // Lets write() queue further lines while the disk is busy.
        lock.unlock();
        append(lines);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

void MCPFileLogger::append(const std::deque<QByteArray> &lines)
{
    if (lines.empty() || !FileLocations::ensurePrivateDirectory(m_folder))
        return;
    // The lines that fit in the file go in one write; the first that does not rotates it.
    const QString path = logFilePath();
    qint64 size = QFileInfo(path).size();
    QByteArray chunk;
    const auto writeChunk = [&] {
        if (!chunk.isEmpty() && appendTo(path, chunk))
            size += chunk.size();
        // Cleared even when the write failed: those lines are dropped, not retried.
        chunk.clear();
    };
    for (const QByteArray &line : lines) {
        // With 524000 bytes in the file, 200 in the chunk and a line of 100, the sum of 524300
        // exceeds 524288. The chunk is written first so that its lines stay in the older file,
        // then the line starts a new one.
        if (size + chunk.size() + line.size() > sizeLimit) {
            writeChunk();
            const bool rotated = rotateIfNeeded(line.size());
            size = QFileInfo(path).size();
            // Without room this line is dropped, and the next one that does not fit tries the
            // rotation again.
            if (!rotated)
                continue;
        }
        chunk += line;
    }
    writeChunk();
}

MCPFileLogger &MCPFileLogger::shared()
{
    static MCPFileLogger logger;
    return logger;
}

QString MCPFileLogger::logsDirectory()
{
    return FileLocations::logs();
}

QString MCPFileLogger::logFilePath() const
{
    return m_folder + QStringLiteral("/mcp.log");
}

QString MCPFileLogger::loggable(const QString &message)
{
    QString line;
    line.reserve(std::min(message.size(), maxMessageLength) + 1);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < message.size(); ++i) {
        // Tested before a character is taken, so a message of exactly 1000 characters gets no "…".
        // An escape or a surrogate pair counts as one character.
        if (kept >= maxMessageLength) {
            line += QChar(0x2026);
            break;
        }
        const QChar c = message.at(i);
        ++kept;
        if (c.category() != QChar::Other_Control) {
            line += c;
            // A pair stays whole: the cut never leaves half a character.
            if (c.isHighSurrogate() && i + 1 < message.size() && message.at(i + 1).isLowSurrogate())
                line += message.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case u'\n':
            line += QLatin1String("\\n");
            break;
        case u'\r':
            line += QLatin1String("\\r");
            break;
        case u'\t':
            line += QLatin1String("\\t");
            break;
        default:
            line += QLatin1String("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        }
    }
    return line;
}

void MCPFileLogger::write(const QString &message, const QString &level, const QString &category)
{
    const QString line = m_now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) + QStringLiteral(" [")
        + level.toUpper() + QStringLiteral("] [") + category + QStringLiteral("] ") + loggable(message) + u'\n';
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(line.toUtf8());
        // The thread starts with the first line. It needs no notification, since drain() tests the
        // queue before it sleeps.
        if (!m_writer.joinable())
            m_writer = std::thread([this] {
                lowerCurrentThreadPriority();
                drain();
            });
        // Reads and clears the flag in one step, so only the first line after an idle spell wakes
        // the writer.
        wake = std::exchange(m_idle, false);
    }
    if (wake)
        m_changed.notify_all();
}

void MCPFileLogger::ensureLogFileExists()
{
    // Waits until queued lines are written, so they are in the file before it is opened here.
    flush();
    if (!FileLocations::ensurePrivateDirectory(m_folder))
        return;
    appendTo(logFilePath(), {});
}

bool MCPFileLogger::rotateIfNeeded(qint64 incoming)
{
    const QFileInfo current(logFilePath());
    if (!current.exists())
        return true;
    if (current.size() + incoming <= sizeLimit)
        return true;
    const auto older = [this](int n) { return m_folder + QStringLiteral("/mcp.%1.log").arg(n); };
    // Works from the oldest file down, because QFile::rename() does not replace an existing file:
    // 3 is deleted, 2 becomes 3, 1 becomes 2 and the current log becomes 1. The next append
    // creates a new log.
    QFile::remove(older(3));
    if (QFileInfo::exists(older(2)) && !QFile::rename(older(2), older(3)))
        return false;
    if (QFileInfo::exists(older(1)) && !QFile::rename(older(1), older(2)))
        return false;
    QFile::remove(older(1));
    return QFile::rename(logFilePath(), older(1));
}
