/*
 * Drives an MCPServer with raw lines, mostly over a socket pair, and compares the JSON it writes
 * back with what JSON-RPC and MCP ask for. The fixture registers small handlers that answer,
 * throw, drop their reply or hold it, so that each kind of ending can be brought about. To prove
 * that something is not answered, tests send a ping after it and look at what arrives before the
 * ping's answer, which works because messages are taken in order. The later tests cover bounds on
 * batches, line length, nesting and waiting bytes, and check that the session outlives a refusal.
 */
#include "platform/ManualScheduler.h"
#include "platform/mcp/MCPFdTransport.h"
#include "platform/mcp/MCPMemoryTransport.h"
#include "platform/mcp/MCPProtocol.h"
#include "platform/mcp/MCPServer.h"
#include "platform/mcp/MCPToolResult.h"
#include "tests/mcp/McpTestSupport.h"
#include "tests/support/ManyObjects.h"
#include "tests/support/SpinUntil.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace McpTestSupport;

namespace {

// The extra unknownMember is there for the tools/list test, which checks that it does not reach
// the client.
json tool(const std::string &name)
{
    return { { "name", name }, { "inputSchema", { { "type", "object" } } }, { "unknownMember", 1 } };
}

class MCPServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_shared<MCPServer>(MCPServer::Identity { "Test", "1.2", {} }, std::string("Use it well."),
            json { { "logging", json::object() }, { "tools", { { "listChanged", true } } } });
        server->setLogger([this](const std::string &line) { logged.push_back(line); });
        // Records that the session ended and with what error. Tests that send bad input check that
        // finished stays false.
        server->setFinishedHandler([this](std::optional<MCPTransportError> error) {
            finished = true;
            finishError = error;
        });
        server->setInitializeHook([this](const json &clientInfo, const json &) { hookClientInfo = clientInfo; });
        // A missing argument is reported as a tool result marked as an error, not as a JSON-RPC
        // error: the call itself was well formed.
        server->registerTool(tool("echo"), [](const json &arguments, const MCPReply &reply) {
            if (!arguments.contains("text")) {
                reply.toolResult(MCPToolResult::error("Missing argument 'text'."));
                return;
            }
            reply.toolResult(MCPToolResult::text(arguments["text"].get<std::string>()));
        });
        server->setRequestHandler(
            "throws", [](const json &, const MCPReply &) { throw std::runtime_error("secret detail"); });
        // Returns without answering and keeps no copy of the reply. The server has to notice this
        // and send an error itself, or the client would wait for good.
        server->setRequestHandler("drops", [](const json &, const MCPReply &) {});
        // Keeps the reply, which leaves the request open until the test answers it through held.
        server->setRequestHandler("holds", [this](const json &, const MCPReply &reply) { held = reply; });
        ASSERT_FALSE(server->start(
            std::make_shared<MCPFdTransport>(sockets.fds[0], sockets.fds[0], MCPFdTransport::Ownership::owned)));
        // The transport owns the descriptor now, so the pair must not close it as well.
        sockets.release(0);
    }

    // Everything the server wrote in answer to `line`, up to a ping that follows it.
    std::vector<json> answersTo(const std::string &line)
    {
        peer.writeLine(line);
        // The ping marks the end: when its answer arrives, whatever the server had to say to the
        // line has been read. An empty result therefore needs no waiting time.
        peer.writeMessage({ { "jsonrpc", "2.0" }, { "id", "sentinel" }, { "method", "ping" } });
        std::vector<json> answers;
        // The limit of five keeps the loop finite if the sentinel never shows up. The is_object()
        // check comes before value() because the answer to a batch is an array, and value() throws
        // on an array.
        for (int i = 0; i < 5; ++i) {
            json message = peer.readMessage();
            if (message.is_null() || (message.is_object() && message.value("id", json()) == "sentinel"))
                break;
            answers.push_back(std::move(message));
        }
        return answers;
    }

    // Performs the handshake and returns its answer. The protocol version passed here decides how
    // the session treats batches later; the default is one without them.
    json initialize(const std::string &version = "2025-06-18")
    {
        peer.writeMessage({ { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "initialize" },
            { "params",
                { { "protocolVersion", version }, { "capabilities", json::object() },
                    { "clientInfo", { { "name", "tester" }, { "version", "0.1" } } } } } });
        return peer.readMessage();
    }

    SocketPair sockets;
    // Has to stay below sockets: members are initialised in order of declaration, and this one
    // reads a descriptor from the pair.
    LinePeer peer { sockets.fds[1] };
    std::shared_ptr<MCPServer> server;
    std::vector<std::string> logged;
    std::optional<MCPReply> held;
    json hookClientInfo;
    bool finished = false;
    std::optional<MCPTransportError> finishError;
};

