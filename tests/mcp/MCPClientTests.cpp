/*
 * Runs an MCPClient against a real MCPServer in one process, each on its end of a socket pair, so
 * requests pass through framing, parsing and dispatch on both sides. Replies travel through the
 * event loop, and tests spin until a callback has fired. Where a result is asserted without
 * spinning, the client must answer within the call itself. The tests also tell apart errors sent
 * by the peer or caused by a cancelled call from those that mean the link is gone, by the error's
 * local flag.
 */
#include "platform/mcp/MCPClient.h"
#include "platform/mcp/MCPFdTransport.h"
#include "platform/mcp/MCPServer.h"
#include "platform/mcp/MCPToolResult.h"
#include "tests/mcp/McpTestSupport.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace McpTestSupport;

namespace {

// A client and a server of the library, talking over a socket pair.
class MCPClientTest : public ::testing::Test
{
protected:
    // The server is started before the client connects, so that it is there to answer the
    // initialize request that connect() sends. The answer is kept for the tests to inspect.
    void SetUp() override
    {
        server = std::make_shared<MCPServer>(
            MCPServer::Identity { "Peer", "4.5", {} }, std::nullopt, json { { "tools", json::object() } });
        server->registerTool({ { "name", "add" }, { "inputSchema", { { "type", "object" } } } },
            [](const json &arguments, const MCPReply &reply) {
                reply.toolResult(MCPToolResult::text(std::to_string(arguments.value("a", 0) + 1)));
            });
        // Keeps the reply and sends nothing, so a "holds" request stays open for as long as a test
        // needs it.
        server->setRequestHandler("holds", [this](const json &, const MCPReply &reply) { held = reply; });
        serverTransport
            = std::make_shared<MCPFdTransport>(sockets.fds[0], sockets.fds[0], MCPFdTransport::Ownership::owned);
        // The transport now owns this descriptor. The pair has to give it up, or it would be
        // closed twice.
        sockets.release(0);
        ASSERT_FALSE(server->start(serverTransport));

        client = std::make_shared<MCPClient>("tester", "0.9");
        std::optional<MCPResponse> initialized;
        client->connect(
            std::make_shared<MCPFdTransport>(sockets.fds[1], sockets.fds[1], MCPFdTransport::Ownership::owned),
            [&](const MCPResponse &r) { initialized = r; });
        sockets.release(1);
        ASSERT_TRUE(spinUntil([&] { return initialized.has_value(); }));
        ASSERT_TRUE(initialized->ok());
        initializeResult = initialized->result;
    }

    // Starts a request and spins until its completion has run. If none comes in time, the
    // expectation fails and a failure response is returned, so callers still get a value.
    MCPResponse await(const std::function<void(MCPClient::Completion)> &request)
    {
        std::optional<MCPResponse> response;
        request([&](const MCPResponse &r) { response = r; });
        EXPECT_TRUE(spinUntil([&] { return response.has_value(); }));
        return response.value_or(MCPResponse::failure({}));
    }

    SocketPair sockets;
    std::shared_ptr<MCPServer> server;
    std::shared_ptr<MCPFdTransport> serverTransport;
    std::shared_ptr<MCPClient> client;
    std::optional<MCPReply> held;
    json initializeResult;
};

TEST_F(MCPClientTest, InitializeIntroducesTheClient)
{
    EXPECT_EQ(initializeResult["serverInfo"]["version"], "4.5");
    EXPECT_EQ(initializeResult["protocolVersion"], "2025-11-25");
    EXPECT_EQ(server->clientInfo(), (json { { "name", "tester" }, { "version", "0.9" } }));
}

TEST_F(MCPClientTest, ListsCallsAndPings)
{
    const MCPResponse tools = await([&](auto done) { client->listTools(std::nullopt, done); });
    ASSERT_TRUE(tools.ok());
    ASSERT_EQ(tools.result["tools"].size(), 1u);
    EXPECT_EQ(tools.result["tools"][0]["name"], "add");

    // The tool adds one and answers in text: 41 gives the string "42".
    const MCPResponse call = await([&](auto done) { client->callTool("add", json { { "a", 41 } }, done); });
    ASSERT_TRUE(call.ok());
    EXPECT_EQ(call.result["content"][0]["text"], "42");

    EXPECT_TRUE(await([&](auto done) { client->ping(done); }).ok());
}

TEST_F(MCPClientTest, ACallHearsItsProgressAndItsCancellationReachesThePeer)
{
    std::optional<MCPReply> waiting;
    server->registerTool({ { "name", "wait" }, { "inputSchema", { { "type", "object" } } } },
        [&](const json &, const MCPReply &reply) { waiting = reply; });
    MCPClient::CallOptions options;
    std::vector<json> heard;
    options.progress = [&](const json &params) { heard.push_back(params); };
    std::optional<MCPResponse> response;
    client->callTool(
        "wait", std::nullopt, [&](const MCPResponse &r) { response = r; }, options);
    ASSERT_TRUE(spinUntil([&] { return waiting.has_value(); }));
    waiting->progress("App Store Connect asked to wait 8 minutes.");
    ASSERT_TRUE(spinUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0]["message"], "App Store Connect asked to wait 8 minutes.");
    EXPECT_EQ(heard[0]["progress"], 1);

