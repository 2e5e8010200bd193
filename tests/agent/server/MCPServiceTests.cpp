/*
 * Runs the agent-facing MCP service against real clients: they connect to a Unix socket in a
 * temporary folder and send JSON-RPC lines, and the tests compare the answers, the session list
 * and the log file with what is expected. Two things have to be driven separately: socket traffic
 * moves when the Qt event loop spins, timers move when the manual scheduler is advanced. The
 * fixture owns the scheduler, the logger and the socket path, so services built in one test share
 * them and can compete for one path. Further tests drive the listener alone, and the last ones
 * check client rows and log formatting without a socket.
 */
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPFileLogger.h"
#include "agent/MCPService.h"
#include "agent/MCPSocketListener.h"
#include "agent/MCPToolDefinitions.h"
#include "canvas/export/SchedulerSleep.h"
#include "platform/ManualScheduler.h"
#include "platform/mcp/MCPServer.h"
#include "tests/agent/server/AgentServerSupport.h"
#include "tests/agent/server/AgentSocketClient.h"
#include "tests/support/JsonRpcBatches.h"
#include "tests/support/Watchdog.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using nlohmann::json;

namespace {

// A file that cannot be opened reads as an empty list, the same as an empty file. Empty parts are
// dropped, so the newline that ends the log adds no blank entry and last() is the last line
// written.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// gtest builds a new fixture for each test, so folder, clock and log start fresh every time. The
// folder is declared first because the socket path and the logger are derived from it, and it is
// therefore removed last, after the logger has ended.
class MCPServiceTest : public testing::Test
{
protected:
    // The environment points back into the fixture (the logger and this), so a service must end
    // before the fixture does; services that are locals of a test body do. Calling this twice in a
    // test gives two services with the same path, clock and log.
    MCPService::Environment environment(std::function<std::optional<uid_t>(int)> peerUid = {})
    {
        MCPService::Environment env;
        env.socketPath = socketPath;
        env.scheduler = scheduler;
        env.appVersion = "3.1";
        env.fileLogger = &fileLogger;
        // Each summary appends its count, so the vector shows both how many summaries came and how
        // many edits each one covered.
        env.editsComplete = [this](qint64 count) { summaries.push_back(count); };
        env.peerUid = std::move(peerUid);
        return env;
    }
    QStringList logLines()
    {
        // Lines may still be waiting inside the logger. Without the flush, a test could read the
        // file before the line it looks for has reached it.
        fileLogger.flush();
        return readLines(fileLogger.logFilePath());
    }

    // A short folder under /tmp leaves room for the rest of the socket path, which the listener
    // limits to 103 bytes.
    QTemporaryDir home { QStringLiteral("/tmp/gm-XXXXXX") };
    // The data/group folder does not exist yet. Starting a service creates it; tests that put
    // something at the path beforehand have to make the folder themselves.
    QString socketPath = home.filePath("data/group/mcp.sock");
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    MCPFileLogger fileLogger { home.filePath("Logs") };
    std::vector<qint64> summaries;
};

TEST_F(MCPServiceTest, startingListensInAPrivateFolderAndWritesTheCatalog)
{
    MCPService service(environment());
    service.setEnabled(true);
    ASSERT_TRUE(service.isListening());
    struct stat folder {
    };
    // lstat does not follow links: were the folder a symbolic link, the mode of the link itself
    // would be compared, and the check would fail.
    ASSERT_EQ(::lstat(QFile::encodeName(home.filePath("data/group")).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat socket {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &socket), 0);
    // The mask looks at the bits of group and others and leaves those of the owner open: 0600 and
    // 0700 both give 0.
    EXPECT_EQ(socket.st_mode & 077, 0u);

    QFile catalog(home.filePath("data/group/mcp-tools.json"));
    ASSERT_TRUE(catalog.open(QIODevice::ReadOnly));
    const json file = json::parse(catalog.readAll().toStdString());
    EXPECT_EQ(file["appVersion"], "3.1");
    // The number of tools is written out here, in the log line below and in the session test's
    // tools/list check, so adding or removing a tool means changing all three.
    EXPECT_EQ(file["tools"].size(), 50u);

    service.setEnabled(false);
    EXPECT_FALSE(QFileInfo::exists(socketPath));
    // With the socket file gone there is nothing to connect to, so this attempt reaches no service
    // and adds no line to the log. The check for the last line below relies on that.
    EXPECT_FALSE(AgentSocketClient(socketPath).isConnected());
    EXPECT_TRUE(logLines().join('\n').contains("[INFO] [MCPService] Tool catalog written (50 tools)"));
    EXPECT_TRUE(logLines().last().endsWith("[INFO] [MCPService] MCP service stopped"));
}

TEST_F(MCPServiceTest, aSessionAnswersAndIsListedUntilThePeerLeaves)
{
    MCPService service(environment());
    service.start();
    AgentSocketClient agent(socketPath);
    ASSERT_TRUE(agent.isConnected());
    // connect() succeeds as soon as the kernel has queued the connection. The session exists once
    // the service has accepted it from the event loop, hence the spin before the list is read.
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 1; }));
    EXPECT_EQ(service.connectedClients().front().displayName, "Connecting client");

    agent.request(1, "initialize",
        { { "protocolVersion", "2025-06-18" },
            { "capabilities", { { "roots", json::object() }, { "sampling", { { "context", json::object() } } } } },
            { "clientInfo", { { "name", "claude" }, { "title", "Claude" }, { "version", "2.0" } } } });
    const auto initialized = agent.next();
    ASSERT_TRUE(initialized);
    EXPECT_EQ((*initialized)["result"]["serverInfo"]["name"], "Glimmet");
    EXPECT_EQ((*initialized)["result"]["serverInfo"]["version"], "3.1");
    EXPECT_EQ((*initialized)["result"]["capabilities"],
        json({ { "logging", json::object() }, { "tools", { { "listChanged", true } } } }));
    EXPECT_FALSE((*initialized)["result"].contains("instructions"));

    // Two requests in one write get two answers in order.
    agent.sendLine(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                   "\n"
                   R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})");
    const auto tools = agent.next();
    const auto resources = agent.next();
    ASSERT_TRUE(tools && resources);
    EXPECT_EQ((*tools)["result"]["tools"].size(), 50u);
    EXPECT_FALSE((*tools)["result"].contains("nextCursor"));
    EXPECT_EQ((*resources)["result"]["resources"], json::array());

    // This tool has no parameter x and no credentials are set, so the answer carries two text
    // blocks: the failure first, then the warning about the ignored name.
    agent.request(4, "tools/call", { { "name", "asc_list_apps" }, { "arguments", { { "x", 1 } } } });
    const auto called = agent.next();
    ASSERT_TRUE(called);
    EXPECT_EQ((*called)["result"]["isError"], true);
    EXPECT_EQ((*called)["result"]["content"][0]["text"],
        "No ASC credentials configured. Set them in Glimmet Settings > Integrations.");
    EXPECT_EQ((*called)["result"]["content"][1]["text"],
        "Ignored unknown parameters: x. Check the spelling against this tool's input schema.");

    ASSERT_EQ(service.connectedClients().size(), 1u);
    // A copy, not a reference: the id is still needed for the log prefix after the session has
    // left the list.
    const auto row = service.connectedClients().front();
    EXPECT_EQ(row.displayName, "Claude");
    EXPECT_EQ(row.secondaryIdentity, QString("claude \u2022 v2.0"));
    EXPECT_EQ(row.capabilitySummary, QString("roots \u2022 sampling[context]"));
    EXPECT_TRUE(row.initializedAt);
    // For tools/call the row shows the name of the tool instead of the method. The log lines
    // checked below do the same, while tools/list appears under its method.
    EXPECT_EQ(row.lastRequestName, QString("asc_list_apps"));

    agent.close();
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().empty(); }));
    // Log lines of a session start with the first eight hex digits of its id in upper case, which
    // tells the lines of several sessions apart.
    const QString session = "[session " + row.id.toString(QUuid::WithoutBraces).toUpper().left(8) + "] ";
    const QString log = logLines().join('\n');
    for (const char *line : { "Accepted MCP client connection", "MCP server starting for connected client",
             "Client initialized: claude 2.0 (roots \u2022 sampling[context])", "Request received: tools/list",
             "Request received: asc_list_apps", "MCP client disconnected" })
        EXPECT_TRUE(log.contains(session + QString::fromUtf8(line))) << line;
}