struct ErrorCase {
    const char *name;
    std::string line;
    std::optional<int> code; // none: no answer at all
    json id; // null: the answer has no "id" member
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class MCPServerErrorTest : public MCPServerTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(MCPServerErrorTest, AnswersAsJsonRpcRequires)
{
    const ErrorCase &c = GetParam();
    const auto answers = answersTo(c.line);
    if (!c.code) {
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty vector.
        EXPECT_TRUE(answers.empty()) << answers.front().dump();
        return;
    }
    ASSERT_EQ(answers.size(), 1u);
    const json &answer = answers.front();
    EXPECT_EQ(answer["jsonrpc"], "2.0");
    EXPECT_EQ(answer["error"]["code"], *c.code) << answer.dump();
    EXPECT_TRUE(answer["error"]["message"].is_string());
    EXPECT_FALSE(answer.contains("result"));
    // When no usable id could be read, the answer must leave the member out altogether; a null id
    // would fail here.
    if (c.id.is_null())
        EXPECT_FALSE(answer.contains("id")) << answer.dump();
    else
        EXPECT_EQ(answer["id"], c.id);
}

// The codes are JSON-RPC's: -32700 for text that cannot be parsed, -32600 for an invalid request,
// -32601 for an unknown method, -32602 for bad parameters, -32603 for an internal failure. A
// number or string id is echoed even when the rest of the message is wrong, while an object or
// null id is not. Messages without an id, and responses, get no answer even if they are faulty.
// The batch is refused here because no handshake has chosen a version that allows it.
INSTANTIATE_TEST_SUITE_P(Lines, MCPServerErrorTest,
    ::testing::Values(ErrorCase { "Unparseable", "{not json", -32700, nullptr },
        ErrorCase { "InvalidUtf8", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xff\"}", -32700, nullptr },
        ErrorCase { "Batch", R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", -32600, nullptr },
        ErrorCase { "Scalar", "42", -32600, nullptr },
        ErrorCase { "NoMethod", R"({"jsonrpc":"2.0","id":3})", -32600, 3 },
        ErrorCase { "NoVersion", R"({"id":4,"method":"ping"})", -32600, 4 },
        ErrorCase { "MethodNotText", R"({"jsonrpc":"2.0","id":5,"method":7})", -32600, 5 },
        ErrorCase { "IdObject", R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", -32600, nullptr },
        ErrorCase { "IdNull", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", -32600, nullptr },
        ErrorCase { "UnknownMethod", R"({"jsonrpc":"2.0","id":6,"method":"no/such"})", -32601, 6 },
        ErrorCase { "UnknownMethodStringId", R"({"jsonrpc":"2.0","id":"x","method":"no/such"})", -32601, "x" },
        ErrorCase { "ParamsNotObject", R"({"jsonrpc":"2.0","id":7,"method":"ping","params":[1]})", -32602, 7 },
        ErrorCase { "ToolCallWithoutName", R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{}})", -32602, 8 },
        ErrorCase {
            "UnknownTool", R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"nope"}})", -32602, 9 },
        ErrorCase { "ArgumentsNotObject",
            R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"echo","arguments":[1]}})", -32602, 10 },
        ErrorCase {
            "BadCursor", R"({"jsonrpc":"2.0","id":11,"method":"tools/list","params":{"cursor":"zz"}})", -32602, 11 },
        ErrorCase { "BadLogLevel", R"({"jsonrpc":"2.0","id":12,"method":"logging/setLevel","params":{"level":"loud"}})",
            -32602, 12 },
        ErrorCase {
            "InitializeWithoutVersion", R"({"jsonrpc":"2.0","id":13,"method":"initialize","params":{}})", -32602, 13 },
        ErrorCase { "HandlerThrows", R"({"jsonrpc":"2.0","id":14,"method":"throws"})", -32603, 14 },
        ErrorCase { "HandlerDropsReply", R"({"jsonrpc":"2.0","id":15,"method":"drops"})", -32603, 15 },
        ErrorCase { "UnknownNotification", R"({"jsonrpc":"2.0","method":"no/such"})", std::nullopt, nullptr },
        ErrorCase {
            "NotificationWithBadParams", R"({"jsonrpc":"2.0","method":"ping","params":3})", std::nullopt, nullptr },
        ErrorCase { "ResponseFromPeer", R"({"jsonrpc":"2.0","id":16,"result":{}})", std::nullopt, nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MCPServerTest, UnexpectedFailureDetailsGoOnlyToTheLog)
{
    const auto answers = answersTo(R"({"jsonrpc":"2.0","id":1,"method":"throws"})");
    ASSERT_EQ(answers.size(), 1u);
    // The client gets a fixed text; the exception's own words are found in the log line and not in
    // the answer.
    EXPECT_EQ(answers.front()["error"]["message"], "Internal error");
    EXPECT_EQ(answers.front().dump().find("secret"), std::string::npos);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged.front().find("secret detail"), std::string::npos);
}

