/*
 * Runs the bridge program and joins its two sides: requests from the host come in through the
 * protocol server, and tool calls go out through the application connection. Listing tools first
 * tries to connect and then answers from the shared catalog, while a new connection makes the
 * server announce a changed list. At start the catalog has to be loaded before the bridge is
 * built, and the server started before the connection's supervisor.
 */
#include "bridge/MCPBridgeServer.h"

#include "bridge/AppConnection.h"
#include "bridge/BridgeConfiguration.h"
#include "bridge/HostTransport.h"
#include "bridge/ToolCatalog.h"
#include "platform/mcp/MCPServer.h"
#include "platform/mcp/MCPToolResult.h"

#include <QCoreApplication>
#include <csignal>
#include <cstring>
#include <unistd.h>

using nlohmann::json;

namespace {

const char *const defaultInstructions
    = "Glimmet designs App Store screenshots. Call app_get_context first: it lists the open documents and the "
      "folders Glimmet can read and write. Parameter descriptions explain units and coordinates.";

// Repeats short writes until the text is out, and gives up without a report when write() returns
// an error or 0.
void writeAll(int fd, const QByteArray &text)
{
    const char *data = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

QByteArray helpText()
{
    const QByteArray version = BridgeConfiguration::programVersion;
    return "glimmet-mcp " + version
        + "\n"
          "MCP server for Glimmet\n"
          "\n"
          "MCP hosts should spawn this binary and communicate via stdin/stdout.\n"
          "It connects to Glimmet on demand and launches it for tool calls\n"
          "when needed (disable in Glimmet Settings > MCP).\n"
          "\n"
          "Options:\n"
          "  --auto-launch  Accepted for backwards compatibility (launching on demand\n"
          "                 is now the default behavior)\n"
          "  --version      Print version and exit\n"
          "  --help         Print this help and exit\n"
          "\n"
          "Socket path:  "
        + BridgeConfiguration::socketPath().toUtf8() + "\nTool catalog: " + BridgeConfiguration::catalogPath().toUtf8()
        + "\n";
}

} // namespace

// Reads the catalog's version and instructions once, here, so a catalog loaded afterwards would
// not change them. Without a catalog, the bridge's own version and the default instructions stand
// in.
MCPBridgeServer::MCPBridgeServer(std::shared_ptr<ToolCatalog> catalog, std::shared_ptr<AppConnection> connection)
    : m_catalog(std::move(catalog))
    , m_connection(std::move(connection))
{
    // Version and instructions are those of start-up; refreshes change only the tools.
    MCPServer::Identity identity { "Glimmet", m_catalog->appVersion().value_or(BridgeConfiguration::programVersion),
        {} };
    // "listChanged" tells the host to expect the notifications that notifyToolsChanged() sends.
    const json capabilities = { { "logging", json::object() }, { "tools", { { "listChanged", true } } } };
    m_server
        = std::make_shared<MCPServer>(identity, m_catalog->instructions().value_or(defaultInstructions), capabilities);
    // Standard output carries the protocol, so the server's log lines go to standard error.
    m_server->setLogger([](const std::string &line) { BridgeConfiguration::log(QString::fromStdString(line)); });

    m_connection->setOnConnected([this] { notifyToolsChanged(); });
    m_server->setInitializeHook([this](const json &clientInfo, const json &) { captureHostInfo(clientInfo); });

    MCPServer::ToolProvider tools;
    // "tools/list": one connection attempt that never launches, then the catalog as it is.
    tools.list = [link = m_connection, known = m_catalog](
                     const CancellationToken &cancellation, MCPServer::ToolListCallback done) {
        link->connect(std::nullopt, cancellation, [known, done](bool) { done(known->tools()); });
    };
    // The arguments are copied out of the pointer. A null pointer becomes an empty optional, which
    // keeps a call without arguments apart from one with an empty object.
    tools.call = [this](const std::string &name, const json *arguments, const MCPReply &reply) {
        handleCallTool(name, arguments ? std::optional<json>(*arguments) : std::nullopt, reply);
    };
    m_server->setToolProvider(std::move(tools));
    // No resources capability is declared, but a host that asks anyway gets an empty list instead
    // of an error.
    m_server->setRequestHandler("resources/list", [](const json &, const MCPReply &reply) {
        reply.result({ { "resources", json::array() } });
    });
    m_server->setRequestHandler("resources/templates/list", [](const json &, const MCPReply &reply) {
        reply.result({ { "resourceTemplates", json::array() } });
    });
}

MCPBridgeServer::~MCPBridgeServer()
{
    // The connection is shared and may outlive this object, and its callback captures a plain
    // `this`.
    m_connection->setOnConnected({});
}

// Relays one call and turns each of the three outcomes into an answer. An unreachable application
// and a failed call both become tool results marked as errors, so the agent can read the text,
// rather than protocol errors.
void MCPBridgeServer::handleCallTool(
    const std::string &name, const std::optional<json> &arguments, const MCPReply &reply)
{
    // Stays empty when the host did not ask for progress.
    std::function<void(const std::string &)> progress;
    if (reply.wantsProgress())
        progress = [reply](const std::string &message) { reply.progress(message); };
    m_connection->callTool(
        name, arguments, reply.cancellation(),
        [reply](AppConnection::ToolCallOutcome outcome) {
            if (const auto *result = std::get_if<AppConnection::ToolCallResult>(&outcome)) {
                // Content and error flag as the application gave them; nothing else is relayed.
                json answer = { { "content", result->content } };
                // Tests whether the flag is present, not its value: a false from the application
                // is passed on as false, and an absent one stays absent.
                if (result->isError)
                    answer["isError"] = *result->isError;
                reply.result(std::move(answer));
            } else if (const auto *unreachable = std::get_if<AppUnreachable>(&outcome)) {
                reply.toolResult(MCPToolResult::error(unreachable->advice));
            } else {
                const auto &failure = std::get<AppConnection::ToolCallFailure>(outcome);
                reply.toolResult(MCPToolResult::error("Glimmet tool call failed: " + failure.description));
            }
        },
        std::move(progress));
}

// Without a usable name neither value is set; with a name but no usable version, the version
// becomes "unknown".
void MCPBridgeServer::captureHostInfo(const json &clientInfo)
{
    const json name = clientInfo.value("name", json());
    if (!name.is_string() || name.get_ref<const std::string &>().empty())
        return;
    const json version = clientInfo.value("version", json());
    const bool hasVersion = version.is_string() && !version.get_ref<const std::string &>().empty();
    m_connection->setHostName(QString::fromStdString(name.get<std::string>()));
    m_connection->setHostVersion(
        hasVersion ? QString::fromStdString(version.get<std::string>()) : QStringLiteral("unknown"));
}

void MCPBridgeServer::notifyToolsChanged()
{
    m_server->notifyToolsListChanged();
}

int MCPBridgeServer::runBridge(int argc, char **argv)
{
    bool version = false;
    bool help = false;
    // Other arguments, "--auto-launch" among them, are ignored. If both options are given,
    // "--version" wins.
    for (int i = 0; i < argc; ++i) {
        version = version || std::strcmp(argv[i], "--version") == 0;
        help = help || std::strcmp(argv[i], "--help") == 0;
    }
    if (version) {
        // The version goes to standard output, the help text to standard error.
        writeAll(STDOUT_FILENO, QByteArray("glimmet-mcp ") + BridgeConfiguration::programVersion + "\n");
        return 0;
    }
    if (help) {
        writeAll(STDERR_FILENO, helpText());
        return 0;
    }

    // Writing to a pipe or socket whose reader has gone now fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // Qt's own warnings are log lines too, never output.
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { BridgeConfiguration::log(message); });
    QCoreApplication application(argc, argv);

    auto catalog = std::make_shared<ToolCatalog>();
    catalog->load();
    auto connection = std::make_shared<AppConnection>(catalog, BridgeTiming::fromEnvironment());
    // Locals are destroyed in reverse order: the bridge goes first and detaches its callback,
    // while the connection and the application object still exist.
    MCPBridgeServer bridge(catalog, connection);

    bridge.server()->setFinishedHandler([](std::optional<MCPTransportError>) { QCoreApplication::exit(0); });
    if (auto error = bridge.server()->start(std::make_shared<HostTransport>())) {
        BridgeConfiguration::log(
            QStringLiteral("cannot start the MCP server: ") + QString::fromStdString(error->description));
        return 1;
    }
    // Reached only once the server has started; a failed start returns 1 without a supervisor to
    // stop.
    connection->startSupervisor();
    application.exec();
    // Runs after the event loop has ended but before any of the objects above is destroyed.
    connection->shutdown();
    return 0;
}