TEST_F(MCPServiceTest, stoppingEndsEverySessionAtOnce)
{
    MCPService service(environment());
    service.start();
    AgentSocketClient first(socketPath);
    AgentSocketClient second(socketPath);
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 2; }));
    service.stop();
    // There is no spin between stop() and this check: the list must already be empty when stop()
    // returns.
    EXPECT_TRUE(service.connectedClients().empty());
    EXPECT_TRUE(first.waitForEnd());
    EXPECT_TRUE(second.waitForEnd());
    // Gives a disconnect notice that might still be queued the chance to run. Without this turn of
    // the event loop, the missing log line would prove little.
    QCoreApplication::processEvents();
    EXPECT_FALSE(logLines().join('\n').contains("MCP client disconnected"));
}

TEST_F(MCPServiceTest, aConnectionOfAnotherUserIsClosedAtOnce)
{
    // The lookup of the peer's user is replaced by one that answers with the next uid, so a
    // connection from this very process counts as one of another user.
    MCPService service(environment([](int) { return std::optional<uid_t>(::getuid() + 1); }));
    service.start();
    AgentSocketClient stranger(socketPath);
    // The kernel completes the connection before the service can look at the peer, so a refused
    // client sees a successful connect followed by the end of the stream.
    ASSERT_TRUE(stranger.isConnected());
    EXPECT_TRUE(stranger.waitForEnd());
    EXPECT_TRUE(service.connectedClients().empty());
    EXPECT_TRUE(spinUntil([&] { return logLines().join('\n').contains("Refused MCP connection from another user"); }));
}

TEST_F(MCPServiceTest, aSecondInstanceLeavesTheFirstServing)
{
    MCPService first(environment());
    first.start();
    MCPService second(environment());
    second.start();
    EXPECT_FALSE(second.isListening());
    EXPECT_TRUE(logLines().join('\n').contains("Failed to start MCP service: Another Glimmet is already serving"));
    // Stopping an instance that was not listening must leave the socket file alone, since it
    // belongs to the first one. The client below connects through that path to show it does.
    second.stop();
    AgentSocketClient agent(socketPath);
    ASSERT_TRUE(agent.isConnected());
    EXPECT_TRUE(spinUntil([&] { return first.connectedClients().size() == 1; }));
}

TEST_F(MCPServiceTest, aStaleSocketFileIsReplacedAndStopRemovesOnlyItsOwn)
{
    QDir().mkpath(home.filePath("data/group"));
    QFile stale(socketPath);
    // A plain file stands where the socket should go. Nobody can be serving behind it, so start()
    // replaces it instead of reporting another instance.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    MCPSocketListener listener(socketPath);
    // start() returns an optional error, so false here means that the listener is running.
    ASSERT_FALSE(listener.start());
    // Someone else's file now stands at the path: the listener leaves it.
    QFile::remove(socketPath);
    QFile other(socketPath);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    listener.stop();
    EXPECT_TRUE(QFileInfo::exists(socketPath));
}

TEST_F(MCPServiceTest, socketPathsAreLimitedTo103Bytes)
{
    for (const int length : { 103, 104 }) {
        QString path = home.path() + "/";
        // The folder name is padded until the whole path has the wanted length; the 5 is the
        // length of "/sock". With a base of 15 characters and a length of 103, that is 83 times x:
        // 15 + 83 + 5 = 103. The padded folder does not exist, so the listener has to create it
        // for the 103-byte case to succeed.
        path += QString(length - path.size() - 5, u'x') + "/sock";
        ASSERT_EQ(QFile::encodeName(path).size(), length);
        MCPSocketListener listener(path);
        const auto error = listener.start();
        EXPECT_EQ(error.has_value(), length > 103) << length;
        if (error) {
            EXPECT_EQ(error->description(), "Socket path exceeds maximum length");
        }
    }
}

TEST_F(MCPServiceTest, editsAreSummarisedOnceTheAgentPauses)
{
    MCPService service(environment());
    // Edits come at 0, 1, 2, 3 and 4 seconds, and each one restarts the wait. The clock stands at
    // 5 s after the loop, so the summary is due at 7 s, three seconds after the last edit: 5 +
    // 1.999 is still too early, one millisecond more is not.
    for (int i = 0; i < 5; ++i) {
        service.scheduleEditSummary();
        scheduler->advance(std::chrono::seconds(1));
    }
    EXPECT_TRUE(summaries.empty());
    scheduler->advance(std::chrono::milliseconds(1999));
    EXPECT_TRUE(summaries.empty());
    scheduler->advance(std::chrono::milliseconds(1));
    // The five edits arrive as one summary, and the count starts again from zero afterwards.
    EXPECT_EQ(summaries, std::vector<qint64> { 5 });
    EXPECT_EQ(service.pendingEditCount(), 0);
}

TEST_F(MCPServiceTest, toolCallsHoldEveryOpenEngineUntilHalfASecondAfter)
{
    FakeEngines engines;
    MCPService service(environment());
    // With no document open there is no engine to hold, so the call leaves no timer behind.
    auto idle = service.runToolCall("document_list", std::nullopt);
    EXPECT_EQ(finishedValue(idle).content[0]["text"], "No documents are currently open in Glimmet.");
    EXPECT_EQ(scheduler->pendingCount(), 0u);

    const auto document = GlimmetDocument::makeNew();
    service.documentRegistry().registerDocument(document);
    auto &engine = *engines.made.at(0);
    // Forgets the calls made while the document was set up, so that what follows is due to the
    // tool call alone.
    engine.calls.clear();
    // No document has this id, so the call fails. The open engine is held all the same: the hold
    // depends neither on the document named nor on the outcome.
    auto call = service.runToolCall("design_set_background", json { { "documentId", "nope" } });
    const auto result = finishedValue(call);
    EXPECT_EQ(result.isError, true);
    EXPECT_EQ(engine.calls, QStringList { "beginTemporaryResume" });
    // 499 ms and then 1 ms pin the release to exactly half a second after the call.
    scheduler->advance(std::chrono::milliseconds(499));
    EXPECT_EQ(engine.calls, QStringList { "beginTemporaryResume" });
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(engine.calls, (QStringList { "beginTemporaryResume", "endTemporaryResume" }));
    // A failed call never counts as an edit.
    scheduler->advance(std::chrono::seconds(5));
    // Five seconds is longer than the three-second pause after which a counted edit would have
    // been summarised.
    EXPECT_TRUE(summaries.empty());
}