TEST_F(MCPServerTest, NegotiatesProtocolVersion)
{
    const std::pair<std::string, std::string> cases[] = {
        { "2024-11-05", "2024-11-05" },
        { "2025-03-26", "2025-03-26" },
        { "2025-06-18", "2025-06-18" },
        { "2025-11-25", "2025-11-25" },
        { "2023-01-01", "2025-11-25" },
        { "", "2025-11-25" },
    };
    // The handshake is repeated within one session and negotiates anew each time. A version the
    // server does not know, an empty one included, is answered with 2025-11-25.
    for (const auto &[requested, answered] : cases) {
        const json answer = initialize(requested);
        EXPECT_EQ(answer["result"]["protocolVersion"], answered) << requested;
    }
}

TEST_F(MCPServerTest, BatchesAreAnsweredOnlyUnderTheVersionThatHasThem)
{
    // Four members that give three answers: a ping, a notification that adds nothing, an unknown
    // method, and a bare 7 that is no message at all and is answered with an error.
    const std::string batch = R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"no/such"},)"
                              R"({"jsonrpc":"2.0","id":2,"method":"no/such"},7])";
    // The version that has batches comes last on purpose: the session stays on it, and the two
    // checks after the loop depend on that.
    for (const char *version : { "2024-11-05", "2025-06-18", "2025-03-26" }) {
        SCOPED_TRACE(version);
        initialize(version);
        const auto answers = answersTo(batch);
        ASSERT_EQ(answers.size(), 1u);
        if (std::string(version) != "2025-03-26") {
            EXPECT_EQ(answers.front()["error"]["code"], -32600);
            continue;
        }
        const json &array = answers.front();
        ASSERT_TRUE(array.is_array()) << array.dump();
        ASSERT_EQ(array.size(), 3u);
        EXPECT_EQ(array[0]["id"], 1);
        EXPECT_EQ(array[0]["result"], json::object());
        EXPECT_EQ(array[1]["id"], 2);
        EXPECT_EQ(array[1]["error"]["code"], -32601);
        EXPECT_EQ(array[2]["error"]["code"], -32600);
    }
    // A batch of notifications alone gets no answer, not even an empty array. An empty batch gets
    // a single error object.
    EXPECT_TRUE(answersTo(R"([{"jsonrpc":"2.0","method":"no/such"}])").empty());
    EXPECT_EQ(answersTo("[]").front()["error"]["code"], -32600);
}

// A batch of requests of `method`, with the ids `first` onwards.
std::string batchOf(const std::string &method, std::size_t count, int first = 100)
{
    std::string batch(1, '[');
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            batch += ',';
        batch += json { { "jsonrpc", "2.0" }, { "id", first + int(i) }, { "method", method } }.dump();
    }
    return batch + ']';
}

