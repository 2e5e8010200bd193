/*
 * Serves JSON-RPC over one transport: it queues incoming lines, parses them, passes requests and
 * notifications to handlers and sends the answers. A line goes from handleLine() through
 * readLines(), handleParsed() and handleMessage() to handleRequest() or handleNotification().
 * Lines are taken in order of arrival; one being parsed on a worker or an open batch holds back
 * those behind it, while a single request may be answered later. Callbacks hold the server weakly,
 * so a std::shared_ptr must own it before start(). Once m_finished is set, nothing more is read or
 * sent.
 */
#include "platform/mcp/MCPServer.h"

#include "platform/BoundedJson.h"
#include "platform/FutureDelivery.h"
#include "platform/mcp/MCPProtocol.h"
#include "platform/mcp/MCPTool.h"
#include "platform/mcp/MCPToolResult.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

using nlohmann::json;

namespace {

// The protocol's logging levels, lowest first.
constexpr std::array<std::string_view, 8> logLevels { "debug", "info", "notice", "warning", "error", "critical",
    "alert", "emergency" };

// The position serves as severity: "warning" is 3. An unknown name gives -1, which callers must
// check before comparing.
int logLevelIndex(std::string_view level)
{
    const auto it = std::find(logLevels.begin(), logLevels.end(), level);
    return it == logLevels.end() ? -1 : int(it - logLevels.begin());
}

MCPError invalidParams(const std::string &why)
{
    return MCPError { MCPError::invalidParams, "Invalid params: " + why };
}

// Cursors are the decimal offset of the page's first tool.
std::optional<std::size_t> decodeCursor(const json &cursor, std::size_t count)
{
    if (!cursor.is_string())
        return std::nullopt;
    const auto &text = cursor.get_ref<const std::string &>();
    std::size_t offset = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), offset);
    // The whole text must be one number within range: "2x", "-1" and overflowing digits fail. Zero
    // is refused because the first page is asked for without a cursor. With 5 tools, "5" is
    // accepted and gives an empty page, while "6" is not.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || offset == 0 || offset > count)
        return std::nullopt;
    return offset;
}

} // namespace

MCPServer::MCPServer(Identity identity, std::optional<std::string> instructions, json capabilities)
    : m_identity(std::move(identity))
    , m_instructions(std::move(instructions))
    , m_capabilities(std::move(capabilities))
{
    // The initialize answer sends this value as it stands, so anything but an object becomes an
    // empty one.
    if (!m_capabilities.is_object())
        m_capabilities = json::object();
}

MCPServer::~MCPServer()
{
    // The weak references in the receiver have expired by now, so disconnecting brings no call
    // back into the server. Cancelling requests and running the finished handler is left to
    // stop().
    if (m_transport)
        m_transport->disconnect();
}

void MCPServer::setRequestHandler(const std::string &method, RequestHandler handler)
{
    m_requestHandlers[method] = std::move(handler);
}

void MCPServer::setNotificationHandler(const std::string &method, NotificationHandler handler)
{
    m_notificationHandlers[method] = std::move(handler);
}

void MCPServer::setInitializeHook(InitializeHook hook)
{
    m_initializeHook = std::move(hook);
}

bool MCPServer::registerTool(const json &definition, ToolHandler handler)
{
    auto tool = MCPTool::normalized(definition);
    if (!tool || !handler)
        return false;
    // Copied out first, because the definition is moved into the list below and the name is still
    // needed as the handler's key.
    const std::string name = (*tool)["name"].get<std::string>();
    const auto existing = std::find_if(
        m_tools.begin(), m_tools.end(), [&](const json &t) { return t["name"].get<std::string>() == name; });
    // Registering a name again replaces the tool in its place, so the order of the list, and with
    // it the meaning of cursors, stays the same.
    if (existing != m_tools.end())
        *existing = std::move(*tool);
    else
        m_tools.push_back(std::move(*tool));
    m_toolHandlers[name] = std::move(handler);
    return true;
}

