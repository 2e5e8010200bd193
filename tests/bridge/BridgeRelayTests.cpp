/*
 * Runs the bridge as a process of its own and checks what passes between a host on its standard
 * streams and a FakeApp on its socket. A test plays the host through initialize, request and send,
 * and scripts the application by setting a FakeApp's fields before it starts. What the bridge logs
 * on standard error serves as the record of when a session began or ended and why. The order in
 * which bridge and application start is part of several tests: with the application started late,
 * the bridge has to answer on its own first and connect afterwards.
 */
#include "tests/bridge/BridgeTestFixture.h"

using nlohmann::json;

namespace {

// Shortened waits: setup and health deadlines 0.5 s, health pings every second.
const std::map<std::string, std::string> fastTiming { { "GLIMMET_MCP_DEBUG_TIME_SCALE", "0.05" } };

class BridgeRelayTest : public BridgeTestFixture
{
protected:
    // Matches may overlap, since the search resumes one character after the last hit: "aa" is
    // found twice in "aaa".
    static std::size_t count(const std::string &text, const std::string &part)
    {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(BridgeRelayTest, ToolListComesFromTheApplicationOnceConnected)
{
    // The catalog has to be on disk before the bridge starts. With no application listening yet,
    // it is the source of both the version 1.0 and old_tool below.
    writeFile(catalogPath(),
        json { { "schemaVersion", 1 }, { "appVersion", "1.0" },
            { "tools", { { { "name", "old_tool" }, { "inputSchema", { { "type", "object" } } } } } } }
            .dump());
    auto bridge = startBridge();
    const json init = bridge->initialize();
    EXPECT_EQ(init["result"]["serverInfo"]["version"], "1.0");
    EXPECT_EQ(bridge->request(1, "tools/list")["result"]["tools"][0]["name"], "old_tool");

    auto app = startApp([](FakeApp &a) {
        a.version = "3.1";
        a.tools = json::array(
            { { { "name", "new_tool" }, { "title", "New" }, { "inputSchema", { { "type", "object" } } } } });
    });
    // Nothing waits for the connection before this request, so the bridge itself has to reach the
    // application before it answers. An answer from the catalog would still name old_tool.
    const json listed = bridge->request(2, "tools/list");
    // Comparing the whole array, title included, makes the test fail if a field of the tool is
    // lost or added on the way.
    EXPECT_EQ(listed["result"]["tools"],
        json::array({ { { "name", "new_tool" }, { "title", "New" }, { "inputSchema", { { "type", "object" } } } } }));
    EXPECT_TRUE(bridge->waitForNotification("notifications/tools/list_changed"));
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: connected to Glimmet 3.1\n"));
    // The version given to the host stays the one of start-up.
    EXPECT_EQ(bridge->initialize()["result"]["serverInfo"]["version"], "1.0");
}

// What the host says about itself, and the name and version the application should then be given.
struct HostCase {
    json clientInfo;
    std::string name;
    std::string version;
};

TEST_F(BridgeRelayTest, IntroducesItselfToTheApplicationAsTheHost)
{
    // An empty version alone is replaced by "unknown". An empty name replaces the pair: the "9"
    // sent with it is dropped too, and the application sees glimmet-mcp 2.0.0.
    const std::vector<HostCase> cases = {
        { { { "name", "claude-code" }, { "version", "1.2" } }, "claude-code", "1.2" },
        { { { "name", "claude-code" }, { "version", "" } }, "claude-code", "unknown" },
        { { { "name", "" }, { "version", "9" } }, "glimmet-mcp", "2.0.0" },
    };
    for (const HostCase &c : cases) {
        SCOPED_TRACE(c.clientInfo.dump());
        // Each round binds the same socket path again. That works because app, declared after
        // bridge, is destroyed at the end of the round and unlinks the path.
        auto bridge = startBridge();
        bridge->initialize(c.clientInfo);
        // Started after the host's initialize, so that the bridge cannot have introduced itself to
        // the application before it knew the client info.
        auto app = startApp();
        bridge->request(1, "tools/list");
        const json init = app->waitFor("initialize");
        EXPECT_EQ(init["params"]["clientInfo"], (json { { "name", c.name }, { "version", c.version } }));
        EXPECT_EQ(app->waitFor("notifications/initialized")["method"], "notifications/initialized");
    }
}

TEST_F(BridgeRelayTest, RelaysCallsAndTheirResultsUnchanged)
{
    auto app = startApp([](FakeApp &a) {
        // The handler echoes the params it was given as text, which lets the test read back
        // exactly what the bridge sent on. A call with arguments also gets an image, an error flag
        // and two further fields.
        a.toolHandler = [](const json &params) {
            FakeApp::ToolReply reply;
            reply.result = { { "content", { { { "type", "text" }, { "text", params.dump() } } } } };
            if (params.contains("arguments")) {
                reply.result["content"].push_back(
                    { { "type", "image" }, { "data", "AA==" }, { "mimeType", "image/png" } });
                reply.result["isError"] = false;
                reply.result["structuredContent"] = { { "secret", 1 } };
                reply.result["_meta"] = { { "m", 1 } };
            }
            return reply;
        };
    });
    auto bridge = startBridge();
    bridge->initialize();
    const json arguments = { { "artboard", "A" }, { "scale", 1.5 }, { "list", { 1, 2 } } };
    const json answer = bridge->request(1, "tools/call",
        { { "name", "text_set" }, { "arguments", arguments }, { "_meta", { { "progressToken", 7 } } } });
    const json &result = answer["result"];
    // The two keys are content and isError. The application also sent structuredContent and _meta,
    // and the bridge does not hand these to the host.
    EXPECT_EQ(result.size(), 2u) << result.dump();
    EXPECT_EQ(result["isError"], false);
    ASSERT_EQ(result["content"].size(), 2u);
    // The host's progress token is not passed on: the bridge asks for progress with one of its own.
    json relayed = json::parse(result["content"][0]["text"].get<std::string>());
    EXPECT_TRUE(relayed["_meta"]["progressToken"].is_number_integer()) << relayed.dump();
    // With the bridge's own token out of the way, the rest can be compared as a whole, so that any
    // further key sent on would fail the test.
    relayed.erase("_meta");
    EXPECT_EQ(relayed, (json { { "name", "text_set" }, { "arguments", arguments } }));
    EXPECT_EQ(result["content"][1]["mimeType"], "image/png");

    // Without arguments, none are sent on; without an error flag, none comes back.
    const json bare = bridge->request(2, "tools/call", { { "name", "app_get_context" } });
    // The exact text also shows that no _meta was added: this call came without a progress token,
    // so the bridge asked the application for no progress.
    EXPECT_EQ(bare["result"],
        (json { { "content", { { { "type", "text" }, { "text", R"({"name":"app_get_context"})" } } } } }));
}

TEST_F(BridgeRelayTest, ProgressComesBackUnderTheHostsTokenAndCancellationReachesTheApplication)
{
    auto app = startApp([](FakeApp &a) {
        a.toolHandler = [](const json &params) {
            FakeApp::ToolReply reply
                = FakeApp::ToolReply::answer({ { "content", { { { "type", "text" }, { "text", "published" } } } } });
            reply.progress = { "App Store Connect asked to wait 60 minutes." };
            // The slow call waits; the quick one answers at once.
            reply.delayMs = params.value("arguments", json::object()).value("slow", false) ? 60'000 : 0;
            return reply;
        };
    });
    auto bridge = startBridge();
    bridge->initialize();
    const json answer = bridge->request(1, "tools/call",
        { { "name", "asc_upload_screenshots" }, { "arguments", json::object() },
            { "_meta", { { "progressToken", "host-token" } } } });
    EXPECT_EQ(answer["result"]["content"][0]["text"], "published");
    // The raw output is searched because request() hands back the answer, while progress arrives
    // as separate notifications before it.
    EXPECT_TRUE(bridge->stdoutText().find(R"("progressToken":"host-token")") != std::string::npos)
        << bridge->stdoutText();
    EXPECT_TRUE(bridge->stdoutText().find("App Store Connect asked to wait 60 minutes.") != std::string::npos);
    // A host that asked for no progress hears none.
    const std::size_t before = count(bridge->stdoutText(), "notifications/progress");
    EXPECT_EQ(
        bridge->request(2, "tools/call", toolCall("asc_upload_metadata"))["result"]["content"][0]["text"], "published");
    EXPECT_EQ(count(bridge->stdoutText(), "notifications/progress"), before);

    // Sent without waiting for a reply, since a cancelled call gets none.
    bridge->send({ { "jsonrpc", "2.0" }, { "id", 3 }, { "method", "tools/call" },
        { "params", { { "name", "asc_upload_screenshots" }, { "arguments", { { "slow", true } } } } } });
    // Two tools/call messages are already on record, so this one is the third. Waiting for it
    // makes sure that the application has the call before the host cancels it.
    const json call = app->waitFor("tools/call", int(TestSupport::hangBound.count()), 3);
    bridge->send({ { "jsonrpc", "2.0" }, { "method", "notifications/cancelled" },
        { "params", { { "requestId", 3 }, { "reason", "the user stopped it" } } } });
    const json cancelled = app->waitFor("notifications/cancelled");
    // The cancellation must name the id under which the application got the call. The host's id 3
    // means nothing on that side if the bridge numbers its calls itself.
    EXPECT_EQ(cancelled["params"]["requestId"], call["id"]);
    // No answer to the cancelled call, and the session goes on.
    EXPECT_EQ(bridge->request(4, "ping")["result"], json::object());
    // A plain text search is enough, as the ids used here go no higher than 4 and none other
    // begins with a 3. It runs after the ping was answered, so the bridge has had a round trip in
    // which to send a wrong reply.
    EXPECT_EQ(bridge->stdoutText().find(R"("id":3)"), std::string::npos);
    EXPECT_EQ(bridge->stderrText().find("disconnected"), std::string::npos);
}

TEST_F(BridgeRelayTest, ApplicationErrorFlagPassesThrough)
{
    auto app = startApp([](FakeApp &a) {
        a.toolHandler = [](const json &) {
            return FakeApp::ToolReply::answer(
                { { "content", { { { "type", "text" }, { "text", "Unknown artboard 'Z'." } } } },
                    { "isError", true } });
        };
    });
    auto bridge = startBridge();
    bridge->initialize();
    const json answer = bridge->request(1, "tools/call", toolCall("artboard_delete", { { "id", "Z" } }));
    // The flag belongs to a normal result, so the answer is compared whole: the bridge must
    // neither reword it nor turn it into a JSON-RPC error.
    EXPECT_EQ(answer["result"],
        (json { { "content", { { { "type", "text" }, { "text", "Unknown artboard 'Z'." } } } }, { "isError", true } }));
}

TEST_F(BridgeRelayTest, RefusedRequestIsAToolErrorAndKeepsTheSession)
{
    auto app = startApp([](FakeApp &a) {
        a.toolHandler = [](const json &) {
            FakeApp::ToolReply reply;
            // FakeApp sends this as a JSON-RPC error in place of a result. The bridge turns it
            // into a tool result with isError set, whose text joins the message and the code:
            // "Invalid params" and -32602 become "Invalid params (-32602)".
            reply.error = json { { "code", -32602 }, { "message", "Invalid params" } };
            return reply;
        };
    });
    auto bridge = startBridge();
    bridge->initialize();
    const json answer = bridge->request(1, "tools/call", toolCall("x"));
    EXPECT_EQ(answer["result"]["isError"], true);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "Glimmet tool call failed: Invalid params (-32602)");
    EXPECT_EQ(bridge->stderrText().find("disconnected"), std::string::npos);
}

TEST_F(BridgeRelayTest, LossOfTheApplicationDuringACall)
{
    // Declared before app, because the handler changes it on the fake's thread. app is destroyed
    // first and joins that thread, so the reference stays valid for as long as the handler can
    // run.
    int calls = 0;
    auto app = startApp([&calls](FakeApp &a) {
        a.toolHandler = [&calls](const json &) {
            FakeApp::ToolReply reply;
            // The first call raises the count to 1 and drops the connection without an answer; the
            // second raises it to 2 and is answered.
            reply.closeConnection = ++calls == 1;
            reply.result = { { "content", { { { "type", "text" }, { "text", "second" } } } } };
            return reply;
        };
    });
    auto bridge = startBridge();
    bridge->initialize();
    // If the bridge repeated the call by itself, the repeat would be the second one, and "second"
    // would come back here in place of the message about the loss.
    const json lost = bridge->request(1, "tools/call", toolCall("artboard_create"));
    EXPECT_EQ(lost["result"],
        (json { { "content",
                    { { { "type", "text" },
                        { "text",
                            "Connection to Glimmet was lost while running 'artboard_create'. Glimmet may have quit "
                            "or restarted. The operation may or may not have completed \u2014 check state (e.g. "
                            "with a list tool), then retry." } } } },
            { "isError", true } }));
    // The reason after the colon is left open here, unlike in the tests where the bridge itself
    // ends the session.
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: disconnected from Glimmet: "));
    // The call is not repeated; the next one connects again.
    const json next = bridge->request(2, "tools/call", toolCall("artboard_list"));
    EXPECT_EQ(next["result"]["content"][0]["text"], "second");
    // The second initialize on record proves a new connection, as the first belonged to the one
    // that was closed.
    EXPECT_EQ(app->waitFor("initialize", int(TestSupport::hangBound.count()), 2)["method"], "initialize");
}

TEST_F(BridgeRelayTest, UnansweredHealthPingEndsTheSession)
{
    auto app = startApp([](FakeApp &a) { a.answerPings = false; });
    auto bridge = startBridge(fastTiming);
    // No host message has been sent so far: the bridge connects without being asked.
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: connected to Glimmet 3.1\n"));
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: disconnected from Glimmet: health timed out\n"));
    // The supervisor connects again afterwards.
    EXPECT_EQ(app->waitFor("initialize", int(TestSupport::hangBound.count()), 2)["method"], "initialize");
}

TEST_F(BridgeRelayTest, PingWaitingBehindAToolCallDoesNotEndTheSession)
{
    auto app = startApp([](FakeApp &a) {
        a.answerPings = false;
        a.toolHandler = [](const json &) {
            FakeApp::ToolReply reply;
            reply.result = { { "content", { { { "type", "text" }, { "text", "slow" } } } } };
            reply.delayMs = 1500; // three health deadlines
            return reply;
        };
    });
    auto bridge = startBridge(fastTiming);
    bridge->initialize();
    // Waits until a ping is pending, so that the tool's reply after 1.5 s falls well past that
    // ping's deadline of 0.5 s. A null value would mean that no ping arrived in time.
    ASSERT_FALSE(app->waitFor("ping").is_null());
    const json answer = bridge->request(1, "tools/call", toolCall("export_run"), 10000);
    EXPECT_EQ(answer["result"]["content"][0]["text"], "slow");
    EXPECT_EQ(bridge->stderrText().find("disconnected"), std::string::npos) << bridge->stderrText();
    // Once the call has ended, the unanswered ping does end the session.
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: disconnected from Glimmet: health timed out\n"));
}

TEST_F(BridgeRelayTest, HangingSetupIsTornDownAtItsDeadline)
{
    // The socket still accepts the connection, so the bridge gets as far as sending initialize and
    // then waits for an answer that does not come.
    auto app = startApp([](FakeApp &a) { a.answerInitialize = false; });
    auto bridge = startBridge(fastTiming);
    bridge->initialize();
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: disconnected from Glimmet: setup timed out\n"));
    // tools/list still answers at once from the (empty) catalog.
    EXPECT_EQ(bridge->request(1, "tools/list", json::object(), 2000)["result"], (json { { "tools", json::array() } }));
    // The line about the disconnection does not trip this search: it reads "connected from", not
    // "connected to".
    EXPECT_EQ(bridge->stderrText().find("connected to Glimmet"), std::string::npos);
}

TEST_F(BridgeRelayTest, ClosingStandardInputShutsTheSessionDown)
{
    auto app = startApp();
    auto bridge = startBridge();
    bridge->initialize();
    // The session has to exist before the input is closed, or there would be no disconnection to
    // log.
    ASSERT_TRUE(bridge->waitForStderr("glimmet-mcp: connected to Glimmet 3.1\n"));
    bridge->closeStdin();
    EXPECT_EQ(bridge->waitForExit(), 0);
    // The two counts together show one disconnection with the shutdown as its reason, and no
    // second one logged for another reason.
    EXPECT_EQ(count(bridge->stderrText(), "glimmet-mcp: disconnected from Glimmet: shim shutting down\n"), 1u);
    EXPECT_EQ(count(bridge->stderrText(), "disconnected from Glimmet"), 1u);
}

} // namespace
