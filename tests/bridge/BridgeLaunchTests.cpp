/*
 * Checks when a tool call makes the bridge launch the application and what the caller is told if
 * that is forbidden or does not help. Each test installs a copy of the bridge in its own folder
 * and puts a shell script in the application's place, either beside the bridge or on the PATH. The
 * script adds a line to a file for each launch, which the tests count, or links a ready socket to
 * the path the bridge watches. Settings and scripts must be in place before the tool call, since
 * that call triggers the launch.
 */
#include "tests/bridge/BridgeTestFixture.h"

#include <QFile>
#include <filesystem>

using nlohmann::json;

namespace {

const std::string launchDisabled = "Glimmet isn't running, and agent-initiated launch is disabled in Glimmet Settings "
                                   "\u2192 MCP. Ask the user to open Glimmet, then retry.";
const std::string launchedRecently = "Glimmet was launched recently but its MCP server isn't reachable. Make sure "
                                     "'Enable MCP Server' is on in Glimmet Settings \u2192 MCP, then retry.";

// A copy of the bridge installed in a folder of its own, where a scripted
// "glimmet" stands beside it; waits are 20 times shorter (a 1 s launch wait).
class BridgeLaunchTest : public BridgeTestFixture
{
protected:
    // Returns the path of the copy, to be started in place of the built program. copy_file throws
    // if the target exists, so a test can install only once into the same folder. Without a
    // script, no application stands beside the bridge.
    std::string installBridge(const std::string &folder, const std::optional<std::string> &applicationScript)
    {
        const std::string bridge = path(folder + "/glimmet-mcp");
        std::filesystem::create_directories(path(folder));
        std::filesystem::copy_file(GLIMMET_MCP_PROGRAM, bridge);
        if (applicationScript)
            writeFile(path(folder + "/glimmet"), *applicationScript, true);
        return bridge;
    }

    // The script writes one line per launch.
    std::string markingScript() const { return "#!/bin/sh\necho launched >> '" + path("launches") + "'\n"; }

