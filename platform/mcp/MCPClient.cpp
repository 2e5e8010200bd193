/*
 * Speaks JSON-RPC over a line transport: outgoing requests get an integer id and wait in
 * m_pending, and handleLine() hands each incoming answer to the completion with its id. connect()
 * must come first, since without a transport requests fail and notifications are dropped. A
 * completion leaves m_pending before it runs, whether an answer, a cancellation, a failed send or
 * the end of the connection triggers it, so a second trigger finds nothing. Once m_closed is set
 * it stays set, and the client cannot be connected again.
 */
#include "platform/mcp/MCPClient.h"

#include "platform/mcp/MCPProtocol.h"
#include "platform/mcp/MCPTool.h"

using nlohmann::json;

namespace {

MCPError badResponse(const std::string &why)
{
    return MCPError { MCPError::requestFailed, "Invalid response: " + why, true };
}

} // namespace

MCPClient::MCPClient(std::string name, std::string version)
    : m_name(std::move(name))
    , m_version(std::move(version))
{
}

MCPClient::~MCPClient()
{
    // Weak references no longer lock at this point, so the receiver callbacks set in connect() do
    // nothing if disconnecting triggers them.
    m_closed = true;
    if (m_transport)
        m_transport->disconnect();
}

void MCPClient::setNotificationHandler(NotificationHandler handler)
{
    m_notificationHandler = std::move(handler);
}

void MCPClient::setLogger(Logger logger)
{
    m_logger = std::move(logger);
}

void MCPClient::log(const std::string &line) const
{
    if (m_logger)
        m_logger(line);
}

void MCPClient::connect(std::shared_ptr<MCPTransport> transport, Completion done)
{
    // A client takes one transport in its life: a second connect(), or one after closing, fails
    // without touching the transport in use.
    if (m_transport || m_closed) {
        done(MCPResponse::failure(MCPError::closed()));
        return;
    }
    m_transport = std::move(transport);
    // The client owns the transport and the transport keeps the receiver, so a strong reference in
    // these callbacks would be a cycle that keeps both alive.
    const std::weak_ptr<MCPClient> weak = weak_from_this();
    MCPTransport::Receiver receiver;
    receiver.message = [weak](std::string line) {
        if (auto self = weak.lock())
            self->handleLine(line);
    };
    receiver.oversized = [weak] {
        if (auto self = weak.lock())
            self->log("dropped a message past the size limit");
    };
    receiver.finished = [weak](std::optional<MCPTransportError>) {
        if (auto self = weak.lock())
            self->closeWith(MCPError::closed());
    };
    m_transport->receive(std::move(receiver));
    if (auto error = m_transport->connect()) {
        // The initialize request is not in m_pending yet, so closeWith() cannot answer it and done
        // is called separately.
        closeWith(MCPError { MCPError::connectionClosed, error->description, true });
        done(MCPResponse::failure(MCPError { MCPError::connectionClosed, error->description, true }));
        return;
    }

    const json params = { { "protocolVersion", MCPProtocol::latestVersion }, { "capabilities", json::object() },
        { "clientInfo", { { "name", m_name }, { "version", m_version } } } };
    request("initialize", params, [weak, done](const MCPResponse &response) {
        if (!response.ok()) {
            done(response);
            return;
        }
        const json &result = response.result;
        // value() throws on anything but an object, so other results become null here and fail the
        // checks below.
        const json serverInfo = result.is_object() ? result.value("serverInfo", json()) : json();
        const json version = result.is_object() ? result.value("protocolVersion", json()) : json();
        if (!serverInfo.is_object() || !serverInfo.value("name", json()).is_string()
            || !serverInfo.value("version", json()).is_string() || !version.is_string()) {
            done(MCPResponse::failure(badResponse("initialize result")));
            return;
        }
        // The server may answer with another version than the one proposed; the exchange goes on
        // as long as isSupportedVersion() accepts it.
        if (!MCPProtocol::isSupportedVersion(version.get<std::string>())) {
            done(MCPResponse::failure(badResponse("unsupported protocol version " + version.get<std::string>())));
            return;
        }
        // Sent before done runs, so requests the caller makes from its completion reach the server
        // after this notification.
        if (auto self = weak.lock())
            self->notify("notifications/initialized");
        done(response);
    });
}