// One line of 20,000 batched calls used to have every answer built before any was sent.
// Past its bound a batch is refused whole, and none of it runs; at the bound it runs whole.
TEST_F(MCPServerTest, ABatchOfMoreMessagesThanItsBoundIsRefusedBeforeAnyRuns)
{
    // Under other versions the batch would be refused for being a batch, and its size would not be
    // tested.
    initialize("2025-03-26");
    std::size_t runs = 0;
    server->setRequestHandler("count", [&](const json &, const MCPReply &reply) {
        ++runs;
        reply.result(json::object());
    });
    // One message past the bound, and far past it. The refusal has to name both the bound and the
    // number that was sent.
    for (const std::size_t count : { MCPServer::maxBatchMessages + 1, std::size_t(20'000) }) {
        const auto refused = answersTo(batchOf("count", count));
        ASSERT_EQ(refused.size(), 1u) << count;
        EXPECT_EQ(refused[0]["error"]["code"], -32600) << refused[0].dump();
        EXPECT_FALSE(refused[0].contains("id"));
        const std::string message = refused[0]["error"]["message"];
        EXPECT_NE(
            message.find("at most " + std::to_string(MCPServer::maxBatchMessages) + " messages"), std::string::npos)
            << message;
        EXPECT_NE(message.find(std::to_string(count)), std::string::npos) << message;
    }
    // The handler was not entered for any member of the refused batches, not even for those that
    // would have fitted.
    EXPECT_EQ(runs, 0u);

    const auto whole = answersTo(batchOf("count", MCPServer::maxBatchMessages));
    ASSERT_EQ(whole.size(), 1u);
    ASSERT_TRUE(whole[0].is_array()) << whole[0].dump().substr(0, 200);
    ASSERT_EQ(whole[0].size(), MCPServer::maxBatchMessages);
    // At the bound each member is answered in its own place: element i carries the id 100 + i.
    for (std::size_t i = 0; i < whole[0].size(); ++i)
        EXPECT_EQ(whole[0][i], (json { { "jsonrpc", "2.0" }, { "id", 100 + int(i) }, { "result", json::object() } }));
    EXPECT_EQ(runs, MCPServer::maxBatchMessages);
    EXPECT_FALSE(finished);
}

// Once a batch's answers come to their bound, the requests left are answered with an error
// naming it and are not run: the array stays within one answer of the bound.
TEST_F(MCPServerTest, TheRequestsOfABatchPastItsAnswerBoundAreRefusedUnrun)
{
    initialize("2025-03-26");
    const std::string megabyte(1024 * 1024, 'x');
    std::size_t runs = 0;
    server->setRequestHandler("large", [&](const json &, const MCPReply &reply) {
        ++runs;
        reply.result({ { "text", megabyte } });
    });
    // Three times as many requests as there are whole megabytes in the bound, so about two thirds
    // have to be refused.
    const std::size_t count = 3 * MCPServer::maxBatchAnswerBytes / megabyte.size();
    std::string batch = batchOf("large", count);
    // Notifications still run past the bound: they add nothing to the answer.
    batch.insert(batch.size() - 1, R"(,{"jsonrpc":"2.0","method":"notifications/cancelled","params":{}},7)");
    const auto answers = answersTo(batch);
    ASSERT_EQ(answers.size(), 1u);
    const json &array = answers[0];
    ASSERT_TRUE(array.is_array());
    // The notification adds no element and the stray 7 adds one error, hence count + 1.
    ASSERT_EQ(array.size(), count + 1);
    // Each answer is a little over a megabyte.
    const std::size_t answered = MCPServer::maxBatchAnswerBytes / megabyte.size();
    // The total is checked before a request runs. With a bound of N MiB, N - 1 answers stay just
    // below it, so request N still runs; its answer takes the total past the bound, and request N
    // + 1 is the first one refused.
    EXPECT_EQ(runs, answered);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(array[i]["id"], 100 + int(i));
        if (i < answered) {
            EXPECT_EQ(array[i]["result"]["text"], megabyte);
            continue;
        }
        EXPECT_EQ(array[i]["error"]["code"], MCPError::batchAnswerTooLarge);
        EXPECT_NE(array[i]["error"]["message"].get<std::string>().find(
                      std::to_string(MCPServer::maxBatchAnswerBytes / (1024 * 1024)) + " MiB"),
            std::string::npos)
            << array[i].dump();
    }
    // The 7 is still reported as an invalid request, not as one refused for size.
    EXPECT_EQ(array[count]["error"]["code"], -32600);
    // Leaves room for the answer that crosses the bound and for the short errors that follow it.
    EXPECT_LT(array.dump().size(), MCPServer::maxBatchAnswerBytes + 2 * megabyte.size());
    EXPECT_FALSE(finished);
}

// A batch's members run in turn and its array keeps their order; the lines after it wait for
// the array, so that messages are still taken in order.
TEST_F(MCPServerTest, ABatchAnswersInItsOrderAndTheLinesAfterItWaitForIt)
{
    initialize("2025-03-26");
    peer.writeLine(R"([{"jsonrpc":"2.0","id":1,"method":"holds"},{"jsonrpc":"2.0","id":2,"method":"ping"}])");
    peer.writeMessage({ { "jsonrpc", "2.0" }, { "id", 3 }, { "method", "ping" } });
    // Waits until the first member is being held, so that the silence checked next is due to the
    // open request and not to a line still on its way.
    ASSERT_TRUE(spinUntil([&] { return held.has_value(); }));
    EXPECT_EQ(peer.readLine(300), "") << "answered before the held request";
    held->result({ { "held", true } });
    const json array = peer.readMessage();
    ASSERT_TRUE(array.is_array()) << array.dump();
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[0]["result"], (json { { "held", true } }));
    EXPECT_EQ(array[1]["id"], 2);
    // The separate ping comes out after the array, though it was sent while the first member was
    // still open.
    EXPECT_EQ(peer.readMessage()["id"], 3);
}

