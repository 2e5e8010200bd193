// Starts the real glimmet program with its agent server on, and drives it the way an
// agent host does: through the glimmet-mcp bridge, with the project's own MCP client.
#include "platform/mcp/MCPClient.h"
#include "platform/mcp/MCPFdTransport.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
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

// The client's answers arrive through the event loop.
using TestSupport::spinUntil;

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
        QSettings settings(home.filePath("config/Glimmet/Glimmet.ini"), QSettings::IniFormat);
        settings.setValue("mcp_enabled", true);
        // The Agent Import Folder, as the settings pane stores it.
        settings.setValue("MCPImportFolderBookmark", importFolder());
        settings.sync();
        QDir().mkpath(importFolder());

        QProcessEnvironment appEnvironment = environment;
        appEnvironment.insert("GLIMMET_AUTOMATION", automation);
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
    json call(const std::string &tool, json arguments = json::object(), int milliseconds = 20000)
    {
        std::optional<MCPResponse> answer;
        client->callTool(tool, arguments, [&](const MCPResponse &response) { answer = response; });
        if (!spinUntil([&] { return answer.has_value(); }, milliseconds) || !answer->ok())
            return nullptr;
        return answer->result;
    }

    QString importFolder() const { return home.filePath("import"); }

    QTemporaryDir home { QStringLiteral("/tmp/gm-e2e-XXXXXX") };
    QString automation = "wait-shown";
    QProcessEnvironment environment;
    QProcess app;
    std::unique_ptr<Bridge> bridge;
    std::shared_ptr<MCPClient> client;
};

std::string firstText(const json &result)
{
    return result.is_object() && !result["content"].empty() ? result["content"][0].value("text", "") : "";
}

// The JSON after a result's message line.
json jsonAfterMessage(const json &result)
{
    const std::string text = firstText(result);
    const auto newline = text.find('\n');
    return json::parse(newline == std::string::npos ? text : text.substr(newline + 1), nullptr, false);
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
        { "asc_list_apps", json::object(), true,
            "No ASC credentials configured. Set them in Glimmet Settings > Integrations." },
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

// A design session of an agent on a saved document: a template, texts, a device with a
// screenshot from the import folder, a background, a shape, an export and a save.
class AgentDesignSession : public AgentEndToEnd
{
protected:
    AgentDesignSession() { automation = "new;save-as:" + package() + ";wait-shown"; }
    QString package() const { return home.filePath("Design.glimmet"); }
};

TEST_F(AgentDesignSession, anAgentDesignsExportsAndSavesADocument)
{
    QImage screenshot(258, 559, QImage::Format_RGB32);
    screenshot.fill(QColor(20, 120, 220));
    ASSERT_TRUE(screenshot.save(importFolder() + "/home.png"));

    const json listing = json::parse(firstText(call("document_list")), nullptr, false);
    ASSERT_TRUE(listing.is_array() && listing.size() == 1) << listing.dump();
    ASSERT_EQ(listing[0].value("path", ""), package().toStdString());
    const std::string document = listing[0]["id"];
    const int startingArtboards = listing[0].value("artboardCount", -1);

    const std::string created = firstText(call("design_create_artboard",
        { { "documentId", document }, { "name", "Home" }, { "sizePresetId", "app_store_iphone" } }));
    ASSERT_TRUE(created.starts_with("Artboard created.\n- id: ")) << created;
    const std::string artboard = created.substr(created.find("- id: ") + 6, 36);
    const json board { { "documentId", document }, { "artboardId", artboard } };
    const auto with = [&](json extra) {
        json arguments = board;
        arguments.update(extra);
        return arguments;
    };

    // The template first: it brings devices of its own in place of earlier ones.
    EXPECT_TRUE(firstText(call("design_list_templates", { { "sizePresetId", "app_store_iphone" } })).starts_with("[{"));
    EXPECT_EQ(firstText(call("design_apply_template", with({ { "templateId", "ethereal-hero" } }))),
        "Template 'Ethereal Hero' applied to artboard 'Home'.");
    const json device = call("design_upsert_device", with({ { "assetName", "iPhone17ProMax" } }));
    ASSERT_TRUE(firstText(device).starts_with("Added device ")) << device.dump();
    const std::string modelId = jsonAfterMessage(device).value("id", "");

    struct Step {
        std::string tool;
        json arguments;
        std::string textStart;
    };
    const std::vector<Step> steps {
        { "design_upsert_text_block", with({ { "string", "Plan your week" }, { "role", "Headline" } }),
            "Created text block " },
        { "design_set_device_screenshot",
            with({ { "modelId", modelId }, { "screenshotPath", (importFolder() + "/home.png").toStdString() } }),
            "Screenshot set on " },
        { "design_set_background",
            with({ { "type", "gradient" }, { "topHex", "#FFEEDD" }, { "bottomHex", "#336699" } }),
            "Background updated to gradient." },
        { "design_upsert_shape_block",
            with({ { "kind", "ellipse" }, { "widthPx", 300 }, { "fillColor", "#FF000080" } }), "Created shape block " },
        { "design_export_artboards",
            { { "documentId", document }, { "artboardIds", { artboard } },
                { "outputDir", (importFolder() + "/out").toStdString() } },
            "{" },
        { "document_save", { { "documentId", document } }, "Document saved successfully." },
    };
    json exported;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.tool);
        // Rendering a realistic device through software GL takes its time on a busy machine.
        const json result = call(step.tool, step.arguments, 180000);
        ASSERT_TRUE(result.is_object());
        EXPECT_FALSE(result.value("isError", false)) << result.dump();
        EXPECT_TRUE(firstText(result).starts_with(step.textStart)) << result.dump();
        if (step.tool == "design_export_artboards")
            exported = json::parse(firstText(result), nullptr, false);
    }

    const json artboardState = json::parse(firstText(call("design_get_artboard", board)), nullptr, false);
    ASSERT_TRUE(artboardState.is_object()) << artboardState.dump();
    std::vector<std::string> texts;
    for (const auto &block : artboardState["textBlocks"])
        texts.push_back(block.value("string", ""));
    EXPECT_NE(std::ranges::find(texts, "Plan your week"), texts.end()) << artboardState["textBlocks"].dump();
    EXPECT_EQ(artboardState["imageBlocks"].size(), 1u);

    ASSERT_TRUE(exported.is_object()) << "export answered";
    ASSERT_EQ(exported["files"].size(), 1u);
    const QString png = QString::fromStdString(exported["files"][0]["path"]);
    EXPECT_TRUE(png.startsWith(QDir(importFolder()).canonicalPath())) << png.toStdString();
    const QImage picture(png);
    EXPECT_EQ(picture.size(), QSize(1320, 2868));
    EXPECT_EQ(exported["files"][0]["widthPx"], 1320);

    const json snapshot
        = json::parse(firstText(call("document_snapshot", { { "documentId", document } })), nullptr, false);
    EXPECT_EQ(snapshot.value("artboardCount", 0), startingArtboards + 1);
    EXPECT_EQ(snapshot.value("path", ""), package().toStdString());
    EXPECT_TRUE(QFileInfo(package()).lastModified() >= QFileInfo(png).lastModified()) << "saved after the export";
}

} // namespace