void MCPServer::setToolProvider(ToolProvider provider)
{
    m_toolProvider = std::move(provider);
}

void MCPServer::setToolPageSize(std::size_t size)
{
    m_toolPageSize = size;
}

void MCPServer::setLogger(Logger logger)
{
    m_logger = std::move(logger);
}

void MCPServer::setFinishedHandler(FinishedHandler handler)
{
    m_finishedHandler = std::move(handler);
}

std::optional<MCPTransportError> MCPServer::start(std::shared_ptr<MCPTransport> transport)
{
    if (m_transport)
        return MCPTransportError { MCPTransportError::Kind::io, "server already started" };
    // Kept even when connect() fails and after stop(), so a server object takes one transport in
    // its life.
    m_transport = std::move(transport);
    // The server owns the transport and the transport keeps these callbacks; strong references
    // would form a cycle that frees neither.
    const std::weak_ptr<MCPServer> weak = weak_from_this();
    MCPTransport::Receiver receiver;
    receiver.message = [weak](std::string line) {
        if (auto self = weak.lock())
            self->handleLine(std::move(line));
    };
    receiver.oversized = [weak] {
        // In turn with the lines before it, which may still be parsing.
        if (auto self = weak.lock()) {
            // An empty entry stands for the oversized line. It adds nothing to m_unreadBytes, as
            // its text was never handed over.
            self->m_unread.emplace_back(std::nullopt);
            self->readLines();
            self->reportUnreadBytes();
        }
    };
    receiver.finished = [weak](std::optional<MCPTransportError> error) {
        if (auto self = weak.lock())
            self->finish(std::move(error));
    };
    // The receiver is in place before connect(), so input that arrives at once finds its
    // callbacks.
    m_transport->receive(std::move(receiver));
    return m_transport->connect();
}

void MCPServer::stop()
{
    if (m_transport)
        m_transport->disconnect();
    // Called directly as well, so the server ends even without a transport; if disconnecting
    // already reported the end, this second call returns at once.
    finish(std::nullopt);
}

void MCPServer::finish(std::optional<MCPTransportError> error)
{
    if (m_finished)
        return;
    // Set before anything is cancelled or called, so that code run from here can neither send nor
    // finish a second time.
    m_finished = true;
    m_unread.clear();
    m_unreadBytes = 0;
    // Queued turns of the batch compare their own pointer with this one and stop when they differ.
    m_batch.reset();
    // Moved to a local map, because cancelling can run callbacks that reach m_inFlight while this
    // loop is still going.
    auto inFlight = std::move(m_inFlight);
    m_inFlight.clear();
    for (auto &[id, cancellation] : inFlight)
        cancellation.cancel();
    if (m_finishedHandler)
        m_finishedHandler(std::move(error));
}

void MCPServer::send(const json &message)
{
    if (!m_transport || m_finished)
        return;
    if (auto error = m_transport->send(MCPProtocol::serialize(message)))
        log("send failed: " + error->description);
}

void MCPServer::log(const std::string &line) const
{
    if (m_logger)
        m_logger(line);
}

void MCPServer::handleLine(std::string line)
{
    // Counted before reading and reported after it. A line of 100 bytes parsed at once takes the
    // sum from 0 to 100 and back, so the transport hears nothing; one that has to wait leaves 100
    // to report.
    m_unreadBytes += line.size();
    m_unread.push_back(std::move(line));
    readLines();
    reportUnreadBytes();
}

void MCPServer::reportUnreadBytes()
{
    if (m_unreadBytes == m_reportedUnreadBytes || !m_transport)
        return;
    // Recorded before the call, so if the transport hands over another line from within it, the
    // nested report compares with the new figure.
    m_reportedUnreadBytes = m_unreadBytes;
    m_transport->setHeldBytes(m_unreadBytes);
}