void MCPClient::request(const std::string &method, json params, Completion done)
{
    if (!m_transport || m_closed) {
        done(MCPResponse::failure(MCPError::closed()));
        return;
    }
    const std::int64_t id = m_nextId++;
    // Stored before sending, because send() can end the connection from within, and closeWith()
    // must then find this request to fail it.
    m_pending.emplace(id, std::move(done));
    const auto error = m_transport->send(MCPProtocol::serialize(MCPProtocol::request(id, method, std::move(params))));
    if (!error)
        return;
    // Looked up afresh, since m_pending may have changed during send(). MCPFdTransport, for one,
    // reports a full queue through the finished callback before it returns the error, and
    // closeWith() has then answered already.
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return; // the failed send already closed us and answered
    Completion completion = std::move(it->second);
    m_pending.erase(it);
    completion(MCPResponse::failure(MCPError { MCPError::connectionClosed, error->description, true }));
}

void MCPClient::notify(const std::string &method, std::optional<json> params)
{
    if (!m_transport || m_closed)
        return;
    if (auto error = m_transport->send(MCPProtocol::serialize(MCPProtocol::notification(method, std::move(params)))))
        log("notification \"" + method + "\" not sent: " + error->description);
}

void MCPClient::listTools(std::optional<std::string> cursor, Completion done)
{
    json params = json::object();
    if (cursor)
        params["cursor"] = *cursor;
    request("tools/list", std::move(params), [done](const MCPResponse &response) {
        if (!response.ok()) {
            done(response);
            return;
        }
        const json tools = response.result.is_object() ? response.result.value("tools", json()) : json();
        if (!tools.is_array()) {
            done(MCPResponse::failure(badResponse("tools/list result has no tool list")));
            return;
        }
        json result = { { "tools", json::array() } };
        for (const json &tool : tools) {
            std::string why;
            // One definition that cannot be normalized fails the whole page, with its reason in
            // the error; the tools before it are not returned.
            auto definition = MCPTool::normalized(tool, &why);
            if (!definition) {
                done(MCPResponse::failure(badResponse(why)));
                return;
            }
            result["tools"].push_back(std::move(*definition));
        }
        // The result is known to be an object here, as a tool array was found in it. A cursor that
        // is not a string is left out, which reads as the last page.
        if (const auto next = response.result.find("nextCursor"); next != response.result.end() && next->is_string())
            result["nextCursor"] = *next;
        done(MCPResponse { std::move(result), std::nullopt });
    });
}

void MCPClient::callTool(
    const std::string &name, const std::optional<json> &arguments, Completion done, CallOptions options)
{
    if (options.cancellation.isCancelled()) {
        done(MCPResponse::failure(MCPError { MCPError::requestFailed, "the call was cancelled" }));
        return;
    }
    json params = { { "name", name } };
    if (arguments)
        params["arguments"] = *arguments;
    // request() takes its id from m_nextId, so this is the number the call will get: at 7, both
    // the progress token and the request id are 7. No other request may be started between this
    // line and request().
    const std::int64_t id = m_nextId;
    if (options.progress) {
        params["_meta"] = { { "progressToken", id } };
        m_progress.emplace(id, std::move(options.progress));
    }
    const std::weak_ptr<MCPClient> weak = weak_from_this();
    // The completion is built before the handler has an id, so the two share this slot. It still
    // holds 0 if the call completes inside request().
    const auto handler = std::make_shared<CancellationToken::HandlerID>(0);
    const CancellationToken cancellation = options.cancellation;
    request("tools/call", std::move(params), [weak, id, done, handler, cancellation](const MCPResponse &response) {
        cancellation.removeHandler(*handler);
        if (auto self = weak.lock())
            self->m_progress.erase(id);
        if (response.ok() && !response.result.is_object()) {
            done(MCPResponse::failure(badResponse("tools/call result is not an object")));
            return;
        }
        done(response);
    });
    // A call that failed inside request() is no longer pending. Its completion has already run, so
    // nothing would remove a handler registered now.
    if (m_pending.count(id))
        *handler = cancellation.onCancel([weak, id] {
            if (auto self = weak.lock())
                self->cancelRequest(id);
        });
}

