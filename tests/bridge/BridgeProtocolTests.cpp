#include "tests/bridge/BridgeTestFixture.h"
#include "tests/support/JsonRpcBatches.h"

#include <csignal>

using nlohmann::json;

namespace {

class BridgeProtocolTest : public BridgeTestFixture
{
};

struct LineCase {
    std::string line;
    std::optional<int> code; // none: no answer
    json id; // null: no "id" member
};

TEST_F(BridgeProtocolTest, MalformedLinesAreAnsweredAndTheSessionGoesOn)
{
    const std::vector<LineCase> cases = {
        { "this is not json", -32700, nullptr },
        { "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"", -32700, nullptr },
        { "[]", -32600, nullptr },
        { R"({"jsonrpc":"2.0","id":2})", -32600, 2 },
        { R"({"jsonrpc":"2.0","id":[3],"method":"ping"})", -32600, nullptr },
        { R"({"jsonrpc":"2.0","id":4,"method":"prompts/list"})", -32601, 4 },
        { R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"arguments":{}}})", -32602, 5 },
        { R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"x","arguments":"text"}})", -32602, 6 },
        { R"({"jsonrpc":"2.0","id":7,"method":"tools/list","params":{"cursor":"later"}})", -32602, 7 },
        { R"({"jsonrpc":"2.0","method":"notifications/unknown"})", std::nullopt, nullptr },
        { R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"x"}})", std::nullopt, nullptr },
        { "", std::nullopt, nullptr },
        { "   \r", std::nullopt, nullptr },
    };
    auto bridge = startBridge();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LineCase &c = cases[i];
        SCOPED_TRACE(c.line);
        bridge->writeLine(c.line);
        // A ping after each line shows what, if anything, the line got first.
        const std::string sentinel = "after-" + std::to_string(i);
        bridge->writeLine(json { { "jsonrpc", "2.0" }, { "id", sentinel }, { "method", "ping" } }.dump() + "\r");
        const json first = bridge->readMessage();
        if (!c.code) {
            EXPECT_EQ(first["id"], sentinel) << first.dump();
            continue;
        }
        EXPECT_EQ(first["error"]["code"], *c.code) << first.dump();
        if (c.id.is_null())
            EXPECT_FALSE(first.contains("id")) << first.dump();
        else
            EXPECT_EQ(first["id"], c.id);
        EXPECT_EQ(
            bridge->readMessage(), (json { { "jsonrpc", "2.0" }, { "id", sentinel }, { "result", json::object() } }));
    }
    bridge->closeStdin();
    EXPECT_EQ(bridge->waitForExit(), 0);
}

TEST_F(BridgeProtocolTest, InitializeAnswersTheNegotiatedVersionAndCapabilities)
{
    const std::pair<std::string, std::string> versions[]
        = { { "2024-11-05", "2024-11-05" }, { "2025-03-26", "2025-03-26" }, { "2025-06-18", "2025-06-18" },
              { "2025-11-25", "2025-11-25" }, { "2099-01-01", "2025-11-25" } };
    auto bridge = startBridge();
    for (const auto &[requested, answered] : versions) {
        const json answer = bridge->initialize({ { "name", "host" }, { "version", "1" } }, requested);
        EXPECT_EQ(answer["result"]["protocolVersion"], answered);
        EXPECT_EQ(answer["result"]["capabilities"],
            (json { { "logging", json::object() }, { "tools", { { "listChanged", true } } } }));
        EXPECT_EQ(answer["result"]["serverInfo"], (json { { "name", "Glimmet" }, { "version", "2.0.0" } }));
    }
}

TEST_F(BridgeProtocolTest, ToleratesNonTextExperimentalCapabilities)
{
    auto bridge = startBridge();
    const json answer = bridge->request(1, "initialize",
        { { "protocolVersion", "2025-06-18" },
            { "capabilities",
                { { "experimental", { { "flag", true }, { "nested", { { "a", 1 } } }, { "name", "x" } } } } },
            { "clientInfo", { { "name", "host" }, { "version", "1" } } } });
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
}

TEST_F(BridgeProtocolTest, AnswersPingAndEmptyResourceLists)
{
    auto bridge = startBridge();
    bridge->initialize();
    bridge->send({ { "jsonrpc", "2.0" }, { "method", "notifications/initialized" } });
    EXPECT_EQ(bridge->request(1, "ping")["result"], json::object());
    EXPECT_EQ(bridge->request(2, "resources/list")["result"], (json { { "resources", json::array() } }));
    EXPECT_EQ(
        bridge->request(3, "resources/templates/list")["result"], (json { { "resourceTemplates", json::array() } }));
    EXPECT_EQ(bridge->request(4, "logging/setLevel", { { "level", "debug" } })["result"], json::object());
}

// A line that nests `depth` arrays and objects in all: the message, its params, their
// capabilities, experimental, and arrays inside.
std::string nestedLine(const json &id, const std::string &method, int depth)
{
    const auto arrays = std::size_t(depth - 4);
    return R"({"jsonrpc":"2.0","id":)" + id.dump() + R"(,"method":")" + method
        + R"(","params":{"protocolVersion":"2025-03-26","clientInfo":{"name":"deep","version":"1"},)"
        + R"("capabilities":{"experimental":{"x":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}}}}";
}