// Takes queued lines until one goes to a worker, a batch stays open, the server finishes or the
// queue is empty. The worker's callback and finishBatch() call it again to go on from there.
void MCPServer::readLines()
{
    // A batch that ends while its line is still being taken leaves the next lines to this loop.
    if (m_readingLines)
        return;
    m_readingLines = true;
    const auto done = qScopeGuard([this] { m_readingLines = false; });
    while (!m_parsingOnWorker && !m_batch && !m_finished && !m_unread.empty()) {
        std::optional<std::string> line = std::move(m_unread.front());
        m_unread.pop_front();
        if (!line) {
            send(MCPProtocol::errorResponse(std::nullopt, { MCPError::parseError, "Parse error: message too long" }));
            continue;
        }
        // The dispatcher lives on this thread: the answer comes back here.
        QObject *const here = QAbstractEventDispatcher::instance();
        // Without a dispatcher there is nowhere to deliver a worker's result, so even a long line
        // is parsed on this thread.
        if (line->size() <= BoundedJson::mainThreadBytes || !here) {
            // Subtracted before handling: a handler may stop the server, which sets the sum to
            // zero, and subtracting after that would wrap around.
            m_unreadBytes -= line->size();
            handleParsed(MCPProtocol::parse(*line));
            continue;
        }
        // Its bytes count as unread until it is parsed.
        m_parsingOnWorker = true;
        // Read before the move below empties the line; the callback needs it to take the same
        // amount off the sum.
        const std::size_t size = line->size();
        const std::weak_ptr<MCPServer> weak = weak_from_this();
        FutureDelivery::whenFinished(BoundedJson::parseOnWorker(std::move(*line), MCPProtocol::maxNestingDepth), here,
            [weak, size](const std::shared_ptr<BoundedJson::Result> &result) {
                const auto self = weak.lock();
                if (!self)
                    return;
                self->m_parsingOnWorker = false;
                // finish() has already zeroed the sum, so subtracting `size` past this point would
                // wrap it.
                if (self->m_finished)
                    return;
                self->m_unreadBytes -= size;
                // This line is handled before readLines() takes the next, which keeps the order of
                // arrival.
                self->handleParsed(std::move(result->value));
                self->readLines();
                self->reportUnreadBytes();
            });
    }
}

void MCPServer::handleParsed(std::optional<json> parsed)
{
    // Text that is not JSON and text nested too deeply both end here. No id could be read, so the
    // answer carries none.
    if (!parsed) {
        send(MCPProtocol::errorResponse(std::nullopt, { MCPError::parseError, "Parse error" }));
        return;
    }
    const json &message = *parsed;
    // Version 2025-03-26 lets a peer send a batch; the others have no batches.
    if (message.is_array() && !message.empty() && m_protocolVersion == "2025-03-26") {
        // An array that fails the test above, an empty one included, goes on to handleMessage()
        // and gets a single "Invalid Request".
        handleBatch(std::move(*parsed));
        return;
    }
    const std::weak_ptr<MCPServer> weak = weak_from_this();
    (void)handleMessage(message, [weak](json answer) {
        if (auto self = weak.lock())
            self->send(answer);
    });
}

// A batch under way, shared by its queued turns and answer callbacks, which may outlast the call
// that made them.
struct MCPServer::Batch {
    json messages;
    // Index of the next member to run; the members before it have been moved out.
    std::size_t next = 0;
    // The array's text so far, without its brackets: it holds no DOM of the answers.
    std::string answers;
    // True while the last member taken is still unanswered; runBatch() does nothing until it is
    // cleared.
    bool waiting = false;
};

void MCPServer::handleBatch(json messages)
{
    // Refused as a whole, before m_batch is set, so no member runs and the lines behind it are not
    // held back.
    if (messages.size() > maxBatchMessages) {
        send(MCPProtocol::errorResponse(std::nullopt,
            { MCPError::invalidRequest,
                "Invalid Request: a batch may hold at most " + std::to_string(maxBatchMessages)
                    + " messages; this one holds " + std::to_string(messages.size()) }));
        return;
    }
    m_batch = std::make_shared<Batch>();
    m_batch->messages = std::move(messages);
    runBatch(m_batch);
}