TEST_F(MCPServiceTest, eachCallsHoldEndsHalfASecondAfterThatCallWithOneTimerForAll)
{
    FakeEngines engines;
    MCPService service(environment());
    const auto document = GlimmetDocument::makeNew();
    service.documentRegistry().registerDocument(document);
    auto &engine = *engines.made.at(0);
    engine.calls.clear();
    // Waits for the task to finish before returning, so the half second of each hold starts at the
    // scheduler time at which the lambda was called.
    const auto call = [&] {
        auto task = service.runToolCall("design_set_background", json { { "documentId", "nope" } });
        (void)finishedValue(task);
    };
    const auto ends = [&] { return engine.calls.count(QStringLiteral("endTemporaryResume")); };
    // One call at 0 ms and two at 200 ms make holds that are due at 500 ms and 700 ms. The steps
    // below stop at 499, 500, 699 and 700 ms, just before and exactly on each due time.
    call();
    scheduler->advance(std::chrono::milliseconds(200));
    call();
    call();
    // However many calls wait, one timer waits for the first of them.
    EXPECT_EQ(scheduler->pendingCount(), 1u);
    // Holds are not merged: three calls resume the engine three times, and it has to see three
    // matching ends.
    EXPECT_EQ(engine.calls.count(QStringLiteral("beginTemporaryResume")), 3);
    scheduler->advance(std::chrono::milliseconds(299));
    EXPECT_EQ(ends(), 0);
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ends(), 1);
    scheduler->advance(std::chrono::milliseconds(199));
    EXPECT_EQ(ends(), 1);
    scheduler->advance(std::chrono::milliseconds(1));
    // Both holds taken at 200 ms end in the same turn, which brings the total from 1 to 3. With
    // nobody left to wait for, the timer is not set again.
    EXPECT_EQ(ends(), 3);
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST_F(MCPServiceTest, aToolThatThrowsAnswersWithAnErrorAndStillReleasesTheEngines)
{
    using MCPDesignTools::Services;
    // Services::shared() is state of the whole process, so the saved copy is put back when the
    // scope ends, also when an ASSERT leaves the test early. Being declared before the service,
    // the guard runs after the service has gone.
    struct Restore {
        Services saved = Services::shared();
        ~Restore() { Services::shared() = saved; }
    } restore;
    // One stand-in throws a standard exception from a synchronous handler, the other
    // something else from an asynchronous one.
    Services::shared().builtInPanoramaPaths = []() -> QStringList { throw std::runtime_error("disk gone"); };
    // An int carries no what() text, so the answer can say no more than that the tool failed. The
    // callback is not called either, so without handling of the exception the request would stay
    // unanswered.
    Services::shared().templates = [](std::function<void(MCPDesignTools::TemplateLibrary)>) { throw 42; };
    FakeEngines engines;
    MCPService service(environment());
    service.documentRegistry().registerDocument(GlimmetDocument::makeNew());
    service.start();
    AgentSocketClient agent(socketPath);
    ASSERT_TRUE(agent.isConnected());

    // The text of a standard exception follows the tool's name after a colon; for anything else
    // the sentence ends after "failed".
    const std::pair<const char *, const char *> rows[] {
        { "design_list_panoramas", "design_list_panoramas failed: disk gone" },
        { "design_list_templates", "design_list_templates failed." },
    };
    int id = 0;
    for (const auto &[tool, text] : rows) {
        // No initialize request came first on this connection; tool calls are answered all the
        // same.
        agent.request(++id, "tools/call", { { "name", tool }, { "arguments", json::object() } });
        const auto answer = agent.next();
        ASSERT_TRUE(answer) << tool << " never answered";
        EXPECT_EQ((*answer)["id"], id);
        EXPECT_EQ((*answer)["result"]["isError"], true) << answer->dump();
        EXPECT_EQ((*answer)["result"]["content"][0]["text"], text);
    }
    // One second is past the half second of both holds, so each of the two failed calls must have
    // released the engine once.
    scheduler->advance(std::chrono::seconds(1));
    EXPECT_EQ(engines.made.at(0)->calls.count("endTemporaryResume"), 2);
    EXPECT_TRUE(logLines().join('\n').contains("design_list_panoramas failed: disk gone"));

    // The session goes on.
    agent.request(++id, "tools/call", { { "name", "document_list" } });
    const auto listed = agent.next();
    ASSERT_TRUE(listed);
    // A successful answer may leave isError out, so a missing field counts as false.
    EXPECT_FALSE((*listed)["result"].value("isError", false));
}

