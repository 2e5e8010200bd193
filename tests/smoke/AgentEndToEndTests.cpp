// Starts the real glimmet program with its agent server on, and drives it the way an
// agent host does: through the glimmet-mcp bridge, with the project's own MCP client.
#include "platform/mcp/MCPClient.h"
#include "platform/mcp/MCPFdTransport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using nlohmann::json;

namespace {

// Runs the event loop until the condition holds or the time is up; the client's answers
// arrive through it.
bool spinUntil(const std::function<bool()> &condition, int milliseconds = 20000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// glimmet-mcp as a child whose standard streams the client talks over.
class Bridge
{
public:
    Bridge(const QProcessEnvironment &environment)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        std::vector<std::string> variables;
        for (const QString &entry : environment.toStringList())
            variables.push_back(entry.toStdString());
        std::vector<char *> envp;
        for (auto &variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = GLIMMET_MCP_EXECUTABLE;
        char *argv[] = { program.data(), nullptr };
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }
    ~Bridge()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    int input = -1;
    int output = -1;

private:
    pid_t m_pid = -1;
};

class AgentEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "data", "config", "cache" })
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString(name).toUpper()), home.filePath(name));
        environment.insert("GLIMMET_MCP_NO_LAUNCH", "1");
        environment.remove("GLIMMET_MCP_SOCKET");
        environment.remove("GLIMMET_MCP_CATALOG");
        QSettings(home.filePath("config/Glimmet/Glimmet.ini"), QSettings::IniFormat).setValue("mcp_enabled", true);

        QProcessEnvironment appEnvironment = environment;
        appEnvironment.insert("GLIMMET_AUTOMATION", "wait-shown");
        if (appEnvironment.contains("DISPLAY"))
            appEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        app.setProcessEnvironment(appEnvironment);
        app.start(QStringLiteral(GLIMMET_EXECUTABLE));
        ASSERT_TRUE(app.waitForStarted());
        const QString container = home.filePath("data/group.app.glimmet");
        ASSERT_TRUE(spinUntil([&] {
            return QFileInfo::exists(container + "/mcp.sock") && QFileInfo::exists(container + "/mcp-tools.json");
        })) << app.readAllStandardError().toStdString();

        bridge = std::make_unique<Bridge>(environment);
        client = std::make_shared<MCPClient>("end-to-end", "1.0");
        std::optional<MCPResponse> connected;
        client->connect(
            std::make_shared<MCPFdTransport>(bridge->output, bridge->input, MCPFdTransport::Ownership::owned),
            [&](const MCPResponse &response) { connected = response; });
        ASSERT_TRUE(spinUntil([&] { return connected.has_value(); }));
        ASSERT_TRUE(connected->ok()) << connected->error->message;
    }
    void TearDown() override
    {
        if (client)
            client->disconnect();
        bridge.reset();
        app.terminate();
        if (!app.waitForFinished(10000))
            app.kill();
    }

    // The tool's result, or null when no answer came.
    json call(const std::string &tool, json arguments = json::object())
    {
        std::optional<MCPResponse> answer;
        client->callTool(tool, arguments, [&](const MCPResponse &response) { answer = response; });
        if (!spinUntil([&] { return answer.has_value(); }) || !answer->ok())
            return nullptr;
        return answer->result;
    }

    QTemporaryDir home { QStringLiteral("/tmp/gm-e2e-XXXXXX") };
    QProcessEnvironment environment;
    QProcess app;
    std::unique_ptr<Bridge> bridge;
    std::shared_ptr<MCPClient> client;
};

std::string firstText(const json &result)
{
    return result.is_object() && !result["content"].empty() ? result["content"][0].value("text", "") : "";
}

TEST_F(AgentEndToEnd, anAgentListsToolsAndWorksOnADocument)
{
    std::optional<MCPResponse> listed;
    client->listTools(std::nullopt, [&](const MCPResponse &response) { listed = response; });
    ASSERT_TRUE(spinUntil([&] { return listed.has_value(); }));
    ASSERT_TRUE(listed->ok());
    ASSERT_EQ(listed->result["tools"].size(), 50u);
    EXPECT_EQ(listed->result["tools"][0]["name"], "app_get_context");

    const json created = call("document_create");
    ASSERT_TRUE(firstText(created).starts_with("New document created.\n- id: untitled-")) << created.dump();
    const std::string text = firstText(created);
    const std::string id
        = text.substr(text.find("untitled-"), text.find('\n', text.find("- id:")) - text.find("untitled-"));

    // One row per step; the design tools add theirs as they come.
    struct Step {
        std::string tool;
        json arguments;
        bool isError;
        std::string textStart;
    };
    const std::vector<Step> steps {
        { "document_list", json::object(), false, "[" },
        { "document_snapshot", { { "documentId", id } }, false, "{" },
        { "document_save", { { "documentId", id } }, true,
            "Failed to save document: This document has never been saved" },
        { "document_snapshot", { { "documentId", "untitled-0" } }, true, "Document not found: untitled-0" },
        { "asc_list_apps", json::object(), true, "asc_list_apps is not available in this build of Glimmet." },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.tool);
        const json result = call(step.tool, step.arguments);
        ASSERT_TRUE(result.is_object());
        EXPECT_EQ(result.value("isError", false), step.isError) << result.dump();
        EXPECT_TRUE(firstText(result).starts_with(step.textStart)) << result.dump();
    }
    const json listing = json::parse(firstText(call("document_list")));
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0]["id"], id);
}

} // namespace