TEST_F(MCPServerTest, InitializeAnswersIdentityAndRunsHookFirst)
{
    const json answer = initialize();
    EXPECT_EQ(answer["id"], 1);
    EXPECT_EQ(answer["result"]["serverInfo"], (json { { "name", "Test" }, { "version", "1.2" } }));
    EXPECT_EQ(answer["result"]["instructions"], "Use it well.");
    EXPECT_EQ(answer["result"]["capabilities"],
        (json { { "logging", json::object() }, { "tools", { { "listChanged", true } } } }));
    // initialize() returns once the answer has been read. That the client's details are stored by
    // then, with no further waiting, shows that the hook ran before the answer went out.
    EXPECT_EQ(hookClientInfo["name"], "tester");
}

TEST_F(MCPServerTest, ToolCallsAnswerResultsAndToolFailuresAreErrorResults)
{
    auto answers = answersTo(
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"echo","arguments":{"text":"hi"}}})");
    ASSERT_EQ(answers.size(), 1u);
    // The whole result is compared, so a successful call must not carry an isError member.
    EXPECT_EQ(answers[0]["result"], (json { { "content", { { { "type", "text" }, { "text", "hi" } } } } }));

    answers = answersTo(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"echo"}})");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"]["isError"], true);
    EXPECT_EQ(answers[0]["result"]["content"][0]["text"], "Missing argument 'text'.");
}

TEST_F(MCPServerTest, ToolListPagesFollowCursors)
{
    for (const char *name : { "b", "c", "d", "e" })
        server->registerTool(tool(name), [](const json &, const MCPReply &) {});
    // Five tools with the fixture's echo, two to a page: echo and b, then c and d, then e without
    // a nextCursor. The loop allows one page more than needed, so cursors that never end make the
    // name check fail instead of hanging the test.
    server->setToolPageSize(2);
    std::vector<std::string> names;
    json cursor;
    for (int page = 0; page < 4; ++page) {
        json params = json::object();
        // The first request carries no cursor; later ones send back the one just received,
        // unchanged.
        if (!cursor.is_null())
            params["cursor"] = cursor;
        const auto answers = answersTo(
            json { { "jsonrpc", "2.0" }, { "id", page }, { "method", "tools/list" }, { "params", params } }.dump());
        ASSERT_EQ(answers.size(), 1u);
        const json &result = answers[0]["result"];
        for (const json &t : result["tools"]) {
            names.push_back(t["name"]);
            EXPECT_FALSE(t.contains("unknownMember"));
        }
        if (!result.contains("nextCursor"))
            break;
        cursor = result["nextCursor"];
    }
    EXPECT_EQ(names, (std::vector<std::string> { "echo", "b", "c", "d", "e" }));
}

TEST_F(MCPServerTest, NotificationsWaitForInitialize)
{
    // Sent too early and dropped, not queued. Had it gone out first, the message read below would
    // be the handshake's answer; had it been kept for later, a second notification would show up
    // in the last check.
    server->notifyToolsListChanged();
    initialize();
    server->notifyToolsListChanged();
    const json notification = peer.readMessage();
    EXPECT_EQ(notification, (json { { "jsonrpc", "2.0" }, { "method", "notifications/tools/list_changed" } }));
    EXPECT_TRUE(answersTo(R"({"jsonrpc":"2.0","method":"notifications/initialized"})").empty());
}

TEST_F(MCPServerTest, LogMessagesFollowTheClientsLevel)
{
    initialize();
    ASSERT_EQ(
        answersTo(R"({"jsonrpc":"2.0","id":2,"method":"logging/setLevel","params":{"level":"warning"}})").size(), 1u);
    // Below "warning", so it is not sent. The next message the peer reads therefore has to be the
    // error.
    server->sendLogMessage("info", "quiet");
    server->sendLogMessage("error", "loud", "bridge");
    const json message = peer.readMessage();
    EXPECT_EQ(message["method"], "notifications/message");
    EXPECT_EQ(message["params"], (json { { "level", "error" }, { "data", "loud" }, { "logger", "bridge" } }));
}

TEST_F(MCPServerTest, CancelledRequestIsNeverAnswered)
{
    peer.writeLine(R"({"jsonrpc":"2.0","id":5,"method":"holds"})");
    ASSERT_TRUE(spinUntil([this] { return held.has_value(); }));
    const auto answers = answersTo(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":5}})");
    // The cancelled notification gets no answer, and neither does the request it names.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(held->cancellation().isCancelled());
    // The handler answers all the same, and the reply has to discard it. The unknown notification
    // that follows has no answer of its own, so anything read here would be the late result.
    held->result(json::object());
    EXPECT_TRUE(answersTo(R"({"jsonrpc":"2.0","method":"x"})").empty());
}