// A long App Store Connect call through the real server: the agent that asked for progress
// hears each wait, and its "notifications/cancelled" reaches the call, which is never answered.
TEST_F(MCPServiceTest, aLongCallTellsItsWaitsAndEndsWhenTheAgentCancelsIt)
{
    using MCPDesignTools::Services;
    struct Restore {
        Services saved = Services::shared();
        ~Restore() { Services::shared() = saved; }
    } restore;
    using Access = MCPDesignTools::AppStoreConnectAccess;
    bool ended = false;
    bool elapsed = false;
    // A reference into the shared services: what is assigned through it is undone by the guard
    // above.
    Access &access = Services::shared().appStoreConnect;
    access.makeToken = [] { return QStringLiteral("token"); };
    // This lambda is a coroutine and reaches its captures through the closure stored in the
    // services, and through that the two flags of this test. Both must outlive the suspended call,
    // so the test waits for ended before it goes on to its end.
    access.uploadMetadata
        = [this, &ended, &elapsed](QString, QString, Access::MetadataTexts, QString, Access::Run run) -> QCoro::Task<> {
        // The callback may be empty, since not every caller wants to hear about waits. Here the
        // progress token of the request brings one along.
        if (run.onWait)
            run.onWait(QStringLiteral("App Store Connect asked to wait 60 minutes."));
        // The awaited flag tells whether the hour went by; cancelling resumes the coroutine early
        // with false.
        elapsed = co_await SchedulerSleep { scheduler, std::chrono::hours(1), run.cancellation };
        ended = true;
    };
    FakeEngines engines;
    MCPService service(environment());
    const auto document = GlimmetDocument::makeNew();
    service.documentRegistry().registerDocument(document);
    const std::string documentID = MCPDocumentRegistry::documentID(*document, nullptr).toStdString();
    service.start();
    AgentSocketClient agent(socketPath);
    ASSERT_TRUE(agent.isConnected());
    agent.request(1, "initialize",
        { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", "tester" }, { "version", "1" } } } });
    ASSERT_TRUE(agent.next());

    // The token in _meta is how an agent asks for progress. The server repeats it in its
    // notifications, so the agent can match them to this call.
    agent.request(2, "tools/call",
        { { "name", "asc_upload_metadata" },
            { "arguments", { { "documentId", documentID }, { "appStoreVersionId", "ver" }, { "locale", "en-US" } } },
            { "_meta", { { "progressToken", "publish-1" } } } });
    // The first line to arrive is the notification and not an answer: the call itself is suspended
    // in its hour-long wait.
    const auto progress = agent.next();
    ASSERT_TRUE(progress);
    EXPECT_EQ((*progress)["method"], "notifications/progress");
    EXPECT_EQ((*progress)["params"]["progressToken"], "publish-1");
    EXPECT_EQ((*progress)["params"]["message"], "App Store Connect asked to wait 60 minutes.");

    // requestId names the tools/call above. The message is a notification without an id of its
    // own, so it gets no answer either.
    agent.send({ { "jsonrpc", "2.0" }, { "method", "notifications/cancelled" }, { "params", { { "requestId", 2 } } } });
    // The wait ends on the scheduler's turn after the cancellation, not after its hour.
    EXPECT_TRUE(spinUntil([&] {
        // The event loop has to read the cancellation from the socket before the scheduler has
        // anything to resume, so the two take turns until the coroutine has ended.
        scheduler->runPending();
        return ended;
    }));
    EXPECT_FALSE(elapsed);
    // The ping acts as a fence: answers come in order on this connection, so a late answer to
    // request 2 would be read here in place of the one with id 3.
    agent.request(3, "ping");
    const auto next = agent.next();
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["id"], 3) << next->dump();
}

// A request line that nests `depth` arrays and objects in all.
std::string nestedRequest(int id, int depth, const std::string &method = "ping")
{
    // Three levels are there already: the request, its params and the arguments. Depth 4 gives
    // "x":[] and depth 64 gives 61 nested arrays. The depth must be at least 3, since a smaller
    // one would turn into a huge unsigned count.
    const auto arrays = std::size_t(depth - 3);
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method
        + R"(","params":{"name":"asc_list_apps","arguments":{"x":)" + std::string(arrays, '[')
        + std::string(arrays, ']') + "}}}";
}

// A 300 KB line of nesting used to overflow the stack while its params were copied.
TEST_F(MCPServiceTest, deeplyNestedLinesAreParseErrorsAndTheSessionGoesOn)
{
    MCPService service(environment());
    service.start();
    AgentSocketClient agent(socketPath);
    ASSERT_TRUE(agent.isConnected());
    // The limit lies somewhere from 64 to 128 levels: 64 must pass and 129 must not. Depth 150,000
    // needs 149,997 brackets each way, about 300 KB. Each depth is tried with two methods, so the
    // outcome cannot hang on what a method does with its params.
    const struct {
        int depth;
        const char *method;
        bool answered; // a result rather than a parse error
    } cases[] = {
        { 64, "ping", true },
        { 64, "tools/call", true },
        { 129, "ping", false },
        { 129, "tools/call", false },
        { 150'000, "ping", false },
        { 150'000, "tools/call", false },
    };
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + c.method);
        agent.sendLine(nestedRequest(++id, c.depth, c.method));
        const auto answer = agent.next();
        ASSERT_TRUE(answer);
        if (c.answered) {
            EXPECT_EQ((*answer)["id"], id);
            // A tool that fails still answers with a result whose isError is true, so the
            // tools/call without credentials counts as answered here.
            EXPECT_TRUE(answer->contains("result")) << answer->dump();
        } else {
            // -32700 is the JSON-RPC code for a parse error. The id is not compared, because a
            // line that was not parsed has none to give back.
            EXPECT_EQ((*answer)["error"]["code"], -32700) << answer->dump();
        }
    }
    // In a batch, under the version that has them.
    agent.request(++id, "initialize",
        { { "protocolVersion", "2025-03-26" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", "deep" }, { "version", "1" } } } });
    ASSERT_TRUE(agent.next());
    for (const int depth : { 129, 150'000 }) {
        const std::string deep = nestedRequest(++id, depth);
        // One array deep, so on its own this ping would be answered like the others.
        const std::string shallow = nestedRequest(++id, 4);
        // The line is parsed as a whole, so the shallow ping goes down with the deep one and a
        // single error object comes back. An extra answer would be picked up by a later read and
        // fail its check.
        agent.sendLine("[" + deep + "," + shallow + "]");
        const auto answer = agent.next();
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["error"]["code"], -32700) << answer->dump();
    }
    agent.request(++id, "ping");
    const auto pong = agent.next();
    ASSERT_TRUE(pong);
    EXPECT_EQ((*pong)["id"], id);
    EXPECT_EQ(service.connectedClients().size(), 1u);
}

// Answers to a peer that never reads used to be written with a blocking send on the main
// thread, which froze the whole application once the socket's buffer was full.
TEST_F(MCPServiceTest, aPeerThatStopsReadingFreezesNothingAndIsEndedPastItsQueueCap)
{
    MCPService service(environment());
    service.start();
    AgentSocketClient stuck(socketPath);
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 1; }));
    // Read while this is the only session, which is how the test knows that the id belongs to the
    // stuck client.
    const QUuid stuckSession = service.connectedClients().front().id;
    AgentSocketClient other(socketPath);
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 2; }));
    const QString requestLine = "[session " + stuckSession.toString(QUuid::WithoutBraces).toUpper().left(8)
        + "] Request received: tools/list";
    // Nobody reads the answers of the stuck client, so its log lines are what shows how many of
    // its requests were handled.
    const auto handled = [&] { return logLines().filter(requestLine).size(); };
    // Were the application frozen, the rescue lets it go on, and the test fails.
    TestSupport::Watchdog watchdog(TestSupport::hangBound, [&] { ::shutdown(stuck.descriptor(), SHUT_RDWR); });

    // About 15 MB of answers wait for the stuck peer: below the cap, the session stays.
    for (int i = 1; i <= 500; ++i)
        stuck.request(i, "tools/list");
    // At about 30 KB a listing, 500 answers come to some 15 MB and 600 to some 18 MB, so the cap
    // of 16 MB is crossed during the second round. Should the listing grow or shrink much, both
    // counts have to be chosen again.
    ASSERT_TRUE(spinUntil([&] { return handled() == 500; }));
    other.request(1, "ping");
    ASSERT_TRUE(other.next()) << "another session's ping waited";
    EXPECT_EQ(service.connectedClients().size(), 2u);

    // A hundred more pass 16 MB: the stuck session ends, the other goes on.
    for (int i = 501; i <= 600; ++i)
        stuck.request(i, "tools/list");
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 1; }));
    // The part that could freeze is over, so the watchdog must not fire during the checks that
    // follow. fired() then tells whether the session ended through the cap or through the rescue,
    // which would look the same in the list.
    watchdog.disarm();
    EXPECT_FALSE(watchdog.fired());
    EXPECT_NE(service.connectedClients().front().id, stuckSession);
    EXPECT_TRUE(logLines().join('\n').contains("MCP server error: the peer stopped reading"));
    other.request(2, "ping");
    const auto pong = other.next();
    ASSERT_TRUE(pong);
    EXPECT_EQ((*pong)["id"], 2);
}

