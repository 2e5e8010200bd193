/*
 * Works out the bridge's paths and its launch permission from environment variables first, then
 * from the app-group folder and its stored settings, and writes log lines to standard error. The
 * catalog path builds on the socket path, so overriding the socket moves the catalog too.
 */
#include "bridge/BridgeConfiguration.h"

#include "platform/FileLocations.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace BridgeConfiguration {

QString socketPath()
{
    // A variable that is set but empty counts as unset.
    const QString overridden = qEnvironmentVariable("GLIMMET_MCP_SOCKET");
    if (!overridden.isEmpty())
        return overridden;
    const QString container = FileLocations::appGroupContainer();
    if (!container.isEmpty())
        return container + QStringLiteral("/mcp.sock");
    return FileLocations::appFolder() + QStringLiteral("/mcp.sock");
}

QString catalogPath()
{
    const QString overridden = qEnvironmentVariable("GLIMMET_MCP_CATALOG");
    if (!overridden.isEmpty())
        return overridden;
    // With the socket at "/tmp/x/mcp.sock" this gives "/tmp/x/mcp-tools.json".
    return QFileInfo(socketPath()).path() + QStringLiteral("/mcp-tools.json");
}

bool agentLaunchAllowed()
{
    if (qgetenv("GLIMMET_MCP_NO_LAUNCH") == "1")
        return false;
    // Opening the suite would create its folder; the bridge only reads.
    if (!QFileInfo::exists(UserDefaults::filePathForSuite(UserDefaults::appGroupSuite)))
        return true;
    const UserDefaults defaults(UserDefaults::appGroupSuite);
    const QString key = QStringLiteral("mcp_allow_agent_launch");
    // A missing key allows launching; only a stored value can forbid it.
    return !defaults.contains(key) || defaults.boolValue(key, true);
}

void log(const QString &line)
{
    const QByteArray text = "glimmet-mcp: " + line.toUtf8() + '\n';
    const char *data = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        // A short write goes on from where it stopped and an interrupted one is repeated. On any
        // other error the rest of the line is dropped.
        const ssize_t n = ::write(STDERR_FILENO, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

std::optional<QString> enclosingAppBundle()
{
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    // A relative program name is resolved against the current directory. canonicalFilePath()
    // follows links and is empty for a file that does not exist, which ends in no result.
    const QString executable = QFileInfo(QDir::current().absoluteFilePath(arguments.first())).canonicalFilePath();
    if (executable.isEmpty())
        return std::nullopt;
    const QFileInfo application(QFileInfo(executable).path() + QStringLiteral("/glimmet"));
    if (!application.isFile() || !application.isExecutable())
        return std::nullopt;
    return application.filePath();
}

} // namespace BridgeConfiguration
