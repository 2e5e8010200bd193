#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The agent server's own log, "mcp.log" in the application's Logs folder, kept below
// 512 KiB per file by rotating into "mcp.1.log" … "mcp.3.log". A line that cannot be
// written is dropped; nothing is ever reported. The folder and the files are the user's
// alone (0700 and 0600). Main thread only.
class MCPFileLogger
{
public:
    static constexpr qint64 sizeLimit = 524288;

    explicit MCPFileLogger(
        QString folder = logsDirectory(),
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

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

private:
    // Makes room for `incoming` bytes; false when a file could not be moved.
    bool rotateIfNeeded(qint64 incoming);

    QString m_folder;
    std::function<QDateTime()> m_now;
};