// Runs the members one after another, so answers are collected in the members' order. With a
// dispatcher each call takes one member and queues the next call: three members that answer at
// once need four calls, the last one only to finish. Without a dispatcher the loop below runs on
// until a member has to wait.
void MCPServer::runBatch(const std::shared_ptr<Batch> &batch)
{
    // A queued turn can arrive after the server finished or the batch was dropped, and then must
    // not run any more members.
    if (m_finished || batch != m_batch || batch->waiting)
        return;
    QObject *const here = QAbstractEventDispatcher::instance();
    const std::weak_ptr<MCPServer> weak = weak_from_this();
    // The next member in a turn of its own, after whatever else waits on this thread.
    const auto goOn = [weak, batch, here] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (!here) {
            self->runBatch(batch);
            return;
        }
        QMetaObject::invokeMethod(
            here,
            [weak, batch] {
                if (const auto later = weak.lock())
                    later->runBatch(batch);
            },
            Qt::QueuedConnection);
    };
    static const MCPError tooLarge { MCPError::batchAnswerTooLarge,
        "Batch answer too large: the requests of a batch after its first "
            + std::to_string(maxBatchAnswerBytes / (1024 * 1024)) + " MiB of answers are not run" };
    while (batch->next < batch->messages.size()) {
        // Taken out, so that what has run is freed as the batch goes on.
        const json message = std::move(batch->messages[batch->next++]);
        // Settled once answered or cancelled; a notification never is.
        const auto settled = std::make_shared<bool>(false);
        // Only the first call counts. A member answered inside handleMessage() finds `waiting`
        // still false, so this just records it and the code below moves on; a later answer finds
        // it true and starts the next turn. Without that test an immediate answer would queue two
        // turns.
        const auto settle = [batch, settled, goOn] {
            if (std::exchange(*settled, true) || !batch->waiting)
                return;
            batch->waiting = false;
            goOn();
        };
        // Answers are joined as text: three of 10 bytes make 32 with their commas, and
        // finishBatch() adds the two brackets for 34.
        const Answer collect = [batch, settle](json answer) {
            if (!batch->answers.empty())
                batch->answers.push_back(',');
            batch->answers += MCPProtocol::serialize(answer);
            settle();
        };
        // The limit is checked before a member runs, so the answer that crosses it is kept whole.
        // After that requests get the refusal as their answer, while notifications still run.
        const auto pending
            = handleMessage(message, collect, batch->answers.size() >= maxBatchAnswerBytes ? &tooLarge : nullptr);
        // The handler may have stopped the server, which drops the batch.
        if (m_finished || batch != m_batch)
            return;
        if (pending && !*settled) {
            // Set before the callback is registered, because settle() ignores a cancellation that
            // finds it false.
            batch->waiting = true;
            pending->onCancel(settle);
            return;
        }
        if (here) {
            goOn();
            return;
        }
    }
    finishBatch(batch);
}

void MCPServer::finishBatch(const std::shared_ptr<Batch> &batch)
{
    // Reset first, since readLines() takes no line while a batch is open.
    m_batch.reset();
    // A batch of notifications alone is answered by nothing.
    if (!batch->answers.empty()) {
        std::string text;
        text.reserve(batch->answers.size() + 2);
        text.push_back('[');
        text += batch->answers;
        // Frees the joined text before sending, so the transport's work does not add to two full
        // copies.
        batch->answers = std::string();
        text.push_back(']');
        if (m_transport && !m_finished) {
            if (auto error = m_transport->send(text))
                log("send failed: " + error->description);
        }
    }
    readLines();
    reportUnreadBytes();
}

