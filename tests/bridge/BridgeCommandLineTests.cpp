/*
 * Runs the bridge program with different arguments and checks its exit status and what it writes
 * to its two output streams. The tests of printed text wait for the exit before they compare,
 * because output is collected only while the process helper waits or reads. The last two tests
 * hold a live session instead, where the answer to initialize shows that the server is up.
 */
#include "tests/bridge/BridgeTestFixture.h"

using nlohmann::json;

namespace {

class BridgeCommandLineTest : public BridgeTestFixture
{
};

TEST_F(BridgeCommandLineTest, VersionWinsOverHelpInAnyOrder)
{
    const std::vector<std::vector<std::string>> cases
        = { { "--version" }, { "--help", "--version" }, { "--version", "--help" } };
    for (const auto &arguments : cases) {
        auto bridge = startBridge({}, arguments);
        EXPECT_EQ(bridge->waitForExit(), 0);
        EXPECT_EQ(bridge->stdoutText(), "glimmet-mcp 2.0.0\n");
        EXPECT_EQ(bridge->stderrText(), "");
    }
}

TEST_F(BridgeCommandLineTest, HelpGoesToStandardErrorWithThePaths)
{
    // Compared as a whole, so a change to the help text must be made here too. Standard output has
    // to stay empty, since it is the stream for protocol messages.
    const std::string expected = "glimmet-mcp 2.0.0\n"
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
        + socketPath() + "\nTool catalog: " + catalogPath() + "\n";
    auto bridge = startBridge({}, { "--help" });
    EXPECT_EQ(bridge->waitForExit(), 0);
    EXPECT_EQ(bridge->stderrText(), expected);
    EXPECT_EQ(bridge->stdoutText(), "");
}

TEST_F(BridgeCommandLineTest, DefaultPathsAreInTheAppGroupFolder)
{
    // An empty value counts as no value, so the socket path falls back to the default folder and
    // the catalog path with it.
    auto bridge = startBridge({ { "GLIMMET_MCP_SOCKET", "" } }, { "--help" });
    EXPECT_EQ(bridge->waitForExit(), 0);
    const std::string folder = path("data/group.app.glimmet");
    EXPECT_NE(bridge->stderrText().find("Socket path:  " + folder + "/mcp.sock\n"), std::string::npos);
    EXPECT_NE(bridge->stderrText().find("Tool catalog: " + folder + "/mcp-tools.json\n"), std::string::npos);
}

TEST_F(BridgeCommandLineTest, AutoLaunchArgumentRunsTheServer)
{
    // An argument the program does not know must not keep the server from starting.
    auto bridge = startBridge({}, { "--auto-launch", "--anything" });
    const json answer = bridge->initialize();
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "Glimmet");
}

TEST_F(BridgeCommandLineTest, ClosingStandardInputExitsCleanly)
{
    auto bridge = startBridge();
    ASSERT_FALSE(bridge->initialize().is_null());
    bridge->closeStdin();
    EXPECT_EQ(bridge->waitForExit(), 0);
    // Every line on standard error carries the program's prefix.
    std::istringstream lines(bridge->stderrText());
    // With position 0, rfind can match only at the start of the line: it gives 0 for a prefixed
    // line and npos for another.
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("glimmet-mcp: ", 0), 0u) << line;
}

} // namespace