// One line of 20,000 batched tool listings grew the application by gigabytes, and no other
// agent was answered for a minute. Past its bound a batch is refused and none of it runs;
// within it, its calls take turns with the other connections.
TEST_F(MCPServiceTest, aBatchPastItsBoundIsRefusedAndOneWithinItTakesTurnsWithOtherAgents)
{
    MCPService service(environment());
    service.start();
    AgentSocketClient batcher(socketPath);
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 1; }));
    // Taken before the second client connects, so front() can only be the batching one.
    const QString batcherPrefix
        = "[session " + service.connectedClients().front().id.toString(QUuid::WithoutBraces).toUpper().left(8) + "] ";
    AgentSocketClient other(socketPath);
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 2; }));
    // Batches belong to this protocol revision; the later one used in other tests no longer has
    // them.
    batcher.request(1, "initialize",
        { { "protocolVersion", "2025-03-26" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", "batcher" }, { "version", "1" } } } });
    ASSERT_TRUE(batcher.next());

    batcher.sendLine(toolsListBatch(20'000));
    // One error object answers the whole batch instead of an array with 20,000 entries; -32600 is
    // the JSON-RPC code for an invalid request.
    const auto refused = batcher.next();
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["error"]["code"], -32600) << refused->dump();
    EXPECT_NE((*refused)["error"]["message"].get<std::string>().find(
                  "at most " + std::to_string(MCPServer::maxBatchMessages) + " messages"),
        std::string::npos)
        << refused->dump();
    // A listing that ran would have left a line under this session's prefix. There is none, so not
    // even the first calls of the refused batch were carried out.
    EXPECT_TRUE(logLines().filter(batcherPrefix + "Request received: tools/list").isEmpty());

    // Both lines wait on their sockets before the server reads either.
    batcher.sendLine(toolsListBatch(MCPServer::maxBatchMessages));
    other.request(1, "ping");
    other.request(2, "resources/list");
    const auto pong = other.next();
    ASSERT_TRUE(pong);
    EXPECT_EQ(*pong, (json { { "jsonrpc", "2.0" }, { "id", 1 }, { "result", json::object() } }));
    // Reads the answer to resources/list, so that call is known to be in the log before the order
    // of the lines is examined.
    ASSERT_TRUE(other.next());
    const auto listed = batcher.next();
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->is_array()) << listed->dump().substr(0, 200);
    ASSERT_EQ(listed->size(), MCPServer::maxBatchMessages);
    for (std::size_t i = 0; i < listed->size(); ++i) {
        // The batch numbers its calls from 100 upwards, so this checks that the answers stand in
        // the order of the calls although other work came in between.
        EXPECT_EQ((*listed)[i]["id"], 100 + int(i));
        EXPECT_EQ((*listed)[i]["result"]["tools"].size(), MCPToolDefinitions::allTools().size());
    }
    // The other agent's calls came in among the batch's, not after it: so did its ping, before them.
    const QStringList requests = logLines().filter("Request received: ");
    const auto otherCall = std::find_if(requests.begin(), requests.end(),
        [](const QString &line) { return line.endsWith("Request received: resources/list"); });
    ASSERT_NE(otherCall, requests.end());
    // Log order is the order of handling. Had the batch run whole before the other agent's turn,
    // all its lines would come before that agent's call; fewer than half of them shows that the
    // turns were shared.
    const auto batchCallsBefore
        = std::count_if(requests.begin(), otherCall, [&](const QString &line) { return line.contains(batcherPrefix); });
    EXPECT_LT(batchCallsBefore, qsizetype(MCPServer::maxBatchMessages) / 2) << requests.join('\n').toStdString();
}

// A flood of connections may not take more than the cap; once they have gone, the next
// client is served.
TEST_F(MCPServiceTest, sessionsAreCappedAndAFloodLeavesAcceptingWorking)
{
    MCPService service(environment());
    service.start();
    std::vector<std::unique_ptr<AgentSocketClient>> flood;
    const auto cap = std::size_t(MCPSocketListener::maximumConnections);
    // Each client is awaited before the next one connects, so the count rises by one at a time and
    // the loop ends with exactly the cap in use.
    for (std::size_t i = 0; i < cap; ++i) {
        flood.push_back(std::make_unique<AgentSocketClient>(socketPath));
        ASSERT_TRUE(flood.back()->isConnected());
        ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == i + 1; }));
    }
    // These wait in the backlog.
    for (int i = 0; i < 4; ++i) {
        flood.push_back(std::make_unique<AgentSocketClient>(socketPath));
        // Connected as far as the kernel is concerned, though no session has been made for it.
        ASSERT_TRUE(flood.back()->isConnected());
    }
    // This spin is expected to run out of time: it gives the service a chance to take one client
    // too many and passes if that does not happen.
    EXPECT_FALSE(spinUntil([&] { return service.connectedClients().size() > cap; }, 300));
    EXPECT_EQ(service.connectedClients().size(), cap);

    // Destroying the clients closes their sockets, those in the backlog included. The service
    // notices through the event loop, hence the spin until the list is empty.
    flood.clear();
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().empty(); }));
    AgentSocketClient late(socketPath);
    ASSERT_TRUE(late.isConnected());
    late.request(1, "ping");
    const auto pong = late.next();
    ASSERT_TRUE(pong);
    EXPECT_EQ((*pong)["id"], 1);
}