// Checks the message's shape, then passes it on. The token returned belongs to a request that
// reached a handler and may still be open; no value means that nothing is left to wait for.
std::optional<CancellationToken> MCPServer::handleMessage(
    const json &message, const Answer &answer, const MCPError *refusal)
{
    // The id is echoed only when it is a string or an integer: a message with id 7 but no
    // "jsonrpc" is answered with id 7, one with id 1.5 without an id.
    const auto invalid = [&](const json *id) {
        std::optional<json> answerId;
        if (id && MCPProtocol::isValidId(*id))
            answerId = *id;
        answer(MCPProtocol::errorResponse(answerId, { MCPError::invalidRequest, "Invalid Request" }));
    };
    if (!message.is_object()) {
        invalid(nullptr);
        return std::nullopt;
    }
    const auto id = message.find("id");
    const json *idValue = id == message.end() ? nullptr : &*id;
    const auto method = message.find("method");
    const auto version = message.find("jsonrpc");
    const bool isJsonRpc = version != message.end() && *version == "2.0";

    if (method == message.end()) {
        // A response to us: this server sends no requests, so it needs no answer.
        const bool isResponse = isJsonRpc && idValue && (message.contains("result") || message.contains("error"));
        if (!isResponse)
            invalid(idValue);
        return std::nullopt;
    }
    // An id of null is present but not valid, so such a message is refused rather than taken for a
    // notification.
    if (!isJsonRpc || !method->is_string() || (idValue && !MCPProtocol::isValidId(*idValue))) {
        invalid(idValue);
        return std::nullopt;
    }
    static const json noParams = json::object();
    const auto params = message.find("params");
    // Missing and null params both become an empty object; other types are kept, so that requests
    // can be refused for them below.
    const json &paramsValue = params == message.end() || params->is_null() ? noParams : *params;
    const std::string &methodName = method->get_ref<const std::string &>();
    if (!idValue) {
        // A notification is never answered, so one with unusable params is dropped silently.
        if (paramsValue.is_object())
            handleNotification(methodName, paramsValue);
        return std::nullopt;
    }
    // Checked last, so malformed messages get their own error and notifications are not affected.
    if (refusal) {
        answer(MCPProtocol::errorResponse(*idValue, *refusal));
        return std::nullopt;
    }
    return handleRequest(*idValue, methodName, paramsValue, answer);
}

std::optional<CancellationToken> MCPServer::handleRequest(
    const json &id, const std::string &method, const json &params, const Answer &answer)
{
    // A copy, so a handler that registers another one for its own method does not destroy itself
    // while running.
    RequestHandler handler;
    // A registered handler goes before a built-in one except for "initialize", which has to set
    // the protocol version and open the way for notifications.
    if (method != "initialize") {
        if (const auto it = m_requestHandlers.find(method); it != m_requestHandlers.end())
            handler = it->second;
    }
    const auto builtIn = [this](void (MCPServer::*member)(const json &, const MCPReply &)) -> RequestHandler {
        return [this, member](const json &p, const MCPReply &r) { (this->*member)(p, r); };
    };
    if (!handler) {
        if (method == "initialize")
            handler = builtIn(&MCPServer::initialize);
        else if (method == "ping")
            handler = [](const json &, const MCPReply &reply) { reply.result(json::object()); };
        else if (method == "tools/list" && hasTools())
            handler = builtIn(&MCPServer::listTools);
        else if (method == "tools/call" && hasTools())
            handler = builtIn(&MCPServer::callTool);
        else if (method == "logging/setLevel" && m_capabilities.contains("logging"))
            handler = builtIn(&MCPServer::setLogLevel);
    }
    if (!handler) {
        answer(MCPProtocol::errorResponse(id, { MCPError::methodNotFound, "Method not found: " + method }));
        return std::nullopt;
    }
    if (!params.is_object()) {
        answer(MCPProtocol::errorResponse(id, invalidParams("params must be an object")));
        return std::nullopt;
    }

    // The serialized id keeps types apart: the number 1 gives 1, while the string "1" keeps its
    // quotes. Cancelling looks requests up by the same text.
    const std::string key = MCPProtocol::serialize(id);
    const std::weak_ptr<MCPServer> weak = weak_from_this();
    // A progress token is a string or a whole number; any other "_meta" asks for no progress.
    json progressToken;
    if (const auto meta = params.find("_meta"); meta != params.end() && meta->is_object()) {
        if (const auto token = meta->find("progressToken");
            token != meta->end() && (token->is_string() || token->is_number_integer()))
            progressToken = *token;
    }
    const MCPReply reply(
        id,
        [weak, key, answer](json message) {
            if (auto self = weak.lock()) {
                // Erased before the answer is passed on, so a late cancellation finds no entry.
                self->m_inFlight.erase(key);
                answer(std::move(message));
            }
        },
        std::move(progressToken),
        [weak](json notification) {
            if (auto self = weak.lock(); self && self->m_initializeAnswered)
                self->send(notification);
        });
    // Entered before the handler runs: a handler that answers at once erases the entry, and adding
    // it afterwards would leave a finished request listed.
    m_inFlight.insert_or_assign(key, reply.cancellation());
    try {
        handler(params, reply);
    } catch (const std::exception &e) {
        log("request \"" + method + "\" failed: " + e.what());
        // Has no effect if the handler answered before it threw, since a reply sends one answer.
        reply.error({ MCPError::internalError, "Internal error" });
    } catch (...) {
        log("request \"" + method + "\" failed");
        reply.error({ MCPError::internalError, "Internal error" });
    }
    // If the handler kept no copy of an unanswered reply, the last one goes as this returns, so
    // "Internal error" is passed on before the caller looks at the token.
    return reply.cancellation();
}