TEST_F(MCPServerTest, ProgressGoesOnlyToARequestThatAskedForItAndOnlyWhileItRuns)
{
    initialize();
    peer.writeLine(R"({"jsonrpc":"2.0","id":5,"method":"holds","params":{"_meta":{"progressToken":"tok"}}})");
    ASSERT_TRUE(spinUntil([this] { return held.has_value(); }));
    // The server numbers the reports itself, starting at 1 for the request, and repeats the token
    // the client sent.
    held->progress("App Store Connect asked to wait 60 seconds.");
    held->progress("Still waiting.");
    EXPECT_EQ(peer.readMessage(),
        (json { { "jsonrpc", "2.0" }, { "method", "notifications/progress" },
            { "params",
                { { "progressToken", "tok" }, { "progress", 1 },
                    { "message", "App Store Connect asked to wait 60 seconds." } } } }));
    EXPECT_EQ(peer.readMessage()["params"]["progress"], 2);
    held->result(json::object());
    EXPECT_EQ(peer.readMessage()["id"], 5);
    // The request has been answered by now, so this report must be dropped.
    held->progress("Too late.");
    EXPECT_TRUE(answersTo(R"({"jsonrpc":"2.0","method":"x"})").empty());

    // Without a token, and after the peer cancelled, nothing is sent.
    held.reset();
    peer.writeLine(R"({"jsonrpc":"2.0","id":6,"method":"holds","params":{}})");
    ASSERT_TRUE(spinUntil([this] { return held.has_value(); }));
    held->progress("Unasked.");
    held->result(json::object());
    const auto answered = answersTo(R"({"jsonrpc":"2.0","method":"x"})");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered.front()["id"], 6);
    held.reset();
    peer.writeLine(R"({"jsonrpc":"2.0","id":7,"method":"holds","params":{"_meta":{"progressToken":7}}})");
    ASSERT_TRUE(spinUntil([this] { return held.has_value(); }));
    EXPECT_TRUE(answersTo(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})").empty());
    // The cancellation has been handled by the time answersTo() returned, so both the report and
    // the result have to vanish.
    held->progress("Cancelled.");
    held->result(json::object());
    EXPECT_TRUE(answersTo(R"({"jsonrpc":"2.0","method":"x"})").empty());
}

TEST_F(MCPServerTest, EndOfInputFinishesWithoutError)
{
    ::shutdown(sockets.fds[1], SHUT_WR);
    // The peer has closed its sending side, which the server reads as end of input. That is a
    // normal end: the finished handler runs with no error.
    ASSERT_TRUE(spinUntil([this] { return finished; }));
    EXPECT_FALSE(finishError.has_value());
}