    // A missing file means that no script has run, and counts as 0.
    int launches() const
    {
        QFile file(QString::fromStdString(path("launches")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }

    // The scale of 0.05 multiplies the waits: a relaunch guard of 60 s becomes 3 s. An empty
    // noLaunch does not forbid launching.
    std::map<std::string, std::string> launchEnvironment(const std::string &noLaunch = "") const
    {
        return { { "GLIMMET_MCP_NO_LAUNCH", noLaunch }, { "GLIMMET_MCP_DEBUG_TIME_SCALE", "0.05" } };
    }

    // The failure must come as a tool result marked isError, with a single content item, and not
    // as a JSON-RPC error.
    static std::string adviceOf(const json &answer)
    {
        EXPECT_EQ(answer["result"]["isError"], true) << answer.dump();
        EXPECT_EQ(answer["result"]["content"].size(), 1u);
        return answer["result"]["content"][0].value("text", "");
    }
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ForbiddenCase {
    const char *name;
    std::string noLaunch;
    std::optional<std::string> settings;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ForbiddenCase.
void PrintTo(const ForbiddenCase &c, std::ostream *os)
{
    *os << c.name;
}

class BridgeLaunchForbiddenTest : public BridgeLaunchTest, public ::testing::WithParamInterface<ForbiddenCase>
{
};

TEST_P(BridgeLaunchForbiddenTest, ToolCallAdvisesToOpenGlimmet)
{
    const ForbiddenCase &c = GetParam();
    if (c.settings)
        writeFile(settingsPath(), *c.settings);
    const std::string bridgePath = installBridge("bin", markingScript());
    auto bridge = startBridge(launchEnvironment(c.noLaunch), {}, bridgePath);
    bridge->initialize();
    EXPECT_EQ(adviceOf(bridge->request(1, "tools/call", toolCall("artboard_list"))), launchDisabled);
    // Ending the bridge first collects the rest of its standard error, so the check for
    // "launching" covers the whole run.
    bridge->closeStdin();
    EXPECT_EQ(bridge->waitForExit(), 0);
    EXPECT_EQ(bridge->stderrText().find("launching"), std::string::npos);
    EXPECT_EQ(launches(), 0);
}

// "yes" alone would allow launching, so in the last case the refusal can come only from the stored
// setting.
INSTANTIATE_TEST_SUITE_P(Settings, BridgeLaunchForbiddenTest,
    ::testing::Values(ForbiddenCase { "EnvironmentSaysOne", "1", std::nullopt },
        ForbiddenCase { "EnvironmentSaysOneDespiteSetting", "1", "[General]\nmcp_allow_agent_launch=true\n" },
        ForbiddenCase { "SettingIsFalse", "", "[General]\nmcp_allow_agent_launch=false\n" },
        ForbiddenCase { "SettingIsFalseWhateverTheEnvironment", "yes", "[General]\nmcp_allow_agent_launch=false\n" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BridgeLaunchTest, LaunchedButNeverReachable)
{
    const std::string bridgePath = installBridge("bin", markingScript());
    // Neither " 1" nor a word forbids launching; an absent setting allows it.
    auto bridge = startBridge(launchEnvironment(" 1"), {}, bridgePath);
    bridge->initialize();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(adviceOf(bridge->request(1, "tools/call", toolCall("artboard_list"))),
        "Glimmet was launched but its MCP server didn't become reachable within 1 seconds. Make sure 'Enable "
        "MCP Server' is on in Glimmet Settings \u2192 MCP, then retry.");
    // Only a lower bound: it proves that the bridge waited the full second before giving up, and a
    // slow machine cannot fail it.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
    // Standard error has its own pipe, so this line may not have been read yet when the answer
    // arrives.
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: launching Glimmet (" + path("bin/glimmet") + ")\n"));
    EXPECT_EQ(launches(), 1);

    // Within the relaunch guard (3 s here) the next call does not launch again.
    EXPECT_EQ(adviceOf(bridge->request(2, "tools/call", toolCall("artboard_list"))), launchedRecently);
    EXPECT_EQ(launches(), 1);
}

TEST_F(BridgeLaunchTest, LaunchedApplicationAnswersTheCall)
{
    // The scripted application makes its socket appear where the bridge looks.
    auto app = std::make_unique<FakeApp>(path("real.sock"));
    // Listens before the bridge starts, but under another name. The path the bridge tries does not
    // exist until the script links it, so the first attempt finds nothing and a launch is needed.
    ASSERT_TRUE(app->start());
    const std::string bridgePath
        = installBridge("bin", "#!/bin/sh\nln -s '" + path("real.sock") + "' \"$GLIMMET_MCP_SOCKET\"\n");
    auto bridge = startBridge({ { "GLIMMET_MCP_NO_LAUNCH", "" } }, {}, bridgePath);
    bridge->initialize();
    const json answer = bridge->request(1, "tools/call", toolCall("app_get_context"), 30000);
    EXPECT_EQ(answer["result"], (json { { "content", { { { "type", "text" }, { "text", "done" } } } } }));
    EXPECT_NE(
        bridge->stderrText().find("glimmet-mcp: launching Glimmet (" + path("bin/glimmet") + ")\n"), std::string::npos);
}

TEST_F(BridgeLaunchTest, WithoutAnApplicationBesideItLaunchesFromThePath)
{
    const std::string bridgePath = installBridge("alone", std::nullopt);
    writeFile(path("path/glimmet"), markingScript(), true);
    auto environment = launchEnvironment();
    // Puts the folder with the script first in the search. The bridge then logs the bare name
    // "glimmet" instead of a full path.
    environment["PATH"] = path("path") + ":/usr/bin:/bin";
    auto bridge = startBridge(environment, {}, bridgePath);
    bridge->initialize();
    // The answer does not matter here; the call is made to trigger the launch.
    bridge->request(1, "tools/call", toolCall("artboard_list"));
    EXPECT_TRUE(bridge->waitForStderr("glimmet-mcp: launching Glimmet (glimmet)\n"));
    EXPECT_EQ(launches(), 1);
}

} // namespace
