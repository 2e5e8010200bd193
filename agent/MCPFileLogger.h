#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The agent server's own log, "mcp.log" in the application's Logs folder, kept below
// 512 KiB per file by rotating into "mcp.1.log" … "mcp.3.log". A line that cannot be
// written is dropped; nothing is ever reported. The folder and the files are the user's
// alone (0700 and 0600). Called on the main thread; the files are written in order on a
// thread of the logger's own, so that a tool call never waits for the disk, a burst of
// lines together a moment after its first.
class MCPFileLogger
{
public:
    static constexpr qint64 sizeLimit = 524288;

    explicit MCPFileLogger(
        QString folder = logsDirectory(),
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });
    // Writes what is still waiting.
    ~MCPFileLogger();
    MCPFileLogger(const MCPFileLogger &) = delete;
    MCPFileLogger &operator=(const MCPFileLogger &) = delete;

    [[nodiscard]] static MCPFileLogger &shared();
    // The Logs folder, without touching the file system.
    [[nodiscard]] static QString logsDirectory();

    // The longest message written, in characters; the rest is cut off.
    static constexpr qsizetype maxMessageLength = 1000;

    // "<time> [<LEVEL>] [<category>] <message>", the message as loggable() makes it.
    void write(const QString &message, const QString &level, const QString &category);
    // A message as one line of a log: control characters escapes ("\n", "\u001B"),
    // cut after maxMessageLength characters with "…". Messages carry agents' own strings.
    [[nodiscard]] static QString loggable(const QString &message);
    void ensureLogFileExists();
    [[nodiscard]] QString logFilePath() const;
    // Returns once every line written so far is in the file.
    void flush();

private:
    void append(const std::deque<QByteArray> &lines);
    // Makes room for `incoming` bytes; false when a file could not be moved.
    bool rotateIfNeeded(qint64 incoming);
    void drain();

    QString m_folder;
    std::function<QDateTime()> m_now;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_waiting;
    bool m_writing = false;
    bool m_stopping = false;
    // The writer waits for a first line; lines after it gather without waking it.
    bool m_idle = false;
    int m_flushing = 0;
    std::thread m_writer;
};
