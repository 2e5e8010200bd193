/*
 * Checks how the bridge derives its socket path, catalog path and launch permission from
 * environment variables and a settings file, and how it connects to a Unix socket. The
 * configuration tests walk through tables of cases in one process, so every row sets or unsets the
 * variables it depends on, and a scoped helper restores them at the end. The socket test works at
 * the exact limit of the address size, with a real listener.
 */
#include "bridge/AppConnection.h"
#include "bridge/BridgeConfiguration.h"
#include "platform/FileLocations.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets environment variables for one test and puts them back afterwards.
class ScopedEnvironment
{
public:
    // Saves a variable only on its first change, so after two calls for one name the destructor
    // still restores the value from before the test. An empty optional means that the variable was
    // not set, which differs from set but empty.
    void set(const char *name, const QByteArray &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    // Goes through set() first only to have the old value saved, then removes the variable.
    void unset(const char *name)
    {
        set(name, {});
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

TEST(BridgeConfiguration, SocketAndCatalogPaths)
{
    ScopedEnvironment env;
    const QString group = FileLocations::appGroupContainer();
    struct Case {
        const char *socket;
        const char *catalog;
        QString expectedSocket;
        QString expectedCatalog;
    };
    // A null pointer means unset, "" means set but empty; both give the defaults. Without a
    // catalog of its own, a socket at /run/x/app.sock moves the catalog to /run/x/mcp-tools.json,
    // while a catalog path leaves the socket where it was.
    const Case cases[] = {
        { nullptr, nullptr, group + "/mcp.sock", group + "/mcp-tools.json" },
        { "", "", group + "/mcp.sock", group + "/mcp-tools.json" },
        { "/run/x/app.sock", nullptr, "/run/x/app.sock", "/run/x/mcp-tools.json" },
        { "/run/x/app.sock", "/etc/tools.json", "/run/x/app.sock", "/etc/tools.json" },
        { nullptr, "/etc/tools.json", group + "/mcp.sock", "/etc/tools.json" },
    };
    for (const Case &c : cases) {
        c.socket ? env.set("GLIMMET_MCP_SOCKET", c.socket) : env.unset("GLIMMET_MCP_SOCKET");
        c.catalog ? env.set("GLIMMET_MCP_CATALOG", c.catalog) : env.unset("GLIMMET_MCP_CATALOG");
        EXPECT_EQ(BridgeConfiguration::socketPath(), c.expectedSocket);
        EXPECT_EQ(BridgeConfiguration::catalogPath(), c.expectedCatalog);
    }
}

TEST(BridgeConfiguration, AgentLaunchPermission)
{
    ScopedEnvironment env;
    const QString settings = FileLocations::appGroupContainer() + "/Preferences/group.app.glimmet.ini";
    struct Case {
        const char *noLaunch;
        const char *stored; // ini text, or none for no settings file
        bool allowed;
    };
    // Only the exact text "1" forbids launching through the environment; " 1", "0" and "yes" do
    // not. Either source can forbid: "1" wins over a stored true, and a stored false is enough
    // without the variable.
    const Case cases[] = {
        { nullptr, nullptr, true },
        { "1", nullptr, false },
        { "yes", nullptr, true },
        { " 1", nullptr, true },
        { "0", nullptr, true },
        { nullptr, "other=1\n", true },
        { nullptr, "mcp_allow_agent_launch=false\n", false },
        { "", "mcp_allow_agent_launch=true\n", true },
        { "1", "mcp_allow_agent_launch=true\n", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.noLaunch ? c.noLaunch : "(unset)") + " / " + (c.stored ? c.stored : "(no file)"));
        c.noLaunch ? env.set("GLIMMET_MCP_NO_LAUNCH", c.noLaunch) : env.unset("GLIMMET_MCP_NO_LAUNCH");
        // Removes the file of the row before, which would otherwise decide a row that stands for
        // no settings file.
        QFile::remove(settings);
        if (c.stored) {
            QDir().mkpath(QFileInfo(settings).path());
            // Closed at the end of this block, so the text is flushed to disk before the
            // permission is read.
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[General]\n") + c.stored);
        }
        EXPECT_EQ(BridgeConfiguration::agentLaunchAllowed(), c.allowed);
    }
}

TEST(BridgeConfiguration, ReadingThePermissionCreatesNoFolder)
{
    ScopedEnvironment env;
    env.unset("GLIMMET_MCP_NO_LAUNCH");
    const QString preferences = FileLocations::appGroupContainer() + "/Preferences";
    // Starts without the folder, so if it exists after the call, the read created it.
    QDir(preferences).removeRecursively();
    EXPECT_TRUE(BridgeConfiguration::agentLaunchAllowed());
    EXPECT_FALSE(QFileInfo::exists(preferences));
}

TEST(AppConnection, SocketPathsPastTheAddressSizeAreNotTried)
{
    // With the terminating NUL, 108 bytes fit a Linux socket address.
    const QString folder = QDir::tempPath() + "/";
    // Pads the name with "s" up to the wanted length: with "/tmp/" as the folder, 108 gives 5 +
    // 103 characters.
    const auto pathOfLength = [&](int bytes) { return folder + QString(bytes - folder.size(), QLatin1Char('s')); };
    EXPECT_EQ(AppConnection::connectUnixSocket(pathOfLength(108)), -1);
    EXPECT_EQ(AppConnection::connectUnixSocket(folder + "no-such.sock"), -1);
    // A path of the largest size that fits is tried: a listener there is reached.
    const QByteArray fitting = QFile::encodeName(pathOfLength(107));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The + 1 copies the terminating NUL: 107 + 1 bytes fill sun_path exactly.
    std::memcpy(address.sun_path, fitting.constData(), std::size_t(fitting.size()) + 1);
    ::unlink(fitting.constData());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // Needs no accept(): a Unix stream connection succeeds once it is in the listener's queue.
    const int connected = AppConnection::connectUnixSocket(QString::fromUtf8(fitting));
    EXPECT_GE(connected, 0);
    EXPECT_EQ(::fcntl(connected, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(::fcntl(connected, F_GETFL) & O_NONBLOCK, O_NONBLOCK);
    ::close(connected);
    ::close(listener);
    ::unlink(fitting.constData());
}

} // namespace
