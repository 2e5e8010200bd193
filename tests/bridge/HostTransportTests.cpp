/*
 * Tests the transport between host and bridge at two levels. The rewrite of the initialize message
 * is driven as a plain function from string to string, with several messages in a row on one
 * transport, since what it does depends on what it has already seen. The flood test builds a whole
 * bridge server over a socket pair and plays the host at the other end.
 */
#include "bridge/AppConnection.h"
#include "bridge/HostTransport.h"
#include "bridge/MCPBridgeServer.h"
#include "bridge/ToolCatalog.h"
#include "platform/ManualScheduler.h"
#include "platform/mcp/MCPServer.h"
#include "tests/mcp/McpTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A null argument leaves the experimental key out, while an empty object keeps it with nothing
// inside; the cases below need both forms.
std::string initializeWith(const json &experimental)
{
    json capabilities = json::object();
    if (!experimental.is_null())
        capabilities["experimental"] = experimental;
    return json {
        { "jsonrpc", "2.0" }, { "id", 1 }, { "method", "initialize" },
        { "params",
            { { "protocolVersion", "2025-06-18" }, { "capabilities", capabilities },
                { "clientInfo", { { "name", "h" } } } } }
    }.dump();
}

// Each step: a message from the host and what the server must receive.
struct Step {
    std::string sent;
    std::string expected; // empty: the same bytes
};

// A named run of steps, sent in order through the same transport.
struct RewriteCase {
    const char *name;
    std::vector<Step> steps;
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const RewriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostTransportRewriteTest : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(HostTransportRewriteTest, RewritesOnlyTheFirstInitialize)
{
    // The rewrite needs no underlying transport, so null will do. One object serves all steps
    // because it remembers whether the first initialize has passed.
    HostTransport transport(nullptr);
    for (const Step &step : GetParam().steps) {
        const std::string received = transport.rewriteInitialize(step.sent);
        // Bytes are compared where the message must pass untouched; a rewritten one is compared as
        // parsed JSON, so its spacing and key order are free.
        if (step.expected.empty())
            EXPECT_EQ(received, step.sent);
        else
            EXPECT_EQ(json::parse(received), json::parse(step.expected));
    }
}

const std::string ping = R"({"jsonrpc":"2.0","id":9,"method":"ping"})";
// Spacing that a rewrite would not keep, to tell passing bytes from rewritten ones.
const std::string spacedAllStrings
    = R"({ "jsonrpc": "2.0", "id": 1, "method": "initialize", "params": { "capabilities": { "experimental": { "a": "x" } } } })";

// In SecondInitializeIsNotRewritten the first message has nothing to drop, yet it uses up the one
// rewrite, so the object under "o" in the second stays. In the last three cases the first message
// is a ping, a broken line or a batch. None of these counts as the initialize, so the rewrite is
// still pending and "o": 1 is dropped from the second message, leaving an empty object.
INSTANTIATE_TEST_SUITE_P(Messages, HostTransportRewriteTest,
    ::testing::Values(RewriteCase { "DropsNonStringValues",
                          { { initializeWith({ { "keep", "yes" }, { "drop", { { "a", 1 } } } }),
                              initializeWith({ { "keep", "yes" } }) } } },
        RewriteCase { "EveryKindOfNonString",
            { { initializeWith({ { "n", 1 }, { "b", true }, { "z", nullptr }, { "l", { 1 } }, { "s", "t" } }),
                initializeWith({ { "s", "t" } }) } } },
        RewriteCase { "OnlyAnObjectLeavesAnEmptyObject",
            { { initializeWith({ { "o", json::object() } }), initializeWith(json::object()) } } },
        RewriteCase { "AllStringsPassByteForByte", { { spacedAllStrings, "" } } },
        RewriteCase { "NoExperimentalPassesByteForByte", { { initializeWith(nullptr), "" } } },
        RewriteCase { "SecondInitializeIsNotRewritten",
            { { initializeWith({ { "a", "x" } }), "" }, { initializeWith({ { "o", json::object() } }), "" } } },
        RewriteCase { "PingBeforeStillWaits",
            { { ping, "" }, { initializeWith({ { "o", 1 } }), initializeWith(json::object()) } } },
        RewriteCase { "UnparsableLineStillWaits",
            { { "{oops", "" }, { initializeWith({ { "o", 1 } }), initializeWith(json::object()) } } },
        RewriteCase { "BatchIsNotTheInitialize",
            { { std::string("[").append(initializeWith({ { "o", 1 } })).append("]"), "" },
                { initializeWith({ { "o", 1 } }), initializeWith(json::object()) } } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostTransport, RewriteKeepsSlashesUnescaped)
{
    // The number forces a rewrite. With strings alone the message would pass byte for byte, and
    // the slashes would prove nothing.
    const std::string sent = initializeWith({ { "url", "https://example.test/a" }, { "n", 1 } });
    const std::string received = HostTransport(nullptr).rewriteInitialize(sent);
    EXPECT_NE(received.find("https://example.test/a"), std::string::npos);
    EXPECT_EQ(received.find("\\/"), std::string::npos);
}

// The bridge embeds the application's server, and its input grew as the application's did:
// 2 GB of 8 MB lines on standard input took 1.8 GB. A host that floods it now waits in its
// writes, as an agent on the application's socket does, and every line is answered.
TEST(HostTransport, AFloodOfLongLinesWaitsInTheHostsWrites)
{
    using namespace McpTestSupport;
    SocketPair stdio;
    const int bridgeFd = stdio.fds[0];
    const auto underlying = std::make_shared<MCPFdTransport>(bridgeFd, bridgeFd, MCPFdTransport::Ownership::owned,
        256 * 1024, MCPFdTransport::defaultMaxQueuedBytes, 1024 * 1024);
    // The transport was told that it owns this descriptor, so the pair gives it up; otherwise both
    // would close it.
    stdio.release(0);
    // The probe sits between the HostTransport and the descriptor's transport, where it sees what
    // passes from one to the other.
    const auto probe = std::make_shared<HeldBytesProbe>(underlying);
    const auto catalog = std::make_shared<ToolCatalog>();
    MCPBridgeServer bridge(
        catalog, std::make_shared<AppConnection>(catalog, BridgeTiming(), std::make_shared<ManualScheduler>()));
    ASSERT_FALSE(bridge.server()->start(std::make_shared<HostTransport>(probe)));
    LinePeer host(stdio.fds[1]);
    host.writeLine(initializeWith(json::object()));
    // The handshake is completed first, so that its answer is not left among the replies to the
    // flood.
    ASSERT_EQ(host.readMessage()["id"], 1);
    expectFloodHeldBack(*underlying, *probe, bridgeFd, stdio.fds[1], 40, 150'000);
}

} // namespace
