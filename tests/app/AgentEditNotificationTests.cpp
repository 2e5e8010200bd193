// From an agent's tool calls to the desktop's notification service: the agent server's
// summary timer, the application's wiring and its notifications, over the session bus.
#include "agent/MCPFileLogger.h"
#include "agent/MCPService.h"
#include "app/services/AppServices.h"
#include "app/settings/UserPreferences.h"
#include "app/shell/AppNotifications.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "platform/gui/FreedesktopNotificationSink.h"
#include "tests/agent/server/AgentServerSupport.h"
#include "tests/support/FakeNotificationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Runs an agent server on one document and checks what reaches the desktop. Tool calls go in
// through call(), the server counts the edits, and when the quiet period is over its summary
// passes through AppNotifications and the session bus to a fake service, whose list of shown
// notifications the test reads. Server, notifications and document share one manual scheduler, so
// the quiet period ends only when the test advances it. SetUp builds from the defaults up to the
// server, and TearDown takes it down the other way.
class AgentEditNotificationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip leaves the pointers below null; TearDown still runs then, and resetting a null
        // pointer does nothing.
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (the test command runs the suite under dbus-run-session)";
        ASSERT_TRUE(service.start());

        // A run that was broken off can leave its file behind, and its stored preferences would
        // then carry over into this run.
        QFile::remove(UserDefaults::filePathForSuite(suite));
        defaults = std::make_unique<UserDefaults>(suite);
        preferences = std::make_unique<UserPreferences>(*defaults);
        notifications = std::make_unique<AppNotifications>(
            *preferences, std::make_shared<FreedesktopNotificationSink>(), scheduler);
        // The summary shows even over the frontmost application.
        notifications->isApplicationActive = [] { return true; };

        MCPService::Environment environment;
        environment.socketPath = home.filePath("mcp.sock");
        environment.scheduler = scheduler;
        environment.fileLogger = &logger;
        agentServer = std::make_unique<MCPService>(std::move(environment));
        AppServices::notifyAgentEdits(*agentServer, *notifications);
        agentServer->documentRegistry().registerDocument(document);
    }
    void TearDown() override
    {
        agentServer.reset();
        notifications.reset();
        preferences.reset();
        defaults.reset();
        QFile::remove(UserDefaults::filePathForSuite(suite));
    }

    json call(const std::string &tool, json arguments)
    {
        arguments["documentId"] = MCPDocumentRegistry::documentID(*document, nullptr).toStdString();
        auto task = agentServer->runToolCall(tool, std::move(arguments));
        return finishedValue(task).toJson();
    }

    const QString suite = QStringLiteral("agent-edit-notifications-test");
    // Kept short because the server's socket lies in it, and the path of a Unix socket may hold
    // only about a hundred bytes.
    QTemporaryDir home { QStringLiteral("/tmp/gm-XXXXXX") };
    // Members are made in the order they are declared, so home has to stand above this one.
    MCPFileLogger logger { home.filePath("Logs") };
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    FakeEngines engines;
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew({ scheduler, nullptr });
    FakeNotificationService service { QStringLiteral("agent-edit-notifications") };
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<UserPreferences> preferences;
    std::unique_ptr<AppNotifications> notifications;
    std::unique_ptr<MCPService> agentServer;
};

TEST_F(AgentEditNotificationTest, aBurstOfEditsIsShownOnceTheAgentPauses)
{
    // Two edits a second apart, a failed edit and a save: two count.
    ASSERT_FALSE(call("design_create_artboard", { { "name", "One" } }).value("isError", false));
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_TRUE(call("design_rename_artboard", { { "artboardId", "nope" }, { "name", "x" } })["isError"]);
    ASSERT_FALSE(call("design_create_artboard", { { "name", "Two" } }).value("isError", false));
    call("document_save", json::object());
    EXPECT_EQ(agentServer->pendingEditCount(), 2);
    // The first edit is 3999 ms old after this and the second 2999 ms, so a period counted from
    // the first would have ended already.
    scheduler->advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(agentServer->pendingEditCount(), 2) << "the quiet period restarted at the second edit";

    scheduler->advance(std::chrono::milliseconds(1));
    // The bus delivers in real time, which the manual scheduler does not drive, so the event loop
    // has to turn until the notification arrives.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return service.shown.size() == 1; }));
    EXPECT_EQ(service.shown[0].applicationName, "Glimmet");
    EXPECT_EQ(service.shown[0].summary, "MCP Edit Complete");
    EXPECT_EQ(service.shown[0].body, "Glimmet MCP agent made 2 edits.");

    // Counting starts again after a summary: one edit, not three, and the singular.
    ASSERT_FALSE(call("design_create_artboard", { { "name", "Three" } }).value("isError", false));
    scheduler->advance(std::chrono::seconds(3));
    ASSERT_TRUE(TestSupport::spinUntil([&] { return service.shown.size() == 2; }));
    EXPECT_EQ(service.shown[1].body, "Glimmet MCP agent made 1 edit.");
}

} // namespace