void MCPServer::handleNotification(const std::string &method, const json &params)
{
    if (method == "notifications/cancelled") {
        const auto requestId = params.find("requestId");
        if (requestId == params.end())
            return;
        const auto it = m_inFlight.find(MCPProtocol::serialize(*requestId));
        if (it == m_inFlight.end())
            return;
        // Copied and erased before cancelling, because the callbacks run by cancel() may change
        // the map and invalidate the iterator.
        const CancellationToken cancellation = it->second;
        m_inFlight.erase(it);
        cancellation.cancel();
        return;
    }
    const auto it = m_notificationHandlers.find(method);
    if (it == m_notificationHandlers.end())
        return;
    try {
        it->second(params);
    } catch (const std::exception &e) {
        // Nothing can be answered to a notification, so a failure is only logged and reading goes
        // on.
        log("notification \"" + method + "\" failed: " + e.what());
    } catch (...) {
        log("notification \"" + method + "\" failed");
    }
}

void MCPServer::initialize(const json &params, const MCPReply &reply)
{
    const auto version = params.find("protocolVersion");
    if (version == params.end() || !version->is_string()) {
        reply.error(invalidParams("\"protocolVersion\" must be a string"));
        return;
    }
    const json clientInfo = params.value("clientInfo", json::object());
    const json capabilities = params.value("capabilities", json::object());
    if (!clientInfo.is_object() || !capabilities.is_object()) {
        reply.error(invalidParams("\"clientInfo\" and \"capabilities\" must be objects"));
        return;
    }
    // Stored only after the checks, so a refused initialize leaves the earlier client and version
    // as they were.
    m_clientInfo = clientInfo;
    // An unsupported version is no error: a request for "2024-01-01" is answered with
    // "2025-11-25", and the client decides whether to go on.
    m_protocolVersion = MCPProtocol::negotiateVersion(version->get<std::string>());
    if (m_initializeHook)
        m_initializeHook(clientInfo, capabilities);

    json serverInfo = { { "name", m_identity.name }, { "version", m_identity.version } };
    if (m_identity.title)
        serverInfo["title"] = *m_identity.title;
    json result = { { "protocolVersion", m_protocolVersion }, { "capabilities", m_capabilities },
        { "serverInfo", serverInfo } };
    if (m_instructions)
        result["instructions"] = *m_instructions;
    reply.result(std::move(result));
    // Set after the answer is handed over; until then notify() and progress messages send nothing,
    // so they cannot come before it.
    m_initializeAnswered = true;
}

bool MCPServer::hasTools() const
{
    return m_toolProvider.has_value() || !m_tools.empty();
}

