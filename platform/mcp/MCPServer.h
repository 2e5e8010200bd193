#pragma once

#include "platform/mcp/MCPReply.h"
#include "platform/mcp/MCPTransport.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// A Model Context Protocol server for one connection: answers "initialize",
// "ping", the tool methods and "logging/setLevel" itself, and hands any other
// method to a registered handler. Requests run concurrently: a handler answers
// through its MCPReply whenever it is done. Hold it in a shared_ptr.
//
// A batch (under the one protocol version that has them) is answered by one array on one
// line, so its cost is bounded: one of more than maxBatchMessages messages is refused whole
// with an "Invalid Request" error naming the bound, before any of it runs. The members of
// the others run one after another, each in its own turn of the event loop, so that other
// connections are answered meanwhile; once their answers come to maxBatchAnswerBytes, the
// requests left are not run but answered with the error batchAnswerTooLarge. The lines after
// a batch wait for its answer, as the lines after a long line wait for its parsing.
class MCPServer : public std::enable_shared_from_this<MCPServer>
{
public:
    static constexpr std::size_t maxBatchMessages = 100;
    static constexpr std::size_t maxBatchAnswerBytes = 4 * 1024 * 1024;
    struct Identity {
        std::string name;
        std::string version;
        std::optional<std::string> title;
    };

    using RequestHandler = std::function<void(const nlohmann::json &params, const MCPReply &reply)>;
    using NotificationHandler = std::function<void(const nlohmann::json &params)>;
    // Runs on "initialize" before the answer is sent.
    using InitializeHook = std::function<void(const nlohmann::json &clientInfo, const nlohmann::json &capabilities)>;
    using ToolHandler = std::function<void(const nlohmann::json &arguments, const MCPReply &reply)>;
    using ToolListCallback = std::function<void(std::vector<nlohmann::json> tools)>;
    // Tools that are not registered one by one (a relay): the current list, and calls by
    // name; `arguments` is null when the call has none.
    struct ToolProvider {
        std::function<void(const CancellationToken &cancellation, ToolListCallback done)> list;
        std::function<void(const std::string &name, const nlohmann::json *arguments, const MCPReply &reply)> call;
    };
    using Logger = std::function<void(const std::string &line)>;
    using FinishedHandler = std::function<void(std::optional<MCPTransportError> error)>;

    MCPServer(Identity identity, std::optional<std::string> instructions, nlohmann::json capabilities);
    ~MCPServer();

    void setRequestHandler(const std::string &method, RequestHandler handler);
    void setNotificationHandler(const std::string &method, NotificationHandler handler);
    void setInitializeHook(InitializeHook hook);
    // Adds a tool; false when the definition is not a valid tool definition.
    bool registerTool(const nlohmann::json &definition, ToolHandler handler);
    void setToolProvider(ToolProvider provider);
    // Tools per "tools/list" page; 0 puts them all in one page.
    void setToolPageSize(std::size_t size);
    // Where unexpected failures are described; they never reach the peer.
    void setLogger(Logger logger);
    void setFinishedHandler(FinishedHandler handler);

    [[nodiscard]] std::optional<MCPTransportError> start(std::shared_ptr<MCPTransport> transport);
    [[nodiscard]] bool isFinished() const { return m_finished; }
    // Whether a request of the peer's still waits for its answer.
    [[nodiscard]] bool hasRequestsInFlight() const { return !m_inFlight.empty(); }
    void stop();

    // Notifications are sent only after "initialize" has been answered.
    void notify(const std::string &method, std::optional<nlohmann::json> params = {});
    void notifyToolsListChanged();
    // "notifications/message", when `level` is at or above the level the client set.
    void sendLogMessage(const std::string &level, const nlohmann::json &data, std::optional<std::string> logger = {});

    [[nodiscard]] const nlohmann::json &clientInfo() const { return m_clientInfo; }
    [[nodiscard]] const std::string &protocolVersion() const { return m_protocolVersion; }

    // One incoming line, as the transport delivers it: its answers go out through the
    // transport. Needs no socket: any transport will do, also one kept in memory. A line
    // too long to parse within a frame is parsed on a worker, where the thread has an event
    // loop; the lines after it wait, so that messages are still taken in order. The bytes
    // waiting are told to the transport, which stops reading while they are many.
    void handleLine(std::string line);

private:
    // Where the answers to one incoming message go: the transport, or a batch's array.
    using Answer = std::function<void(nlohmann::json answer)>;
    struct Batch;
    void readLines();
    void reportUnreadBytes();
    void handleParsed(std::optional<nlohmann::json> parsed);
    void handleBatch(nlohmann::json messages);
    void runBatch(const std::shared_ptr<Batch> &batch);
    void finishBatch(const std::shared_ptr<Batch> &batch);
    // The request's cancellation while it waits for its handler's answer. A request is
    // answered with `refusal`, when given, instead of being run.
    std::optional<CancellationToken> handleMessage(
        const nlohmann::json &message, const Answer &answer, const MCPError *refusal = nullptr);
    std::optional<CancellationToken> handleRequest(
        const nlohmann::json &id, const std::string &method, const nlohmann::json &params, const Answer &answer);
    void handleNotification(const std::string &method, const nlohmann::json &params);
    void finish(std::optional<MCPTransportError> error);
    void send(const nlohmann::json &message);
    void log(const std::string &line) const;
    bool hasTools() const;

    void initialize(const nlohmann::json &params, const MCPReply &reply);
    void listTools(const nlohmann::json &params, const MCPReply &reply);
    void callTool(const nlohmann::json &params, const MCPReply &reply);
    void setLogLevel(const nlohmann::json &params, const MCPReply &reply);

    Identity m_identity;
    std::optional<std::string> m_instructions;
    nlohmann::json m_capabilities;
    std::map<std::string, RequestHandler> m_requestHandlers;
    std::map<std::string, NotificationHandler> m_notificationHandlers;
    InitializeHook m_initializeHook;
    std::vector<nlohmann::json> m_tools;
    std::map<std::string, ToolHandler> m_toolHandlers;
    std::optional<ToolProvider> m_toolProvider;
    std::size_t m_toolPageSize = 0;
    Logger m_logger;
    FinishedHandler m_finishedHandler;

    std::shared_ptr<MCPTransport> m_transport;
    // Lines not yet taken, in order; none stands for a line that was too long.
    std::deque<std::optional<std::string>> m_unread;
    bool m_parsingOnWorker = false;
    bool m_readingLines = false;
    // The batch whose members are running; the lines after it wait.
    std::shared_ptr<Batch> m_batch;
    // Of the lines waiting and the one on the worker, told to the transport as they change.
    std::size_t m_unreadBytes = 0;
    std::size_t m_reportedUnreadBytes = 0;
    std::map<std::string, CancellationToken> m_inFlight; // by serialized request id
    nlohmann::json m_clientInfo = nlohmann::json::object();
    std::string m_protocolVersion;
    int m_logThreshold = 1; // "info"
    bool m_initializeAnswered = false;
    bool m_finished = false;
};