TEST_F(MCPServerTest, OversizedLineIsAParseErrorAndTheSessionGoesOn)
{
    const auto small
        = std::make_shared<MCPServer>(MCPServer::Identity { "Small", "1", {} }, std::nullopt, json::object());
    SocketPair pair;
    // The cap is 64 bytes: the line of 100 is refused, and the ping of 40 fits. The refused line
    // has no readable id, so its error carries none.
    auto transport = std::make_shared<MCPFdTransport>(pair.fds[0], pair.fds[0], MCPFdTransport::Ownership::owned, 64);
    pair.release(0);
    ASSERT_FALSE(small->start(transport));
    LinePeer smallPeer(pair.fds[1]);
    smallPeer.writeLine(std::string(100, 'x'));
    smallPeer.writeLine(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    const json first = smallPeer.readMessage();
    EXPECT_EQ(first["error"]["code"], -32700);
    EXPECT_FALSE(first.contains("id"));
    EXPECT_EQ(smallPeer.readMessage(), (json { { "jsonrpc", "2.0" }, { "id", 1 }, { "result", json::object() } }));
}

// A ping whose line nests `depth` arrays and objects in all: the message, its params and
// arrays inside them.
std::string nestedPing(const json &id, int depth, const std::string &method = "ping")
{
    const auto arrays = std::size_t(depth - 2);
    return R"({"jsonrpc":"2.0","id":)" + id.dump() + R"(,"method":")" + method + R"(","params":{"name":"echo",)"
        + R"("arguments":{"text":"deep"},"x":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}}";
}

TEST(MCPProtocolParse, BoundsTheNestingDepth)
{
    // The bound is 128 levels, with objects and arrays counted alike: an object around 127 arrays
    // is still read, around 128 it is not. Text that is no JSON gives an empty result in the same
    // way as text that is too deep.
    const struct {
        std::string text;
        bool readable;
    } cases[] = {
        { std::string(128, '[') + std::string(128, ']'), true },
        { std::string(129, '[') + std::string(129, ']'), false },
        { "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}", true },
        { "{\"a\":" + std::string(128, '[') + std::string(128, ']') + "}", false },
        { std::string(150'000, '[') + std::string(150'000, ']'), false },
        // Unclosed and too deep, the way a cut-off line would arrive.
        { std::string(150'000, '['), false },
        { "[1, {\"b\": [true, null]}]", true },
        { "{not json", false },
    };
    for (const auto &c : cases) {
        const auto parsed = MCPProtocol::parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.readable) << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
    }
    // A readable text also has to come out with its content intact.
    EXPECT_EQ(MCPProtocol::parse(R"({"a":[1,{"b":2}]})"), (json { { "a", { 1, { { "b", 2 } } } } }));
}

// Copying or writing a message recurses once per level; a deep line is refused before
// anything is built, and the session goes on. Tool calls take the same road with their
// arguments.
TEST_F(MCPServerTest, DeeplyNestedLinesAreParseErrorsAndTheSessionGoesOn)
{
    const struct {
        int depth;
        const char *method;
        json expected; // the result, or null for a parse error
    } cases[] = {
        { 64, "ping", json::object() },
        { 64, "tools/call", json { { "content", { { { "type", "text" }, { "text", "deep" } } } } } },
        { 128, "ping", json::object() },
        { 129, "ping", nullptr },
        { 129, "tools/call", nullptr },
        { 150'000, "ping", nullptr },
        { 150'000, "tools/call", nullptr },
    };
    int id = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + c.method);
        // Each line gets its own id, so a late answer to an earlier line could not pass for this
        // one.
        const auto answers = answersTo(nestedPing(++id, c.depth, c.method));
        ASSERT_EQ(answers.size(), 1u);
        if (c.expected.is_null()) {
            EXPECT_EQ(answers[0]["error"]["code"], -32700) << answers[0].dump();
            // The line is refused as a whole before a message exists, so there is no id to echo.
            EXPECT_FALSE(answers[0].contains("id"));
        } else {
            EXPECT_EQ(answers[0]["id"], id);
            EXPECT_EQ(answers[0]["result"], c.expected) << answers[0].dump();
        }
    }
    EXPECT_FALSE(finished);
}

TEST_F(MCPServerTest, ADeepMessageInABatchMakesTheWholeLineAParseError)
{
    initialize("2025-03-26");
    // Hides the function of the same name within this test. The batch's own array adds one level
    // to the ping's depth, so 64 becomes 65 and is still accepted.
    const auto batchOf = [](int depth) {
        std::string batch(1, '[');
        batch += nestedPing(1, depth);
        batch += R"(,{"jsonrpc":"2.0","id":2,"method":"ping"}])";
        return batch;
    };
    const auto shallow = answersTo(batchOf(64));
    ASSERT_EQ(shallow.size(), 1u);
    ASSERT_TRUE(shallow[0].is_array()) << shallow[0].dump();
    EXPECT_EQ(shallow[0].size(), 2u);
    for (const int depth : { 129, 150'000 }) {
        // One error stands for the whole line: the shallow ping with id 2 in the same batch is not
        // answered either.
        const auto deep = answersTo(batchOf(depth));
        ASSERT_EQ(deep.size(), 1u) << depth;
        EXPECT_EQ(deep[0]["error"]["code"], -32700) << deep[0].dump();
    }
    EXPECT_FALSE(finished);
}

// An agent's line costs its size to read, not the square of its objects, and the lines after
// it wait for it; the longest line the framer takes, all empty objects, is refused for their
// number instead of being built.
TEST_F(MCPServerTest, ALineOfManyObjectsIsReadInTimeItsSize)
{
    for (const std::size_t count : TestSupport::manyObjectCounts) {
        // Processor time, not wall-clock time, so that a busy machine does not make the test fail.
        // The text of the line is also built within the measured span.
        const double start = TestSupport::processorSeconds();
        const auto answers = answersTo(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"padding":[)"
            + TestSupport::emptyObjects(count) + "]}}");
        const double seconds = TestSupport::processorSeconds() - start;
        ASSERT_EQ(answers.size(), 1u) << count;
        EXPECT_EQ(answers[0], (json { { "jsonrpc", "2.0" }, { "id", 1 }, { "result", json::object() } })) << count;
        EXPECT_LT(seconds, TestSupport::manyObjectsSeconds) << count;
    }
    // As long as the framer's cap allows, so the refusal comes from the parser and not from the
    // line length.
    const auto largest = answersTo(TestSupport::arrayOfEmptyObjects(MCPLineFramer::defaultMaxLineBytes));
    ASSERT_EQ(largest.size(), 1u);
    EXPECT_EQ(largest[0]["error"]["code"], -32700) << largest[0].dump();
    EXPECT_FALSE(finished);
}

// Lines of one category that Qt's logging wrote while it lived.
class CategoryLines
{
public:
    // The category and the list are set before the handler is installed, since a message may
    // arrive right after that. Only one object should live at a time: a second one would clear the
    // lines and take over the category.
    explicit CategoryLines(const char *category)
    {
        s_category = category;
        s_lines.clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // reach its data through static members. The category may be null and is checked before it
        // is compared.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (context.category && s_category == context.category)
                s_lines.push_back(message.toStdString());
        });
    }
    // Puts the previous handler back, so that later tests log as before.
    ~CategoryLines() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] const std::vector<std::string> &lines() const { return s_lines; }

private:
    static inline std::string s_category;
    static inline std::vector<std::string> s_lines;
    QtMessageHandler m_previous;
};

// An agent that sent long lines faster than workers parsed them grew the application without
// bound: 2 GB of 8 MB lines took 1.5 GB. Reading now pauses while the lines waiting and the
// open one come to the transport's bound, and goes on as they are handled; the open line's
// deadline does not run out meanwhile, since it is we who wait, not the peer.
TEST(MCPServerFlowControl, AFloodOfLongLinesWaitsInThePeersWritesAndEveryLineIsAnswered)
{
    constexpr std::size_t maxLine = 256 * 1024;
    // Time moves only when the test advances it, so the 30 s deadline can be passed without
    // waiting.
    const auto scheduler = std::make_shared<ManualScheduler>();
    SocketPair sockets;
    const int serverFd = sockets.fds[0];
    // The last argument, 1 MiB, is the bound at which reading pauses. Lines of 150,000 bytes reach
    // it with the seventh: six come to 900,000 bytes, seven to 1,050,000, against 1,048,576.
    const auto transport = std::make_shared<MCPFdTransport>(serverFd, serverFd, MCPFdTransport::Ownership::owned,
        maxLine, MCPFdTransport::defaultMaxQueuedBytes, 1024 * 1024);
    sockets.release(0);
    transport->setLineDeadline(scheduler, std::chrono::seconds(30));
    const auto probe = std::make_shared<HeldBytesProbe>(transport);
    const auto server
        = std::make_shared<MCPServer>(MCPServer::Identity { "Flood", "1", {} }, std::nullopt, json::object());
    bool finished = false;
    server->setFinishedHandler([&](std::optional<MCPTransportError>) { finished = true; });
    // Installed before the server starts, so that the first pause cannot go by unrecorded.
    const CategoryLines logged("glimmet.platform.mcp");
    // The server is started on the probe that wraps the transport, while the deadline and the
    // bound belong to the transport inside it.
    ASSERT_FALSE(server->start(probe));

    // Every line is past what is parsed on this thread, and shorter than the longest taken.
    expectFloodHeldBack(*transport, *probe, serverFd, sockets.fds[1], 40, 150'000, [&] {
        // Twice the line deadline passes while reading is paused, and the session has to survive
        // it.
        scheduler->advance(std::chrono::minutes(1));
        EXPECT_FALSE(finished) << "the line deadline ran out while reading was paused";
    });
    EXPECT_FALSE(finished);
    ASSERT_EQ(logged.lines().size(), 1u) << "only the first pause of a connection is logged";
    EXPECT_EQ(logged.lines()[0],
        "Reading paused on descriptor " + std::to_string(serverFd)
            + ": 1 MiB of its messages wait to be handled. Reading goes on as they are; later pauses of this "
              "connection are not logged.");
}

// The line handler needs no socket: a transport in memory carries lines both ways.
TEST(MCPServerInMemory, AnswersLinesDeliveredWithoutADescriptor)
{
    const auto server
        = std::make_shared<MCPServer>(MCPServer::Identity { "Mem", "1", {} }, std::nullopt, json::object());
    const auto transport = std::make_shared<MCPMemoryTransport>();
    ASSERT_FALSE(server->start(transport));
    transport->deliver(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    // Long enough to be parsed on a worker: its answer comes through the event loop, or at
    // once when the worker was done before the answer was waited for (a loaded machine may
    // hold this thread that long), and after the first.
    transport->deliver(nestedPing(2, 150'000));
    std::vector<std::string> sent = transport->takeSent();
    // The short ping was answered within deliver(), so its answer is there before any event has
    // been processed.
    EXPECT_GE(sent.size(), 1u);
    // takeSent() hands over what has been sent and empties the list, so the messages are gathered
    // in sent across the rounds.
    ASSERT_TRUE(TestSupport::spinUntil([&] {
        for (std::string &message : transport->takeSent())
            sent.push_back(std::move(message));
        return sent.size() >= 2;
    }));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[0]), (json { { "jsonrpc", "2.0" }, { "id", 1 }, { "result", json::object() } }));
    // The second line is nested far deeper than the parser allows, so its answer is a parse error,
    // and it comes second although it was worked out on another thread.
    EXPECT_EQ(json::parse(sent[1])["error"]["code"], -32700);
}

} // namespace
