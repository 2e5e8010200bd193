/*
 * Lets a test put a bridge process and a FakeApp on the same socket. The bridge learns the path
 * from its environment and the application from its constructor, so either may be started first.
 */
#pragma once

#include "tests/bridge/BridgeProcess.h"
#include "tests/bridge/FakeApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A temporary home for one bridge: its socket path, catalog and settings live
// in a folder of the test's own, and launching is forbidden unless a test allows it.
class BridgeTestFixture : public ::testing::Test
{
protected:
    [[nodiscard]] std::string path(const std::string &name) const { return m_folder.path().toStdString() + "/" + name; }
    [[nodiscard]] std::string socketPath() const { return path("mcp.sock"); }
    [[nodiscard]] std::string catalogPath() const { return path("mcp-tools.json"); }
    // Lies below the folder that environment() passes as XDG_DATA_HOME.
    [[nodiscard]] std::string settingsPath() const
    {
        return path("data/group.app.glimmet/Preferences/group.app.glimmet.ini");
    }

    [[nodiscard]] std::map<std::string, std::string> environment() const
    {
        return { { "HOME", path("") }, { "XDG_DATA_HOME", path("data") }, { "GLIMMET_MCP_SOCKET", socketPath() },
            { "GLIMMET_MCP_NO_LAUNCH", "1" } };
    }

    std::unique_ptr<BridgeProcess> startBridge(const std::map<std::string, std::string> &overrides = {},
        std::vector<std::string> arguments = {}, std::string program = GLIMMET_MCP_PROGRAM)
    {
        BridgeProcess::Options options { std::move(arguments), environment(), std::move(program) };
        // Applied last, so a test can replace any default, the ban on launching included.
        for (const auto &[key, value] : overrides)
            options.environment[key] = value;
        return std::make_unique<BridgeProcess>(std::move(options));
    }

    std::unique_ptr<FakeApp> startApp(const std::function<void(FakeApp &)> &configure = {})
    {
        auto app = std::make_unique<FakeApp>(socketPath());
        // Must run before start(), whose thread reads these settings without a lock.
        if (configure)
            configure(*app);
        EXPECT_TRUE(app->start());
        return app;
    }

    void writeFile(const std::string &file, const std::string &text, bool executable = false) const;

    static nlohmann::json toolCall(const std::string &name, const nlohmann::json &arguments = nlohmann::json::object())
    {
        return { { "name", name }, { "arguments", arguments } };
    }

    // Kept short because the socket path inside must fit sun_path, which holds 108 bytes on Linux.
    // The folder is deleted with the fixture.
    QTemporaryDir m_folder { QDir::tempPath() + QStringLiteral("/gmcp-XXXXXX") };
};
