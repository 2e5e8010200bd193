#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The agent server's own log, "mcp.log" in the application's Logs folder, kept below
// 512 KiB per file by rotating into "mcp.1.log" … "mcp.3.log". A line that cannot be
// written is dropped; nothing is ever reported. Main thread only.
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

    // "<time> [<LEVEL>] [<category>] <message>"
    void write(const QString &message, const QString &level, const QString &category);
    void ensureLogFileExists();
    [[nodiscard]] QString logFilePath() const;

private:
    // Makes room for `incoming` bytes; false when a file could not be moved.
    bool rotateIfNeeded(qint64 incoming);

    QString m_folder;
    std::function<QDateTime()> m_now;
};