// Forty connections of the same user that say nothing used to take every session for
// good, and no other agent got in. Once all are taken and another client waits, the
// session silent the longest (a minute or more) is closed for it, and the log says so.
TEST_F(MCPServiceTest, fortyIdleClientsLeaveRoomForANewOne)
{
    MCPService service(environment());
    service.start();
    // The cap is 32, the number that the log line checked further down spells out.
    const auto cap = std::size_t(MCPSocketListener::maximumConnections);
    std::vector<std::unique_ptr<AgentSocketClient>> idle;
    for (std::size_t i = 0; i < cap; ++i) {
        idle.push_back(std::make_unique<AgentSocketClient>(socketPath));
        ASSERT_TRUE(idle.back()->isConnected());
        ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == i + 1; }));
    }
    // These wait in the backlog, each with a ping it sent before it was taken.
    std::vector<std::unique_ptr<AgentSocketClient>> waiting;
    for (int i = 0; i < 8; ++i) {
        waiting.push_back(std::make_unique<AgentSocketClient>(socketPath));
        ASSERT_TRUE(waiting.back()->isConnected());
        waiting.back()->request(i, "ping");
    }
    // The clock moves a second at a time while the sockets have their turn.
    const auto onTheClock = [&](const std::function<bool()> &done) {
        // Handles socket events first and then moves the clock one second, up to ten minutes in
        // all. Jumping there in one step would make every session look equally silent before the
        // waiting pings could be read.
        for (int second = 0; second < 600; ++second) {
            if (done())
                return true;
            QCoreApplication::processEvents();
            scheduler->advance(std::chrono::seconds(1));
        }
        return spinUntil(done);
    };
    // Reading an answer takes it off the socket, so a client that has been answered must be
    // remembered; asking it again in the next round would find nothing.
    std::vector<bool> answered(waiting.size(), false);
    ASSERT_TRUE(onTheClock([&] {
        for (std::size_t i = 0; i < waiting.size(); ++i)
            answered[i] = answered[i] || waiting[i]->next(5).has_value();
        return std::ranges::all_of(answered, [](bool a) { return a; });
    }));
    // The scheduler's clock is taken to start at the zero time point. Reaching the limit first
    // shows that no session was closed before it had been silent long enough.
    EXPECT_GE(scheduler->now() - Clock::TimePoint {}, MCPService::idleSessionLimit);

    AgentSocketClient newcomer(socketPath);
    ASSERT_TRUE(newcomer.isConnected());
    newcomer.request(100, "initialize",
        { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", "late" }, { "version", "1" } } } });
    std::optional<json> welcome;
    ASSERT_TRUE(onTheClock([&] { return (welcome = newcomer.next(5)).has_value(); }));
    EXPECT_EQ((*welcome)["id"], 100);
    EXPECT_EQ((*welcome)["result"]["serverInfo"]["name"], "Glimmet");
    EXPECT_EQ(service.connectedClients().size(), cap);
    // Nine of the silent ones made room, each with its line in the log.
    const QStringList closed = logLines().filter(QStringLiteral("Closed this session, silent for "));
    // Eight waiting clients and the newcomer need nine places, and each place costs one idle
    // session.
    EXPECT_EQ(closed.size(), 9) << logLines().join('\n').toStdString();
    EXPECT_TRUE(
        closed.front().contains(QStringLiteral("all 32 connections were taken and another client was waiting")));
    const auto ended
        = [&] { return std::ranges::count_if(idle, [](const auto &client) { return client->hasEnded(); }); };
    // Counts among the idle clients alone: nine closures in the log and nine ended here mean that
    // none of the clients that had sent a ping was closed to make room.
    EXPECT_TRUE(spinUntil([&] { return ended() == 9; }));
    EXPECT_EQ(ended(), 9);
}

// Running out of descriptors is a shortage that passes: accepting pauses and goes on,
// with one log line, where it used to stop for good.
TEST_F(MCPServiceTest, runningOutOfDescriptorsPausesAcceptingInsteadOfEndingIt)
{
    QStringList lines;
    std::vector<int> handed;
    // The listener is used without a service, and the scheduler it receives is the one on which
    // its pauses are timed.
    MCPSocketListener listener(socketPath, scheduler);
    listener.setLogger([&](const QString &message, bool) { lines << message; });
    // The test keeps the descriptors it is handed and closes them itself at the end.
    listener.setClientConnected([&](int readFD, int) { handed.push_back(readFD); });
    ASSERT_FALSE(listener.start());

    // Created while descriptors are still to be had: socket() needs a free one, whereas the
    // connect() further down does not.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // No descriptor is free below the limit, so accept() fails with EMFILE: the gaps below
    // the highest one in use are filled, and the limit is set just above it.
    int highest = 0;
    // Entries in this folder are links whose targets, such as sockets, often exist under no path.
    // Qt lists such links when System is in the filter, and a missed one could put the highest
    // number too low.
    for (const QString &name :
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        highest = std::max(highest, name.toInt());
    std::vector<int> fillers;
    for (;;) {
        // open() hands out the lowest free number, so the gaps are filled from below. The first
        // number above the highest proves that none is left, and it is given back.
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (fd > highest) {
            ::close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    rlimit exhausted = saved;
    // The limit is one more than the largest number allowed: with 40 as the highest in use it
    // becomes 41, and every number from 0 to 40 is taken.
    exhausted.rlim_cur = rlim_t(highest + 1);
    // From here until the limit is restored there are no assertions: a failing ASSERT returns from
    // the test and would leave the whole process short of descriptors. The outcomes are kept in
    // variables and checked afterwards.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // The address was filled with zeros, so the copied path is terminated as long as it is shorter
    // than sun_path.
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    const QString failure = QStringLiteral("accept() failed: %1; accepting again shortly").arg(EMFILE);
    const bool logged = spinUntil([&] { return lines.contains(failure); });
    // Still short after the pause: it tries again, quietly.
    for (int i = 0; i < 3; ++i) {
        // Three pauses pass while the shortage lasts, so accepting is tried again and fails again.
        // The count of the log line below must still be 1.
        scheduler->advance(MCPSocketListener::transientErrorPause);
        QCoreApplication::processEvents();
    }
    const bool stillWaiting = handed.empty();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (int fd : fillers)
        ::close(fd);
    ASSERT_TRUE(connected);
    EXPECT_TRUE(logged) << lines.join('\n').toStdString();
    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(lines.count(failure), 1);

    // The client connected once and has been queued since. One more pause is enough for it to be
    // accepted, without connecting again.
    scheduler->advance(MCPSocketListener::transientErrorPause);
    ASSERT_TRUE(spinUntil([&] { return handed.size() == 1; }));
    for (int fd : handed)
        ::close(fd);
    ::close(client);
}

// A start used to probe the socket with a blocking connect, which never returned against
// an instance whose backlog a flood had filled: every later launch hung before its window.
TEST_F(MCPServiceTest, aStartAgainstAFullBacklogReturnsAtOnce)
{
    // bind() does not create folders, so the one the listener would otherwise make has to be there
    // first.
    QDir().mkpath(home.filePath("data/group"));
    ::chmod(QFile::encodeName(home.filePath("data/group")).constData(), 0700);
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // An instance that no longer accepts, with its backlog full.
    int hung = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(hung, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // With a backlog of 0 the queue is full after very few connections.
    ASSERT_EQ(::listen(hung, 0), 0);
    std::vector<int> queued;
    for (int i = 0; i < 16; ++i) {
        // A blocking connect would hang as soon as the queue is full; a non-blocking one fails
        // with EAGAIN, which is the sign that ends the loop. Sixteen is just an upper bound.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Kept before the connect is tried, so the descriptor that was turned away is closed at
        // the end as well.
        queued.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno == EAGAIN)
            break;
    }
    // Runs on a thread of its own, so a start that hangs leaves this one free to notice and to end
    // the wait.
    auto started = std::async(std::launch::async, [this] {
        MCPSocketListener listener(socketPath, scheduler);
        return listener.start();
    });
    const auto status = started.wait_for(TestSupport::hangBound);
    if (status != std::future_status::ready)
        ::close(std::exchange(hung, -1)); // lets the blocked probe go, so the test ends
    EXPECT_EQ(status, std::future_status::ready);
    const auto error = started.get();
    ASSERT_TRUE(error);
    // A full queue means that somebody owns the socket. Taking it for a stale file would let the
    // new instance replace the one in use.
    EXPECT_EQ(error->kind, MCPSocketError::Kind::alreadyServing);
    for (int fd : queued)
        ::close(fd);
    if (hung >= 0)
        ::close(hung);
}

// A second instance started while the first is still there keeps trying every two
// seconds, quietly, and serves once the first has gone, whether it quit or crashed.
TEST_F(MCPServiceTest, aSecondInstanceServesOnceTheFirstHasGone)
{
    for (const bool crashed : { false, true }) {
        SCOPED_TRACE(crashed ? "crashed" : "quit");
        fileLogger.flush();
        // The second round starts without the log of the first, so the failure line can be counted
        // as exactly one in each round.
        QFile::remove(fileLogger.logFilePath());
        // Held in an optional so that the service can be destroyed in the middle of the test, as a
        // quit would do.
        std::optional<MCPService> first;
        int crashing = -1;
        if (crashed) {
            QDir().mkpath(home.filePath("data/group"));
            const QByteArray path = QFile::encodeName(socketPath);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::copy(path.begin(), path.end(), address.sun_path);
            // A bare listening socket plays the instance that crashes: closing it does not remove
            // its file, just as when a process dies.
            crashing = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::bind(crashing, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(crashing, 8), 0);
        } else {
            first.emplace(environment());
            first->start();
            ASSERT_TRUE(first->isListening());
        }
        MCPService second(environment());
        second.setEnabled(true);
        EXPECT_FALSE(second.isListening());
        // Two retries fall due within these four seconds. Both fail, yet the log below holds a
        // single failure line, the one from the first attempt.
        scheduler->advance(std::chrono::seconds(2));
        scheduler->advance(std::chrono::seconds(2));
        EXPECT_FALSE(second.isListening());
        EXPECT_EQ(logLines().filter("Failed to start MCP service: Another Glimmet is already serving").size(), 1);

        // The first goes: a clean quit removes its socket, a crash leaves it behind.
        const QString listening = "MCP socket listening at " + socketPath;
        QCoreApplication::processEvents();
        // After a quit the first service has already logged such a line, and after a crash there
        // is none. Counting from here makes the check below work for both: one line more than
        // before.
        const auto listeningLines = logLines().filter(listening).size();
        if (crashed)
            ::close(crashing);
        else
            first.reset();
        EXPECT_EQ(QFileInfo::exists(socketPath), crashed);
        // Retries come every two seconds, so three seconds are sure to contain one.
        scheduler->advance(std::chrono::seconds(3));
        EXPECT_TRUE(second.isListening());
        EXPECT_TRUE(spinUntil([&] { return logLines().filter(listening).size() == listeningLines + 1; }));
        AgentSocketClient agent(socketPath);
        ASSERT_TRUE(agent.isConnected());
        agent.request(1, "ping");
        const auto pong = agent.next();
        ASSERT_TRUE(pong);
        EXPECT_EQ((*pong)["result"], json::object());
        second.setEnabled(false);
        EXPECT_EQ(scheduler->pendingCount(), 0u) << "no retry once turned off";
    }
}

// Agents name themselves and their tools: what they send is escaped and cut in the log,
// so it cannot forge lines or flood the file. The log is the user's alone.
TEST_F(MCPServiceTest, agentStringsReachTheLogAsOneBoundedLineInAPrivateFile)
{
    MCPService service(environment());
    service.start();
    AgentSocketClient agent(socketPath);
    // A newline followed by a timestamp and level would pass for a separate log entry, and the
    // escape sequence at the end would clear a terminal on which the log is shown.
    const std::string forged = "evil\n2025-01-01T00:00:00.000Z [ERROR] [MCPService] forged\x1b[2J";
    agent.request(1, "initialize",
        { { "protocolVersion", "2025-06-18" }, { "capabilities", json::object() },
            { "clientInfo", { { "name", forged }, { "version", std::string(5000, 'v') } } } });
    ASSERT_TRUE(agent.next());
    agent.request(2, "tools/call", { { "name", "bad\r\nname" } });
    ASSERT_TRUE(agent.next());

    const QStringList lines = logLines();
    // Anchored to the start of a line: the forged timestamp may appear inside the message, as the
    // next check expects, but must not begin an entry.
    EXPECT_TRUE(lines.filter(QRegularExpression("^2025-01-01T00:00:00")).isEmpty()) << lines.join('\n').toStdString();
    const QStringList initialized = lines.filter("Client initialized: evil\\n2025-01-01T00:00:00.000Z [ERROR]");
    ASSERT_EQ(initialized.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(initialized[0].contains("forged\\u001B[2J vvv"));
    EXPECT_TRUE(initialized[0].endsWith(QChar(0x2026)));
    // The cap applies to the message; the extra 100 leaves room for the timestamp, level, category
    // and ellipsis.
    EXPECT_LT(initialized[0].size(), MCPFileLogger::maxMessageLength + 100);
    EXPECT_EQ(lines.filter("Request received: bad\\r\\nname").size(), 1);

    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fileLogger.logFilePath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(home.filePath("Logs")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(MCPConnectedClient, rowsNameTheClientAsItDescribedItself)
{
    struct Case {
        std::optional<json> info;
        QString displayName;
        std::optional<QString> secondary;
    };
    // The title is shown first, then the name, then the placeholder, and an empty string counts as
    // missing. The second line holds the name if the title took its place, then the version:
    // "codex • v1.2" with a title, "v0.9" without one. A client with neither title nor name gets
    // no second line, even if it sent a version.
    const Case cases[] {
        { std::nullopt, "Connecting client", std::nullopt },
        { json { { "name", "codex" }, { "title", "Codex" }, { "version", "1.2" } }, "Codex",
            QString("codex \u2022 v1.2") },
        { json { { "name", "" }, { "title", "Codex" }, { "version", "" } }, "Codex", std::nullopt },
        { json { { "name", "codex" }, { "title", "" }, { "version", "" } }, "codex", std::nullopt },
        { json { { "name", "codex" }, { "version", "0.9" } }, "codex", QString("v0.9") },
        { json { { "name", "" }, { "version", "1" } }, "Connecting client", std::nullopt },
    };
    for (const Case &c : cases) {
        const auto row = MCPConnectedClient::make(QUuid::createUuid(), {}, {}, {}, {}, c.info, std::nullopt);
        EXPECT_EQ(row.displayName, c.displayName);
        EXPECT_EQ(row.secondaryIdentity, c.secondary);
    }
}

TEST(MCPConnectedClient, stateAndActivityFollowTheSession)
{
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    struct Case {
        std::optional<QDateTime> initializedAt;
        std::optional<QString> lastRequest;
        QString state;
        QString activity;
    };
    // The state depends on initializedAt alone. The activity shows the last request if there is
    // one, even before initialization; without one, initializedAt decides between waiting and
    // idle.
    const Case cases[] {
        { std::nullopt, std::nullopt, "Initializing", "Waiting for initialize request" },
        { std::nullopt, QString("tools/list"), "Initializing", "Last request: tools/list" },
        { when, std::nullopt, "Active", "Connected and idle" },
        { when, QString("design_list_artboards"), "Active", "Last request: design_list_artboards" },
    };
    for (const Case &c : cases) {
        const auto row
            = MCPConnectedClient::make(QUuid::createUuid(), when, c.initializedAt, when, c.lastRequest, {}, {});
        EXPECT_EQ(row.stateLabel(), c.state);
        EXPECT_EQ(row.activityLine(), c.activity);
    }
}

TEST(MCPConnectedClient, capabilitySummaryListsWhatWasDeclared)
{
    // An empty roots or elicitation object counts as declared, whereas an empty experimental one
    // adds nothing, since that entry shows how many items it has. Sampling lists tools before
    // context although the JSON object sorts its keys the other way. With nothing to show, the
    // result is nullopt and not an empty string.
    const std::pair<json, std::optional<QString>> cases[] {
        { { { "roots", json::object() }, { "sampling", { { "context", json::object() } } },
              { "elicitation", json::object() }, { "experimental", { { "a", json::object() }, { "b", 1 } } } },
            QString("roots \u2022 sampling[context] \u2022 elicitation \u2022 experimental[2]") },
        { { { "sampling", { { "context", 1 }, { "tools", 1 } } }, { "elicitation", { { "url", 1 } } } },
            QString("sampling[tools, context] \u2022 elicitation[url]") },
        { { { "experimental", json::object() } }, std::nullopt },
        { json::object(), std::nullopt },
    };
    for (const auto &[capabilities, expected] : cases)
        EXPECT_EQ(MCPConnectedClient::summary(capabilities), expected) << capabilities.dump();
}

TEST(MCPFileLogger, writesOneLinePerMessageAndRotatesPastTheLimit)
{
    QTemporaryDir home;
    // The clock is passed in and stands still, so whole lines can be compared, timestamp included.
    MCPFileLogger logger(home.path(), [] { return QDateTime(QDate(2025, 1, 31), QTime(9, 15, 42, 123), Qt::UTC); });
    logger.write("listening", "info", "SocketListener");
    logger.flush();
    EXPECT_EQ(
        readLines(logger.logFilePath()), QStringList { "2025-01-31T09:15:42.123Z [INFO] [SocketListener] listening" });

    // A line that exactly fills the file stays in it; one byte more starts a new file.
    // Messages are cut far below the limit, so the file is filled up to the last line first.
    const QString line = "2025-01-31T09:15:42.123Z [ERROR] [MCPService] filled\n";
    // The line is plain ASCII, so its length in characters, newline included, is its length in
    // bytes. What the file gains by the resize is filler.
    QFile::resize(logger.logFilePath(), MCPFileLogger::sizeLimit - line.size());
    logger.write("filled", "error", "MCPService");
    logger.flush();
    EXPECT_EQ(QFileInfo(logger.logFilePath()).size(), MCPFileLogger::sizeLimit);
    EXPECT_FALSE(QFileInfo::exists(home.filePath("mcp.1.log")));
    // The file is full at the start of every round, so each write rotates first. After round 3 the
    // current file holds round 3, mcp.1 round 2, mcp.2 round 1 and mcp.3 round 0; the file from
    // before the loop has been dropped, as there is no mcp.4.
    for (int i = 0; i < 4; ++i) {
        logger.write(QString("round %1").arg(i), "info", "MCPService");
        logger.flush();
        QFile::resize(logger.logFilePath(), MCPFileLogger::sizeLimit);
    }
    EXPECT_TRUE(QFileInfo::exists(home.filePath("mcp.3.log")));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("mcp.4.log")));
    // The message is on the first line, and the filler from the resize follows it.
    EXPECT_TRUE(readLines(home.filePath("mcp.1.log")).first().contains("round 2"));
    EXPECT_TRUE(readLines(logger.logFilePath()).first().contains("round 3"));
}

// Lines in a burst are written together: whether a flush or the logger's end asks for
// them, every one is in the file, in order, the burst's last one included.
TEST(MCPFileLogger, aBurstOfLinesIsWrittenWholeOnAFlushAndAsTheLoggerEnds)
{
    QTemporaryDir home;
    // Both rounds use the same folder, so the file of the first is removed before the second
    // begins.
    for (const bool flushed : { true, false }) {
        QFile::remove(home.filePath("mcp.log"));
        QStringList expected;
        {
            // The inner scope ends the logger before the file is read again. In the round without
            // a flush, its destructor is what must write the waiting lines; in the other it must
            // not write them twice.
            MCPFileLogger logger(
                home.path(), [] { return QDateTime(QDate(2025, 1, 31), QTime(9, 15, 42, 123), Qt::UTC); });
            for (int i = 0; i < 200; ++i) {
                logger.write(QString("call %1").arg(i), "info", "MCPService");
                expected << QString("2025-01-31T09:15:42.123Z [INFO] [MCPService] call %1").arg(i);
            }
            if (flushed) {
                logger.flush();
                EXPECT_EQ(readLines(logger.logFilePath()), expected) << "flushed";
            }
        }
        EXPECT_EQ(readLines(home.filePath("mcp.log")), expected) << (flushed ? "flushed" : "ended");
    }
}

TEST(MCPFileLogger, messagesBecomeOneLineOfBoundedLength)
{
    const struct {
        QString message;
        // A message of exactly the maximum length stays whole. One character more is cut back to
        // the maximum and marked with an ellipsis, so the result is one character longer than the
        // limit.
        QString logged;
    } cases[] = {
        { "plain text, unchanged", "plain text, unchanged" },
        { "two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab" },
        { QString("esc\x1b[31m nul") + QChar(0) + "del\x7f" + QChar(0x85) + "end",
            "esc\\u001B[31m nul\\u0000del\\u007F\\u0085end" },
        { QString::fromUtf8("caf\u00e9 \U0001F600"), QString::fromUtf8("caf\u00e9 \U0001F600") },
        { QString(MCPFileLogger::maxMessageLength, u'x'), QString(MCPFileLogger::maxMessageLength, u'x') },
        { QString(MCPFileLogger::maxMessageLength + 1, u'x'),
            QString(MCPFileLogger::maxMessageLength, u'x') + QChar(0x2026) },
        // A character outside the basic plane is never cut in half.
        { QString(MCPFileLogger::maxMessageLength - 1, u'x') + QString::fromUtf8("\U0001F600\U0001F600"),
            QString(MCPFileLogger::maxMessageLength - 1, u'x') + QString::fromUtf8("\U0001F600") + QChar(0x2026) },
    };
    // In the last case the first emoji takes two UTF-16 units, the last one allowed and the one
    // after it. A cut at the limit would split the pair, so it is kept whole, the second emoji is
    // dropped and the ellipsis follows.
    for (const auto &c : cases)
        EXPECT_EQ(MCPFileLogger::loggable(c.message), c.logged) << c.message.left(40).toStdString();
}

} // namespace