    // cancel() completes the call on the spot, so the response is checked without spinning. The
    // notice to the peer still has to cross the socket, hence the spin on the server's token
    // below.
    options.cancellation.cancel();
    ASSERT_TRUE(response.has_value());
    ASSERT_FALSE(response->ok());
    // The link is fine: only this call ended.
    EXPECT_FALSE(response->error->local);
    ASSERT_TRUE(spinUntil([&] { return waiting->cancellation().isCancelled(); }));
    EXPECT_TRUE(await([&](auto done) { client->ping(done); }).ok());

    // Another call's progress is not this one's; a call cancelled before it is sent is not sent.
    MCPClient::CallOptions early;
    early.cancellation.cancel();
    waiting.reset();
    const MCPResponse never = await([&](auto done) { client->callTool("wait", std::nullopt, done, early); });
    EXPECT_FALSE(never.ok());
    // The server takes messages in order, so once this ping is answered, a call sent before it
    // would have set waiting.
    EXPECT_TRUE(await([&](auto done) { client->ping(done); }).ok());
    EXPECT_FALSE(waiting.has_value());
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(MCPClientTest, PeerErrorsAreNotLocal)
{
    const MCPResponse response = await([&](auto done) { client->request("no/such", json::object(), done); });
    ASSERT_FALSE(response.ok());
    // JSON-RPC's "method not found", as sent by the server.
    EXPECT_EQ(response.error->code, -32601);
    EXPECT_FALSE(response.error->local);
}

// How the connection ends while a request waits.
struct Ending {
    const char *name;
    void (*end)(MCPClient &client, MCPFdTransport &serverTransport);
};

// Lets GoogleTest print a parameter by its name instead of as raw bytes.
void PrintTo(const Ending &c, std::ostream *os)
{
    *os << c.name;
}

class MCPClientEndingTest : public MCPClientTest, public ::testing::WithParamInterface<Ending>
{
};

TEST_P(MCPClientEndingTest, WaitingRequestsFailAndLaterOnesFailAtOnce)
{
    std::optional<MCPResponse> response;
    client->request("holds", json::object(), [&](const MCPResponse &r) { response = r; });
    // Waits until the server holds the request, so the connection ends with the request truly in
    // flight.
    ASSERT_TRUE(spinUntil([&] { return held.has_value(); }));
    GetParam().end(*client, *serverTransport);
    ASSERT_TRUE(spinUntil([&] { return response.has_value(); }));
    ASSERT_FALSE(response->ok());
    EXPECT_TRUE(response->error->local);

    std::optional<MCPResponse> after;
    client->ping([&](const MCPResponse &r) { after = r; });
    // No spin: once the connection is closed, ping() has to run its completion before it returns.
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->error, MCPError::closed());
}

INSTANTIATE_TEST_SUITE_P(Endings, MCPClientEndingTest,
    ::testing::Values(Ending { "ClientDisconnects", [](MCPClient &c, MCPFdTransport &) { c.disconnect(); } },
        Ending { "ServerGoesAway", [](MCPClient &, MCPFdTransport &t) { t.disconnect(); } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