void MCPServer::listTools(const json &params, const MCPReply &reply)
{
    const json cursor = params.value("cursor", json());
    const std::size_t pageSize = m_toolPageSize;
    // Captures copies, as a tool provider may call this after `params` is gone. The reply is held
    // too, which keeps the request open until then.
    auto answer = [cursor, pageSize, reply](std::vector<json> tools) {
        std::size_t offset = 0;
        if (!cursor.is_null()) {
            const auto decoded = decodeCursor(cursor, tools.size());
            if (!decoded) {
                reply.error(invalidParams("invalid cursor"));
                return;
            }
            offset = *decoded;
        }
        // A page size of 0 lists everything at once. With 5 tools and a size of 2 the pages start
        // at 0, 2 and 4 with the next cursors "2" and "4"; the last ends at 5 and has none.
        const std::size_t end = pageSize == 0 ? tools.size() : std::min(tools.size(), offset + pageSize);
        json page = json::array();
        for (std::size_t i = offset; i < end; ++i)
            page.push_back(std::move(tools[i]));
        json result = { { "tools", std::move(page) } };
        if (end < tools.size())
            result["nextCursor"] = std::to_string(end);
        reply.result(std::move(result));
    };
    // A provider replaces the registered tools altogether. Otherwise a copy of m_tools is passed,
    // since building a page moves entries out of the list.
    if (m_toolProvider)
        m_toolProvider->list(reply.cancellation(), std::move(answer));
    else
        answer(m_tools);
}

void MCPServer::callTool(const json &params, const MCPReply &reply)
{
    const auto name = params.find("name");
    if (name == params.end() || !name->is_string() || name->get_ref<const std::string &>().empty()) {
        reply.error(invalidParams("\"name\" must be a tool name"));
        return;
    }
    static const json noArguments = json::object();
    // Stays null when arguments are missing or null. A provider is given that difference, while a
    // registered handler gets an empty object.
    const json *arguments = nullptr;
    if (const auto it = params.find("arguments"); it != params.end() && !it->is_null()) {
        if (!it->is_object()) {
            reply.error(invalidParams("\"arguments\" must be an object"));
            return;
        }
        arguments = &*it;
    }
    const std::string &toolName = name->get_ref<const std::string &>();
    if (m_toolProvider) {
        m_toolProvider->call(toolName, arguments, reply);
        return;
    }
    const auto handler = m_toolHandlers.find(toolName);
    if (handler == m_toolHandlers.end()) {
        reply.error(invalidParams("unknown tool \"" + toolName + "\""));
        return;
    }
    handler->second(arguments ? *arguments : noArguments, reply);
}

void MCPServer::setLogLevel(const json &params, const MCPReply &reply)
{
    const auto level = params.find("level");
    const int index = level != params.end() && level->is_string() ? logLevelIndex(level->get<std::string>()) : -1;
    if (index < 0) {
        reply.error(invalidParams("unknown logging level"));
        return;
    }
    // With "warning" the threshold is 3, so "info" at 1 is held back and "error" at 4 is sent. An
    // unknown level leaves the old threshold in place.
    m_logThreshold = index;
    reply.result(json::object());
}

void MCPServer::notify(const std::string &method, std::optional<json> params)
{
    // Dropped rather than queued: what happens before the first initialize answer is not sent
    // later.
    if (!m_initializeAnswered)
        return;
    send(MCPProtocol::notification(method, std::move(params)));
}

void MCPServer::notifyToolsListChanged()
{
    notify("notifications/tools/list_changed");
}

void MCPServer::sendLogMessage(const std::string &level, const json &data, std::optional<std::string> logger)
{
    const int index = logLevelIndex(level);
    // Unknown levels, those under the client's threshold and servers without the "logging"
    // capability send nothing.
    if (index < 0 || index < m_logThreshold || !m_capabilities.contains("logging"))
        return;
    json params = { { "level", level }, { "data", data } };
    if (logger)
        params["logger"] = *logger;
    notify("notifications/message", std::move(params));
}