// A 300 KB line of nesting used to crash the bridge (and the initialize rewrite would
// have written it out again); now it is a parse error and the session goes on.
TEST_F(BridgeProtocolTest, DeeplyNestedLinesAreParseErrorsAndTheSessionGoesOn)
{
    auto bridge = startBridge();
    const struct {
        const char *method;
        int depth;
        bool answered;
    } cases[] = {
        // First, while the transport still reads every line for the initialize request.
        { "initialize", 150'000, false },
        { "initialize", 129, false },
        { "initialize", 64, true },
        { "ping", 64, true },
        { "ping", 129, false },
        { "ping", 150'000, false },
    };
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.depth));
        bridge->writeLine(nestedLine(++id, c.method, c.depth));
        const json answer = bridge->readMessage();
        if (c.answered) {
            EXPECT_EQ(answer["id"], id);
            EXPECT_TRUE(answer.contains("result")) << answer.dump().substr(0, 200);
        } else {
            EXPECT_EQ(answer["error"]["code"], -32700) << answer.dump().substr(0, 200);
        }
    }
    // The initialize above chose the version that has batches.
    for (const int depth : { 129, 150'000 }) {
        std::string batch(1, '[');
        batch += nestedLine(++id, "ping", depth);
        batch += R"(,{"jsonrpc":"2.0","id":0,"method":"ping"}])";
        bridge->writeLine(batch);
        const json answer = bridge->readMessage();
        EXPECT_EQ(answer["error"]["code"], -32700) << depth << " " << answer.dump().substr(0, 200);
    }
    EXPECT_EQ(bridge->request(++id, "ping")["result"], json::object());
    bridge->closeStdin();
    EXPECT_EQ(bridge->waitForExit(), 0);
}

// One line of 20,000 batched tool listings grew the bridge by gigabytes in seconds. Past its
// bound a batch is refused whole; within it, once its answers come to their bound, the
// requests left are answered with an error instead of being run.
TEST_F(BridgeProtocolTest, ABatchIsBoundInItsMessagesAndInItsAnswers)
{
    // A catalog of 300 KB: some fourteen of its listings come to the answers' bound.
    json large = { { "name", "large" }, { "description", std::string(300 * 1024, 'd') },
        { "inputSchema", { { "type", "object" } } } };
    writeFile(catalogPath(), json { { "schemaVersion", 1 }, { "tools", { large } } }.dump());
    auto bridge = startBridge();
    bridge->initialize({ { "name", "batcher" }, { "version", "1" } }, "2025-03-26");

    bridge->writeLine(toolsListBatch(20'000));
    const json refused = bridge->readMessage();
    EXPECT_EQ(refused["error"]["code"], -32600) << refused.dump();
    EXPECT_NE(refused["error"]["message"].get<std::string>().find("at most 100 messages"), std::string::npos)
        << refused.dump();

    bridge->writeLine(toolsListBatch(100));
    const json listed = bridge->readMessage();
    ASSERT_TRUE(listed.is_array()) << listed.dump().substr(0, 200);
    ASSERT_EQ(listed.size(), 100u);
    std::size_t results = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i]["id"], 100 + int(i));
        if (listed[i].contains("result")) {
            EXPECT_EQ(results, i) << "a listing after a refused one";
            EXPECT_EQ(listed[i]["result"]["tools"][0], large);
            ++results;
        } else {
            EXPECT_EQ(listed[i]["error"]["code"], -32010) << listed[i].dump().substr(0, 200);
            EXPECT_NE(listed[i]["error"]["message"].get<std::string>().find("4 MiB"), std::string::npos);
        }
    }
    EXPECT_EQ(results, std::size_t(4 * 1024 * 1024 / large.dump().size() + 1));
    EXPECT_EQ(bridge->request("after", "ping")["result"], json::object());
    bridge->closeStdin();
    EXPECT_EQ(bridge->waitForExit(), 0);
}

// A host that stops reading used to stop the bridge in a blocking write for good; now its
// answers wait in a queue, and past 16 MB the bridge ends the session and exits.
TEST_F(BridgeProtocolTest, AHostThatStopsReadingIsEndedPastTheQueueCap)
{
    // Writes to a bridge that has gone fail instead of ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    auto bridge = startBridge();
    bridge->stopReadingStdout();
    // Every answer repeats its 100 KB id: 500 of them are far more than the cap.
    const std::string padding(100 * 1024, 'i');
    int written = 0;
    for (int i = 0; i < 500; ++i) {
        const json request = { { "jsonrpc", "2.0" }, { "id", padding + std::to_string(i) }, { "method", "ping" } };
        if (!bridge->writeLineWithin(request.dump(), int(TestSupport::hangBound.count())))
            break;
        ++written;
    }
    EXPECT_GT(written, 160) << "the bridge stopped reading its input";
    EXPECT_EQ(bridge->waitForExit(), 0);
    EXPECT_NE(bridge->stderrText().find("the peer stopped reading"), std::string::npos) << bridge->stderrText();
}

} // namespace