void MCPClient::cancelRequest(std::int64_t id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Completion completion = std::move(it->second);
    // Taken out before the peer is told: if sending the notification closes the connection,
    // closeWith() does not answer this call as well, and a late answer from the peer finds no
    // entry and is ignored.
    m_pending.erase(it);
    m_progress.erase(id);
    notify("notifications/cancelled", json { { "requestId", id }, { "reason", "cancelled by the caller" } });
    completion(MCPResponse::failure(MCPError { MCPError::requestFailed, "the call was cancelled" }));
}

void MCPClient::handleProgress(const json &params)
{
    const auto token = params.find("progressToken");
    // Tokens are the integer request ids that callTool() sent, so another type cannot match.
    // Progress for a call that has ended finds no listener and is dropped.
    if (token == params.end() || !token->is_number_integer())
        return;
    const auto it = m_progress.find(token->get<std::int64_t>());
    if (it == m_progress.end())
        return;
    // The listener may end the call; it runs from a copy.
    const auto listener = it->second;
    listener(params);
}

void MCPClient::ping(Completion done)
{
    request("ping", json::object(), std::move(done));
}

void MCPClient::disconnect()
{
    if (m_closed)
        return;
    closeWith(MCPError::closed());
}

void MCPClient::closeWith(const MCPError &error)
{
    if (!m_closed) {
        // Set before disconnecting, so a finished callback from within disconnect() does not
        // disconnect again, and requests made by the completions below fail at once instead of
        // waiting.
        m_closed = true;
        if (m_transport)
            m_transport->disconnect();
    }
    // Completions may start new work; take them all out before running any.
    auto pending = std::move(m_pending);
    m_pending.clear();
    m_progress.clear();
    for (auto &[id, completion] : pending)
        completion(MCPResponse::failure(error));
}

void MCPClient::handleLine(const std::string &line)
{
    const auto parsed = MCPProtocol::parse(line);
    if (!parsed || !parsed->is_object()) {
        log("dropped a message that is not a JSON-RPC object");
        return;
    }
    const json &message = *parsed;
    // A method marks a request or notification from the server, and an id tells the two apart.
    // Progress with object params goes to the call's listener and not to the notification handler.
    if (message.contains("method")) {
        if (message.contains("id")) {
            handleServerRequest(message);
        } else if (message["method"] == "notifications/progress" && message.value("params", json()).is_object()) {
            handleProgress(message["params"]);
        } else if (m_notificationHandler && message["method"].is_string()) {
            m_notificationHandler(message["method"].get<std::string>(), message.value("params", json::object()));
        }
        return;
    }
    const auto id = message.find("id");
    // Requests go out with integer ids, so an answer with the string "5" does not match request 5
    // and is ignored.
    if (id == message.end() || !id->is_number_integer())
        return;
    const auto it = m_pending.find(id->get<std::int64_t>());
    if (it == m_pending.end())
        return;
    Completion completion = std::move(it->second);
    m_pending.erase(it);
    if (const auto error = message.find("error"); error != message.end()) {
        // Stands in for the parts the peer left out or mistyped: an error of {"code": -32601}
        // gives -32601 with "Unknown error", and an error that is a plain string gives -32603 with
        // the same text. The error is not marked local, as the peer answered.
        MCPError peerError { MCPError::internalError, "Unknown error" };
        if (error->is_object()) {
            if (const auto code = error->find("code"); code != error->end() && code->is_number_integer())
                peerError.code = code->get<int>();
            if (const auto text = error->find("message"); text != error->end() && text->is_string())
                peerError.message = text->get<std::string>();
        }
        completion(MCPResponse::failure(std::move(peerError)));
        return;
    }
    if (const auto result = message.find("result"); result != message.end()) {
        completion(MCPResponse { *result, std::nullopt });
        return;
    }
    completion(MCPResponse::failure(badResponse("neither result nor error")));
}

void MCPClient::handleServerRequest(const json &message)
{
    const json &id = message["id"];
    if (!MCPProtocol::isValidId(id) || !m_transport || m_closed)
        return;
    // Ping is the one server request that is served, with an empty result; other methods get an
    // error, so the server is not left waiting.
    const json answer = message["method"] == "ping"
        ? MCPProtocol::response(id, json::object())
        : MCPProtocol::errorResponse(id, { MCPError::methodNotFound, "Method not found" });
    if (auto error = m_transport->send(MCPProtocol::serialize(answer)))
        log("answer not sent: " + error->description);
}
