#include "agent/MCPFileLogger.h"

#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MCPFileLogger::MCPFileLogger(QString folder, std::function<QDateTime()> now)
    : m_folder(std::move(folder))
    , m_now(std::move(now))
{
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

void MCPFileLogger::write(const QString &message, const QString &level, const QString &category)
{
    if (!QDir().mkpath(m_folder))
        return;
    const QString line = m_now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) + QStringLiteral(" [")
        + level.toUpper() + QStringLiteral("] [") + category + QStringLiteral("] ") + message + u'\n';
    const QByteArray bytes = line.toUtf8();
    if (!rotateIfNeeded(bytes.size()))
        return;
    QFile file(logFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(bytes);
}

void MCPFileLogger::ensureLogFileExists()
{
    if (!QDir().mkpath(m_folder))
        return;
    QFile file(logFilePath());
    if (!file.exists())
        (void)file.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool MCPFileLogger::rotateIfNeeded(qint64 incoming)
{
    const QFileInfo current(logFilePath());
    if (!current.exists())
        return true;
    if (current.size() + incoming <= sizeLimit)
        return true;
    const auto older = [this](int n) { return m_folder + QStringLiteral("/mcp.%1.log").arg(n); };
    QFile::remove(older(3));
    if (QFileInfo::exists(older(2)) && !QFile::rename(older(2), older(3)))
        return false;
    if (QFileInfo::exists(older(1)) && !QFile::rename(older(1), older(2)))
        return false;
    QFile::remove(older(1));
    return QFile::rename(logFilePath(), older(1));
}
