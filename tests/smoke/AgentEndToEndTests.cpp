// Starts the real glimmet program with its agent server on, and drives it the way an
// agent host does: through the glimmet-mcp bridge, with the project's own MCP client.
#include "appstore/ASCKeychainStore.h"
#include "appstore/AppASCSettings.h"
#include "canvas/translation/CloudModelConfig.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/mcp/MCPClient.h"
#include "platform/mcp/MCPFdTransport.h"
#include "tests/smoke/QuickLookReading.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/SpinUntil.h"
#include "translation/AppTranslationSettings.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace AgentEndToEndSecrets {

// A secret as the Secret Service API passes it: (oayays).
struct Secret {
    // The fields stand in the order of the signature: o for the path, ay for each of the two byte
    // arrays, s for the text. Both streaming operators follow this order, so a field moved here
    // has to move in both of them.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Besides writing values, this operator tells Qt what the type looks like: registration runs it on
// a default-made Secret and takes the D-Bus signature from what it writes. Begin and end of the
// structure give the parentheses in (oayays); without them the service would see four separate
// arguments.
inline QDBusArgument &operator<<(QDBusArgument &argument, const Secret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Reads the fields back in the order they were written. Registering the type with Qt D-Bus takes
// both directions, so this one is needed even though save() just sends secrets.
inline const QDBusArgument &operator>>(const QDBusArgument &argument, Secret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace AgentEndToEndSecrets

// The macro specialises a Qt template, so it stands at global scope and names the type with its
// namespace. It lets a Secret travel inside a QVariant, as save() sends it.
Q_DECLARE_METATYPE(AgentEndToEndSecrets::Secret)

using nlohmann::json;

namespace {

// The client's answers arrive through the event loop.
using TestSupport::spinUntil;

// A Secret Service of the launched program's own, on a private session bus: the program
// sees no account another test of the suite stores meanwhile, nor the desktop's keyring.
class PrivateSecretService
{
public:
    // Takes things down in the reverse order of start(): the keyring first, then this process's
    // connection, then the bus. Watching the keyring leave needs both the connection and the bus,
    // so neither may go earlier.
    ~PrivateSecretService()
    {
        // The keyring daemon started here, by its id; it would also leave with its bus.
        if (m_keyring > 0 && ::kill(m_keyring, SIGTERM) == 0) {
            // Looks up the connection that start() opened under this name; it doesn't open a
            // second one.
            QDBusConnection bus(m_connection);
            // kill() merely sends the signal, and the daemon has detached itself, so it is no
            // child that could be waited for. Its service name vanishing from the bus is the sign
            // that it has let go.
            spinUntil([&] { return !bus.interface()->isServiceRegistered("org.freedesktop.secrets").value(); }, 10000);
        }
        // The name is empty when start() was never called or gave up before the bus printed its
        // address.
        if (!m_connection.isEmpty())
            QDBusConnection::disconnectFromBus(m_connection);
        // A polite request first, then a kill after ten seconds. The last wait collects the killed
        // process before the QProcess is destroyed; when the first wait already succeeded it
        // returns at once.
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            if (!m_bus.waitForFinished(10000))
                m_bus.kill();
            m_bus.waitForFinished(10000);
        }
    }

    // Empty when it came up, else why not.
    QString start()
    {
        // A known address means the bus is already up, so a second call does nothing. Derived
        // fixtures rely on this: they call start() early to store secrets, and the base SetUp
        // calls it again.
        if (!address.isEmpty())
            return {};
        if (!m_folder.isValid())
            return "no private folder";
        // The runtime folder is made readable, writable and enterable for its owner alone, as is
        // expected of an XDG_RUNTIME_DIR.
        QDir().mkpath(m_folder.filePath("runtime"));
        QFile::setPermissions(
            m_folder.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Without forking, the daemon stays the child that m_bus can terminate later. It prints
        // its address on descriptor 1, which is the output read here, so the first full line means
        // that the bus has an address to connect to.
        m_bus.start("dbus-daemon", { "--session", "--nofork", "--nopidfile", "--print-address=1" });
        if (!m_bus.waitForStarted() || !spinUntil([&] { return m_bus.canReadLine(); }))
            return "no dbus-daemon";
        // readLine() keeps the line break, which must not become part of the address.
        address = QString::fromUtf8(m_bus.readLine()).trimmed();
        // Qt keeps connection names for the whole process, and connecting under a used name would
        // hand back the old connection. The random part gives each fixture of the test run its
        // own.
        m_connection = "glimmet-e2e-secrets-" + QUuid::createUuid().toString(QUuid::Id128);
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_connection);
        if (!bus.isConnected())
            return "the private bus did not connect";

        // This process starts the daemon and then ends, because of --daemonize. A local QProcess
        // is therefore enough, and the daemon's own id has to be asked from the bus further down.
        QProcess keyring;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // The three variables tie the daemon to the private bus and keep its stored keyring and
        // its runtime files in the private folder, away from those of the desktop session.
        variables.insert("DBUS_SESSION_BUS_ADDRESS", address);
        variables.insert("XDG_DATA_HOME", m_folder.filePath("data"));
        variables.insert("XDG_RUNTIME_DIR", m_folder.filePath("runtime"));
        keyring.setProcessEnvironment(variables);
        keyring.start("gnome-keyring-daemon", { "--unlock", "--components=secrets", "--daemonize" });
        if (!keyring.waitForStarted())
            return "no gnome-keyring-daemon";
        // With --unlock the daemon reads the keyring's password from its standard input up to the
        // end of the stream. Closing the channel marks that end; left open, the daemon would go on
        // waiting.
        keyring.write("glimmet-tests");
        keyring.closeWriteChannel();
        keyring.waitForFinished(20000);
        // The started process can be done before the detached daemon has claimed its name, so the
        // name is waited for before a call is sent to it.
        if (!spinUntil([&] { return bus.interface()->isServiceRegistered("org.freedesktop.secrets").value(); }))
            return "the keyring did not register on the private bus";
        // The bus knows which process owns the name; that is the detached daemon and not the
        // process started above. The destructor signals this id.
        m_keyring = pid_t(bus.interface()->servicePid("org.freedesktop.secrets").value());

        // Qt can't marshal these two types until they are registered. The map is the a{ss} of an
        // item's attributes, the Secret is the structure CreateItem takes.
        qDBusRegisterMetaType<AgentEndToEndSecrets::Secret>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusMessage opening = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession");
        // The "plain" algorithm exchanges no keys, so its input is an empty string, wrapped in a
        // variant because the method's signature asks for one.
        opening << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = bus.call(opening);
        // A good reply has two arguments, the algorithm's output and the session's object path.
        // The count is checked first because the path is taken from index 1.
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
            return "no Secret Service session: " + opened.errorMessage();
        m_session = qvariant_cast<QDBusObjectPath>(opened.arguments()[1]);
        return {};
    }

    // Stored as the platform keychain stores its items, so the program's keychain reads them.
    void save(const QString &service, const QString &account, const QByteArray &bytes)
    {
        // Items in the Secret Service are found by their attributes, so these three pairs decide
        // whether the program's lookup matches. The label below is for people to read and plays no
        // part in the search.
        const QMap<QString, QString> attributes { { "service", service }, { "account", account },
            { "xdg:schema", "app.glimmet.GenericPassword" } };
        const QVariantMap properties { { "org.freedesktop.Secret.Item.Label", service + " " + account },
            { "org.freedesktop.Secret.Item.Attributes", QVariant::fromValue(attributes) } };
        // Call this after start() has returned an empty text: it uses the named connection and the
        // session opened there. The item goes to the collection behind the "default" alias.
        QDBusMessage creating = QDBusMessage::createMethodCall("org.freedesktop.secrets",
            "/org/freedesktop/secrets/aliases/default", "org.freedesktop.Secret.Collection", "CreateItem");
        // The parameters are empty because a plain session has none. The closing true asks the
        // service to replace an item with equal attributes, so saving one account twice leaves one
        // item with the newer bytes.
        creating << properties
                 << QVariant::fromValue(AgentEndToEndSecrets::Secret { m_session, {}, bytes, "text/plain" }) << true;
        // The call blocks until the service replies. An error reply becomes an exception, which
        // the fixtures turn into a test failure with ASSERT_NO_THROW.
        const QDBusMessage created = QDBusConnection(m_connection).call(creating);
        if (created.type() != QDBusMessage::ReplyMessage)
            throw std::runtime_error(created.errorMessage().toStdString());
    }

    // Empty until the bus has printed it. The fixture passes it to the launched program, and
    // start() reads it as the mark of an earlier start.
    QString address;

private:
    QTemporaryDir m_folder { QStringLiteral("/tmp/gm-e2e-keyring-XXXXXX") };
    QProcess m_bus;
    // Zero until the bus has named the daemon. The destructor tests for a positive id because
    // kill() with id 0 would signal this process's whole group, the test itself included.
    pid_t m_keyring = 0;
    QString m_connection;
    QDBusObjectPath m_session;
};

// glimmet-mcp as a child whose standard streams the client talks over.
class Bridge
{
public:
    // Spawns the child with two pipes: it reads its standard input from the first and writes its
    // standard output to the second. When a pipe can't be made, both descriptors and the process
    // id stay -1.
    Bridge(const QProcessEnvironment &environment)
    {
        int toChild[2];
        int fromChild[2];
        // The flag closes these four descriptors in the child when it starts its program, while
        // the copies made by dup2 below don't carry it and live on as its standard streams.
        // Otherwise the child would hold the writing end of its own input and never see that input
        // end.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The texts are all stored before a pointer to one of them is taken. Growing this vector
        // moves its strings, and pointers taken in the same loop would be left dangling.
        std::vector<std::string> variables;
        for (const QString &entry : environment.toStringList())
            variables.push_back(entry.toStdString());
        std::vector<char *> envp;
        for (auto &variable : variables)
            envp.push_back(variable.data());
        // The null pointer is how the spawned program finds the end of its environment.
        envp.push_back(nullptr);
        // argv wants writable characters, so the literal is copied into a string that lives until
        // the spawn is over.
        std::string program = GLIMMET_MCP_EXECUTABLE;
        char *argv[] = { program.data(), nullptr };
        // posix_spawn reports failure through its return value and leaves the id unspecified then.
        // Setting -1 keeps the destructor from signalling some other process.
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        // The parent then closes the two ends that belong to the child. With its own copy of the
        // output's writing end open, it would not see the end of the stream when the child exits.
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        // From here on the caller looks after these two descriptors; this class doesn't close
        // them. The fixture gives them to a transport that it tells to own them.
        input = toChild[1];
        output = fromChild[0];
    }
    // Asks the child to end and then waits without a time limit, which also collects it so that no
    // zombie stays behind. After a failed spawn the id is -1 and nothing is done.
    ~Bridge()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Both names are seen from the child: the client writes to input and reads from output.
    int input = -1;
    int output = -1;

private:
    pid_t m_pid = -1;
};

// Each test gets a program, bus and home folder of its own. A call goes from the test's client
// through the pipes to the bridge and on to the program, and its answer returns the same way into
// a callback while the event loop turns. Derived fixtures change the program's start by filling in
// automation, appVariables, settings or secrets before this SetUp runs.
class AgentEndToEnd : public testing::Test
{
protected:
    void SetUp() override
    {
        // This environment is shared by the bridge and the program, so both find the same home.
        // "data" becomes XDG_DATA_HOME and points to the data folder below the temporary home;
        // config and cache follow the same pattern.
        environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "data", "config", "cache" })
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QString(name).toUpper()), home.filePath(name));
        environment.insert("GLIMMET_MCP_NO_LAUNCH", "1");
        // Values from the shell that runs the tests must not lead the bridge to a socket or
        // catalog outside this home.
        environment.remove("GLIMMET_MCP_SOCKET");
        environment.remove("GLIMMET_MCP_CATALOG");
        // The file lies where the program will look with XDG_CONFIG_HOME set as above, so the
        // server is already enabled at its first start.
        QSettings settings(home.filePath("config/Glimmet/Glimmet.ini"), QSettings::IniFormat);
        settings.setValue("mcp_enabled", true);
        // The Agent Import Folder, as the settings pane stores it.
        settings.setValue("MCPImportFolderBookmark", importFolder());
        // Writes the file now. The settings object lives until the end of SetUp, and the program
        // is started and reads the file before that.
        settings.sync();
        QDir().mkpath(importFolder());

        // The suite's own runs have both daemons (scripts/test), so a missing one is a failure.
        const QString why = secrets.start();
        ASSERT_TRUE(why.isEmpty()) << "no private Secret Service: " << why.toStdString();
        // A copy, so that the private bus and the automation reach the program while the bridge
        // keeps the plain environment.
        QProcessEnvironment appEnvironment = environment;
        appEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", secrets.address);
        // The bus is the program's own, and the test writes its items unscoped.
        appEnvironment.remove("GLIMMET_KEYCHAIN_SCOPE");
        appEnvironment.insert("GLIMMET_AUTOMATION", automation);
        // Entered after the values above, so an entry of a derived fixture wins over them.
        for (const auto &[name, value] : appVariables)
            appEnvironment.insert(name, value);
        // With an X display present the platform is fixed to xcb, whatever the outer environment
        // asked for. Without one, the inherited choice stands.
        if (appEnvironment.contains("DISPLAY"))
            appEnvironment.insert("QT_QPA_PLATFORM", "xcb");
        app.setProcessEnvironment(appEnvironment);
        app.start(QStringLiteral(GLIMMET_EXECUTABLE));
        ASSERT_TRUE(app.waitForStarted());
        const QString container = home.filePath("data/group.app.glimmet");
        // The running process is not yet a listening one. Both files have to be there before the
        // bridge starts; on a timeout the program's error output becomes the failure message.
        ASSERT_TRUE(spinUntil([&] {
            return QFileInfo::exists(container + "/mcp.sock") && QFileInfo::exists(container + "/mcp-tools.json");
        })) << app.readAllStandardError().toStdString();

        bridge = std::make_unique<Bridge>(environment);
        client = std::make_shared<MCPClient>("end-to-end", "1.0");
        std::optional<MCPResponse> connected;
        // The transport takes the reading end first: the child's output is what the client reads,
        // and the child's input is what it writes. It owns both descriptors from now on.
        client->connect(
            std::make_shared<MCPFdTransport>(bridge->output, bridge->input, MCPFdTransport::Ownership::owned),
            [&](const MCPResponse &response) { connected = response; });
        ASSERT_TRUE(spinUntil([&] { return connected.has_value(); }));
        // An answer alone isn't enough, since a refused connection is answered too. The error is
        // dereferenced for the message, which is evaluated on failure.
        ASSERT_TRUE(connected->ok()) << connected->error->message;
    }
    // gtest runs this even when SetUp stopped early or skipped, so each step has to bear a part
    // that was never made. The client leaves first, then the bridge, then the program, so that no
    // end is pulled away from a partner still talking.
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
    json call(const std::string &tool, json arguments = json::object(),
        int milliseconds = int(TestSupport::hangBound.count()))
    {
        // Turns the asynchronous call into a waiting one by spinning the event loop until the
        // callback has filled this slot. A tool that fails still comes back as a result with
        // isError set; null stands for a timeout or an error of the protocol itself, which lets
        // tests tell the two apart.
        std::optional<MCPResponse> answer;
        client->callTool(tool, arguments, [&](const MCPResponse &response) { answer = response; });
        if (!spinUntil([&] { return answer.has_value(); }, milliseconds) || !answer->ok())
            return nullptr;
        return answer->result;
    }

    // Stored in the program's settings as the folder for agents, so the tests put their
    // screenshots here and export to folders below it.
    QString importFolder() const { return home.filePath("import"); }

    // Declared first and therefore destroyed last, after the processes that keep files in it. The
    // folder is removed with the object.
    QTemporaryDir home { QStringLiteral("/tmp/gm-e2e-XXXXXX") };
    // Handed to the program in GLIMMET_AUTOMATION as steps separated by semicolons. A derived
    // fixture replaces it in its constructor, which runs before SetUp.
    QString automation = "wait-shown";
    // Set before SetUp, for the program only.
    std::map<QString, QString> appVariables;
    // Stands before app so that it is destroyed after it: the bus outlives the program that uses
    // it, also when TearDown was cut short.
    PrivateSecretService secrets;
    QProcessEnvironment environment;
    QProcess app;
    std::unique_ptr<Bridge> bridge;
    std::shared_ptr<MCPClient> client;
};

// Gives an empty text for the null that call() returns, so a check of the text's start fails with
// a readable message and the test need not look for null first.
std::string firstText(const json &result)
{
    return result.is_object() && !result["content"].empty() ? result["content"][0].value("text", "") : "";
}

// The JSON after a result's message line.
json jsonAfterMessage(const json &result)
{
    // Cuts at the first line break, so "Added device X" followed by a line with an object yields
    // that object. Text without a break is parsed whole. Parsing doesn't throw: bad text gives a
    // discarded value, which is neither object nor array.
    const std::string text = firstText(result);
    const auto newline = text.find('\n');
    return json::parse(newline == std::string::npos ? text : text.substr(newline + 1), nullptr, false);
}

// Walks the basic path of an agent: list the tools, make a document, work on it by its id. It also
// pins down the wording of the expected failures, which an agent reads as text.
TEST_F(AgentEndToEnd, anAgentListsToolsAndWorksOnADocument)
{
    std::optional<MCPResponse> listed;
    client->listTools(std::nullopt, [&](const MCPResponse &response) { listed = response; });
    ASSERT_TRUE(spinUntil([&] { return listed.has_value(); }));
    ASSERT_TRUE(listed->ok());
    // The exact number and the first place are part of the contract, so adding, removing or moving
    // a tool to the front means changing these lines.
    ASSERT_EQ(listed->result["tools"].size(), 50u);
    EXPECT_EQ(listed->result["tools"][0]["name"], "app_get_context");

    const json created = call("document_create");
    ASSERT_TRUE(firstText(created).starts_with("New document created.\n- id: untitled-")) << created.dump();
    const std::string text = firstText(created);
    // Takes the id from its "untitled-" up to the end of its line. With "New document created.", a
    // line break and "- id: untitled-1", the id starts at 28 and the next break is at 38, so 10
    // characters are taken. Without a later break the rest of the text is taken.
    const std::string id
        = text.substr(text.find("untitled-"), text.find('\n', text.find("- id:")) - text.find("untitled-"));

    // One row per step; the design tools add theirs as they come.
    struct Step {
        std::string tool;
        json arguments;
        bool isError;
        std::string textStart;
    };
    // The rows run in order on the one document made above. The two reading steps succeed; a save
    // without a path, an unknown id and a request without an account must come back as tool errors
    // and not as lost answers.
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
        // A result that leaves isError out counts as a success, so the comparison works for both
        // forms.
        EXPECT_EQ(result.value("isError", false), step.isError) << result.dump();
        EXPECT_TRUE(firstText(result).starts_with(step.textStart)) << result.dump();
    }
    const json listing = json::parse(firstText(call("document_list")));
    // One entry shows that the steps above, the failed save included, neither added a document nor
    // dropped the one created.
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0]["id"], id);
}

// A design session of an agent on a saved document: a template, texts, a device with a
// screenshot from the import folder, a background, a shape, an export and a save.
class AgentDesignSession : public AgentEndToEnd
{
protected:
    // The program makes a document and saves it at package() before it reports itself shown, so
    // the tests find a document with a path. Using package() here works because the base class,
    // and with it home, is already constructed.
    AgentDesignSession() { automation = "new;save-as:" + package() + ";wait-shown"; }
    QString package() const { return home.filePath("Design.glimmet"); }
};

// Builds one board step by step and then checks it from three sides: the state the program
// reports, the picture on disk and the document's snapshot after the save.
TEST_F(AgentDesignSession, anAgentDesignsExportsAndSavesADocument)
{
    // The picture has to lie in the import folder before the device step names its path.
    QImage screenshot(258, 559, QImage::Format_RGB32);
    screenshot.fill(QColor(20, 120, 220));
    ASSERT_TRUE(screenshot.save(importFolder() + "/home.png"));

    const json listing = json::parse(firstText(call("document_list")), nullptr, false);
    ASSERT_TRUE(listing.is_array() && listing.size() == 1) << listing.dump();
    ASSERT_EQ(listing[0].value("path", ""), package().toStdString());
    const std::string document = listing[0]["id"];
    // Taken before the new board is made, because the document may start with boards of its own.
    // The end of the test expects one more than this.
    const int startingArtboards = listing[0].value("artboardCount", -1);

    const std::string created = firstText(call("design_create_artboard",
        { { "documentId", document }, { "name", "Home" }, { "sizePresetId", "app_store_iphone" } }));
    ASSERT_TRUE(created.starts_with("Artboard created.\n- id: ")) << created;
    // Skips the six characters of "- id: " and takes the 36 of the id behind them. The check above
    // has made sure that the marker is there.
    const std::string artboard = created.substr(created.find("- id: ") + 6, 36);
    const json board { { "documentId", document }, { "artboardId", artboard } };
    // Works on a copy of the two ids, so each step starts from the same base. A key in extra
    // replaces the one in the base.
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
    // The device's id stands in the JSON below the message line. The screenshot step needs it to
    // say which device is meant.
    const std::string modelId = jsonAfterMessage(device).value("id", "");

    struct Step {
        std::string tool;
        json arguments;
        std::string textStart;
    };
    // The order counts: the device exists before its screenshot is set, the design is complete
    // before the export, and the save comes last so that its time can be compared with the
    // picture's.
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
    // Stays null when the loop never reaches a usable export answer, which the check for an object
    // after the loop then reports.
    json exported;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.tool);
        // Rendering a realistic device through software GL takes its time on a busy machine.
        const json result = call(step.tool, step.arguments, 180000);
        ASSERT_TRUE(result.is_object());
        EXPECT_FALSE(result.value("isError", false)) << result.dump();
        EXPECT_TRUE(firstText(result).starts_with(step.textStart)) << result.dump();
        // Kept for the checks below, since the loop drops each result before the next step.
        if (step.tool == "design_export_artboards")
            exported = json::parse(firstText(result), nullptr, false);
    }

    // Reads the board back through another tool, so the text is looked for in the program's own
    // state and not in the answer that reported its creation.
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
    // The reported path has its links resolved, so the folder is resolved as well before the two
    // are compared; a linked /tmp would otherwise make them differ.
    EXPECT_TRUE(png.startsWith(QDir(importFolder()).canonicalPath())) << png.toStdString();
    const QImage picture(png);
    // Measured on the file itself, while the next check covers the width the program reported. A
    // picture that can't be loaded has size 0 by 0 and fails here.
    EXPECT_EQ(picture.size(), QSize(1320, 2868));
    EXPECT_EQ(exported["files"][0]["widthPx"], 1320);

    const json snapshot
        = json::parse(firstText(call("document_snapshot", { { "documentId", document } })), nullptr, false);
    EXPECT_EQ(snapshot.value("artboardCount", 0), startingArtboards + 1);
    EXPECT_EQ(snapshot.value("path", ""), package().toStdString());
    EXPECT_TRUE(QFileInfo(package()).lastModified() >= QFileInfo(png).lastModified()) << "saved after the export";
}

// Every save an agent makes gets the package's Quick Look files of what it saved, while the
// program stays open: a file manager's programs read them after each document_save.
TEST_F(AgentDesignSession, everyAgentSaveGetsQuickLookFilesOfWhatItSaved)
{
    const json listing = json::parse(firstText(call("document_list")), nullptr, false);
    ASSERT_TRUE(listing.is_array() && listing.size() == 1) << listing.dump();
    const std::string document = listing[0]["id"];
    // The first save shows that the files are made, the second that they are made anew: by then an
    // older complete set may already lie in the package.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::string created = firstText(call("design_create_artboard",
            { { "documentId", document }, { "name", "Board " + std::to_string(round) },
                { "sizePresetId", "app_store_iphone" } },
            180000));
        ASSERT_TRUE(created.starts_with("Artboard created.")) << created;
        const json saved = call("document_save", { { "documentId", document } }, 180000);
        ASSERT_TRUE(firstText(saved).starts_with("Document saved successfully.")) << saved.dump();
        const json snapshot
            = json::parse(firstText(call("document_snapshot", { { "documentId", document } })), nullptr, false);
        const int artboards = snapshot.value("artboardCount", 0);
        ASSERT_GE(artboards, round);
        // The cover, then one page per artboard: the preview shows the saved state.
        QuickLookShown shown;
        // The save may answer before the files are written, so the package is read again and
        // again. The page count tells the new files from the old ones: with three boards the
        // preview must reach four pages, and the set from before still has three.
        EXPECT_TRUE(spinUntil(
            [&] {
                // Kept outside the lambda so that the failure message can show the last reading.
                shown = readQuickLook(package());
                return shown.complete() && shown.previewPages == 1 + artboards;
            },
            180000))
            << "pages " << shown.previewPages << ", " << shown.errors.toStdString();
    }
}

// A tool's answer that is no error.
bool succeeded(const json &result)
{
    // The null of an unanswered call is no object and so counts as failed.
    return result.is_object() && !result.value("isError", false);
}

// Headlines above the 64 pixels at which Qt stops caching glyphs, exported by the running
// program as users run it: a board of plain black with one white headline and nothing else.
class AgentHeadlines : public AgentDesignSession
{
protected:
    // Leaves a black board with a single white text, so that the tests can judge the picture by
    // counting light pixels. The ids of document, board and headline are kept in members for them.
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp leaves that function alone and comes back here.
        // Without the check below, the calls would go on with a client that may not exist.
        AgentDesignSession::SetUp();
        if (HasFatalFailure())
            return;
        const json listing = json::parse(firstText(call("document_list")), nullptr, false);
        ASSERT_TRUE(listing.is_array() && listing.size() == 1) << listing.dump();
        document = listing[0]["id"];
        const std::string created = firstText(call("design_create_artboard",
            { { "documentId", document }, { "name", "Headline" }, { "sizePresetId", "app_store_iphone" } }));
        ASSERT_TRUE(created.starts_with("Artboard created.\n- id: ")) << created;
        artboard = created.substr(created.find("- id: ") + 6, 36);

        // The starter texts and devices go, so that only the headline can ink the board.
        const json state = json::parse(firstText(call("design_get_artboard", on(artboard))), nullptr, false);
        // The loops go over this copy of the state, so removing blocks and devices in the program
        // doesn't disturb them.
        ASSERT_TRUE(state.is_object()) << state.dump();
        for (const auto &block : state["textBlocks"])
            ASSERT_TRUE(succeeded(call("design_remove_text_block", on(artboard, { { "textBlockId", block["id"] } }))));
        for (const auto &device : state["devices"])
            ASSERT_TRUE(succeeded(call("design_remove_device", on(artboard, { { "modelId", device["id"] } }))));
        ASSERT_TRUE(
            succeeded(call("design_set_background", on(artboard, { { "type", "color" }, { "colorHex", "#000000" } }))));
        // Without a textBlockId the tool creates a block and returns its id below the message
        // line. White on black puts the glyphs far above the brightness limit of lightPixels().
        const json headline = call("design_upsert_text_block",
            on(artboard,
                { { "string", "Headline" }, { "fontFamily", "DejaVu Sans" }, { "weight", "bold" },
                    { "sizePt", headlinePoints }, { "colorHex", "#FFFFFF" }, { "paddingTop", headlineTopPercent } }));
        ASSERT_TRUE(firstText(headline).starts_with("Created text block ")) << headline.dump();
        headlineBlock = jsonAfterMessage(headline).value("id", "");
        ASSERT_FALSE(headlineBlock.empty()) << headline.dump();
    }

    // The headline board's German variant, as the agent lists it; empty when there is none.
    std::string germanVariant()
    {
        // Variants are listed as boards of their own that name their base in parentId. Both the
        // parent and the code must match, so a German variant of another board isn't taken. An
        // answer that is no array is treated as an empty list and ends in the failure below.
        const json boards
            = json::parse(firstText(call("design_list_artboards", { { "documentId", document } })), nullptr, false);
        for (const auto &entry : boards.is_array() ? boards : json::array())
            if (entry.value("parentId", "") == artboard && entry.value("variationCode", "") == "de")
                return entry.value("id", "");
        ADD_FAILURE() << "no German variant in " << boards.dump();
        return {};
    }

    // Builds the arguments for a tool that works on one board. It reads the document member at
    // each call, so it follows the new id after a document was reopened.
    json on(const std::string &board, json extra = json::object()) const
    {
        json arguments { { "documentId", document }, { "artboardId", board } };
        arguments.update(extra);
        return arguments;
    }

    // The exported pictures of the boards, in the order given.
    std::vector<QImage> exportBoards(const std::vector<std::string> &boards, const QString &into)
    {
        // Each call names its own folder below the import folder, so pictures of an earlier export
        // aren't overwritten. An answer without files gives an empty list, and the callers check
        // the number before they index it.
        const json result = call("design_export_artboards",
            { { "documentId", document }, { "artboardIds", boards },
                { "outputDir", (importFolder() + "/" + into).toStdString() } },
            180000);
        const json exported = json::parse(firstText(result), nullptr, false);
        std::vector<QImage> pictures;
        if (!exported.is_object() || !exported.contains("files"))
            return pictures;
        for (const auto &file : exported["files"])
            pictures.emplace_back(QString::fromStdString(file.value("path", "")));
        return pictures;
    }

    // The rows the headline's line takes: it starts at its top inset, one line of glyphs high.
    QRect headlineBand(const QImage &picture) const
    {
        // On a picture 2868 pixels high the band starts at row 860, which is 30 percent, 860.4,
        // cut down. Its height is 60 points times 2 pixels times 1.3 for the line, 156 rows, so it
        // ends at row 1015.
        const int top = int(picture.height() * headlineTopPercent / 100);
        return QRect(0, top, picture.width(), int(headlinePoints * 2 * 1.3));
    }

    // Counts pixels with a grey value above 128, so the dark edge of a smoothed glyph isn't
    // counted. bottom() and right() of a QRect are the last row and column inside it, hence the
    // comparison with <=.
    static int lightPixels(const QImage &picture, const QRect &box)
    {
        int light = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                light += qGray(picture.pixel(x, y)) > 128;
        return light;
    }

    // 120 pixels at full size: a layout point is two pixels.
    static constexpr double headlinePoints = 60;
    // A percentage of the board's height. The same value goes to the tool as paddingTop and into
    // headlineBand(), which keeps the drawn text and the measured band together.
    static constexpr double headlineTopPercent = 30;
    // Not fixed for the whole test: a document that is closed and opened again is looked up anew
    // and its id stored here.
    std::string document;
    std::string artboard;
    std::string headlineBlock;
};

// Catches a large headline that is not drawn or drawn in the wrong place. The upper check leaves
// ten rows free next to the band, so for a band from row 860 it looks at rows 0 to 849 and expects
// no light pixel at all.
TEST_F(AgentHeadlines, aHeadlineOf120PixelsIsInkedInsideItsBoxAndNowhereElse)
{
    const auto pictures = exportBoards({ artboard }, "out");
    ASSERT_EQ(pictures.size(), 1u);
    const QImage &picture = pictures[0];
    ASSERT_EQ(picture.size(), QSize(1320, 2868));
    const QRect band = headlineBand(picture);
    // "Headline" in bold at 120 pixels covers tens of thousands of pixels.
    EXPECT_GT(lightPixels(picture, band), 20000) << "the headline is drawn";
    EXPECT_EQ(lightPixels(picture, QRect(0, 0, picture.width(), band.top() - 10)), 0);
    EXPECT_EQ(lightPixels(picture, QRect(0, band.bottom() + 10, picture.width(), picture.height())), 0);
}

// Checks both that the variant draws its own words and that the translation changes nothing above
// the headline, so a difference can't come from another part of the board.
TEST_F(AgentHeadlines, aTranslatedHeadlineExportsAnotherPictureThanItsBase)
{
    // Automatic translation is off because the text is set by hand below; the test needs no
    // translation service to answer.
    ASSERT_TRUE(succeeded(call("localization_add_language",
        { { "documentId", document }, { "languageCode", "de" }, { "autoTranslate", false } })));
    const std::string variant = germanVariant();
    ASSERT_FALSE(variant.empty());
    // The variant is addressed by its own board id, but the text block keeps the id it has on the
    // base board.
    const json set = call("localization_set_translated_text",
        on(variant, { { "textBlockId", headlineBlock }, { "translatedString", "Schlagzeile" } }));
    ASSERT_TRUE(succeeded(set)) << set.dump();

    // The files come back in the order the boards were asked for: index 0 is the base, index 1 the
    // German variant.
    const auto pictures = exportBoards({ artboard, variant }, "two-languages");
    ASSERT_EQ(pictures.size(), 2u);
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    const QRect band = headlineBand(pictures[0]);
    EXPECT_GT(lightPixels(pictures[1], band), 20000) << "the translated headline is drawn";
    EXPECT_NE(pictures[0].copy(band), pictures[1].copy(band)) << "the two languages differ inside the headline";
    EXPECT_EQ(pictures[0].copy(0, 0, pictures[0].width(), band.top() - 10),
        pictures[1].copy(0, 0, pictures[1].width(), band.top() - 10))
        << "and nowhere above it";
}

// A built-in panorama the agent sets on the board is drawn behind the white headline, and it
// is still drawn after the document was saved and opened again.
TEST_F(AgentHeadlines, aBuiltInBackgroundIsExportedBeforeAndAfterTheDocumentIsReopened)
{
    const json set = call(
        "design_set_background", on(artboard, { { "type", "image" }, { "builtInId", "background-pano-1" } }), 180000);
    ASSERT_TRUE(succeeded(set)) << set.dump();
    // The argument serves twice, as the label in a failure and as the name of the export folder,
    // so the two exports don't share a file.
    const auto expectLilac = [&](const char *when) {
        SCOPED_TRACE(when);
        const auto pictures = exportBoards({ artboard }, when);
        ASSERT_EQ(pictures.size(), 1u);
        // Smooth scaling to a single pixel gives roughly the average colour of the board. Black,
        // white and any grey between have equal blue and green and no saturation, so a board whose
        // background wasn't drawn fails the checks below.
        const QColor mean = pictures[0].scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
        EXPECT_LT(mean.lightness(), 235) << mean.name().toStdString();
        EXPECT_GT(mean.blue(), mean.green()) << mean.name().toStdString();
        EXPECT_GT(mean.saturation(), 20) << mean.name().toStdString();
    };
    expectLilac("new");
    // Closing comes after the save has answered, so what is opened next is read from the package
    // and the background must have been stored with it.
    ASSERT_TRUE(succeeded(call("document_save", { { "documentId", document } }, 180000)));
    ASSERT_TRUE(succeeded(call("document_close", { { "documentId", document } }, 60000)));
    const json opened = call("document_open", { { "path", package().toStdString() } }, 180000);
    ASSERT_TRUE(succeeded(opened)) << opened.dump();
    const json listing = json::parse(firstText(call("document_list")), nullptr, false);
    ASSERT_TRUE(listing.is_array() && listing.size() == 1) << listing.dump();
    // The lambda exports through this member and must be given the reopened document's id. The
    // board's id is used unchanged, so it has to survive saving and opening.
    document = listing[0]["id"];
    expectLilac("reopened");
}

// The source headline is edited while the canvas shows the source layer: the other
// language's picture, drawn before its translation is current, comes with a word saying so.
TEST_F(AgentHeadlines, anExportAfterASourceEditSaysTheTranslationIsNotCurrent)
{
    ASSERT_TRUE(succeeded(call("localization_add_language",
        { { "documentId", document }, { "languageCode", "de" }, { "autoTranslate", false } })));
    const std::string variant = germanVariant();
    ASSERT_FALSE(variant.empty());
    ASSERT_TRUE(succeeded(call("localization_set_translated_text",
        on(variant, { { "textBlockId", headlineBlock }, { "translatedString", "Schlagzeile" } }))));
    // Naming the existing block turns the call into an edit. Its id stays the same, and with it
    // the link to the German text set above.
    const json edited = call(
        "design_upsert_text_block", on(artboard, { { "textBlockId", headlineBlock }, { "string", "Newsflash" } }));
    ASSERT_TRUE(succeeded(edited)) << edited.dump();

    const json result = call("design_export_artboards",
        { { "documentId", document }, { "artboardIds", { artboard, variant } },
            { "outputDir", (importFolder() + "/after-edit").toStdString() } },
        180000);
    const json exported = json::parse(firstText(result), nullptr, false);
    ASSERT_TRUE(exported.is_object() && exported.contains("files")) << result.dump();
    ASSERT_EQ(exported["files"].size(), 2u);
    const QImage source(QString::fromStdString(exported["files"][0].value("path", "")));
    const QImage german(QString::fromStdString(exported["files"][1].value("path", "")));
    ASSERT_EQ(source.size(), german.size());
    const QRect band = headlineBand(source);
    EXPECT_GT(lightPixels(source, band), 20000) << "the new headline is drawn";
    // Nothing translates German here (it is translated by hand): its picture carries either
    // the source's words or the translation of the earlier headline, and the export says so.
    bool reported = false;
    // The answer lists boards by id, so the report is matched with the variant and not just taken
    // as present. A missing list is read as empty and leaves the flag false.
    for (const auto &entry : exported.value("translationsNotCurrent", json::array()))
        reported = reported || entry.value("artboardId", "") == variant;
    EXPECT_TRUE(reported) << exported.dump();
    EXPECT_TRUE(
        exported.value("warning", "").starts_with("Exported before these translations were current: German (Headline"))
        << exported.dump();
    EXPECT_NE(source.copy(band), german.copy(band)) << "the earlier translation is what German shows";
}

// The same headlines, translated by a cloud model: the suite's fake at a loopback address,
// set as the program's default translation as the settings pane stores it.
class AgentCloudHeadlines : public AgentHeadlines
{
protected:
    // All of this has to be in place before the base SetUp starts the program: the answering
    // server, the settings that name it and the key for it.
    void SetUp() override
    {
        // The fake's translation is predictable: "Headline" for the target "de" comes back as "de:
        // Headline", and that is the text the tests wait for.
        server.route({}, "/v1/responses",
            TestSupport::LoopbackHttpServer::translator(
                [](const QString &input, const QString &target) { return target + ": " + input; }));
        CloudModelConfig model;
        model.id = QUuid::createUuid();
        model.name = "Loopback";
        model.preset = CloudModelPreset::custom;
        model.baseURL = server.url("/v1").toString();
        model.model = "fake-translator";
        // The base SetUp opens the same file later and adds its own keys; these three stay because
        // QSettings merges with what the file already holds.
        QSettings settings(home.filePath("config/Glimmet/Glimmet.ini"), QSettings::IniFormat);
        settings.setValue("translation.defaultEngine", "openAI");
        settings.setValue("translation.cloud.configs", QString::fromStdString(json(std::vector { model }).dump()));
        // The id is written in capitals without braces, here and in the account name of the key
        // below. The two have to agree, as they link the chosen model with its key.
        settings.setValue("translation.cloud.defaultConfigID", model.id.toString(QUuid::WithoutBraces).toUpper());
        settings.sync();
        // The model's key, in the program's keychain under the account the settings pane
        // stores it in.
        const QString why = secrets.start();
        ASSERT_TRUE(why.isEmpty()) << "no private Secret Service: " << why.toStdString();
        // Needs the session that start() has just opened. The base SetUp calls start() again,
        // which then returns at once and leaves this item in place.
        ASSERT_NO_THROW(secrets.save(AppTranslationSettings::keychainService,
            "cloud_api_key:" + model.id.toString(QUuid::WithoutBraces).toUpper(), "sk-loopback"));
        AgentHeadlines::SetUp();
    }

    // The headline's translation in the variant, as the agent reads it; empty when none.
    std::string translatedHeadline(const std::string &variant)
    {
        // The variant's block has the id of the source block, so the headline is found by that id.
        // An answer that is no object is treated as a board without texts, which lets a waiting
        // loop simply ask again.
        const json state = json::parse(firstText(call("design_get_artboard", on(variant))), nullptr, false);
        for (const auto &block : state.is_object() ? state.value("textBlocks", json::array()) : json::array())
            if (block.value("id", "") == headlineBlock)
                return block.value("translatedString", "");
        return {};
    }

    // Runs in the test's own process and answers while spinUntil turns the event loop. TearDown
    // has stopped the program before this member is destroyed.
    TestSupport::LoopbackHttpServer server;
};

// The issue a user met: the source headline is edited while the canvas shows the source
// layer, then the other language is exported. Its picture either shows the new headline's
// translation or comes with a word that its translation is not current; once the model has
// answered, it shows the translation and nothing is said.
TEST_F(AgentCloudHeadlines, aSourceEditOnTheSourceLayerReachesTheOtherLanguagesExport)
{
    // autoTranslate is left out here, and the program is expected to translate by itself; the wait
    // below needs the model's answer to have reached the variant.
    const json added = call("localization_add_language", { { "documentId", document }, { "languageCode", "de" } });
    ASSERT_TRUE(succeeded(added)) << added.dump();
    const std::string variant = germanVariant();
    ASSERT_FALSE(variant.empty());
    ASSERT_TRUE(spinUntil([&] { return translatedHeadline(variant) == "de: Headline"; }))
        << translatedHeadline(variant);

    const json edited = call(
        "design_upsert_text_block", on(artboard, { { "textBlockId", headlineBlock }, { "string", "Newsflash" } }));
    ASSERT_TRUE(succeeded(edited)) << edited.dump();
    // Returns the whole answer and not just the pictures, because the notes about outdated
    // translations stand beside the list of files.
    const auto exportBoth = [&](const std::string &into) {
        const json result = call("design_export_artboards",
            { { "documentId", document }, { "artboardIds", { artboard, variant } },
                { "outputDir", importFolder().toStdString() + "/" + into } },
            180000);
        return json::parse(firstText(result), nullptr, false);
    };
    const auto pictures = [](const json &exported) {
        std::vector<QImage> images;
        for (const auto &file : exported.is_object() ? exported.value("files", json::array()) : json::array())
            images.emplace_back(QString::fromStdString(file.value("path", "")));
        return images;
    };

    // Exported right after the edit, while the model may or may not have answered yet. Both
    // outcomes are allowed, so the check below accepts either the report or a German headline that
    // differs from the source.
    const json atOnce = exportBoth("at-once");
    const auto first = pictures(atOnce);
    ASSERT_EQ(first.size(), 2u) << atOnce.dump();
    ASSERT_EQ(first[0].size(), first[1].size());
    const QRect band = headlineBand(first[0]);
    EXPECT_GT(lightPixels(first[0], band), 20000) << "the new headline is drawn";
    bool reported = false;
    for (const auto &entry : atOnce.value("translationsNotCurrent", json::array()))
        reported = reported || entry.value("artboardId", "") == variant;
    EXPECT_TRUE(reported || first[0].copy(band) != first[1].copy(band)) << atOnce.dump();

    // Waits for the new text itself. The variant still holds "de: Headline" at first, so waiting
    // for just some translation would end too early.
    ASSERT_TRUE(spinUntil([&] { return translatedHeadline(variant) == "de: Newsflash"; }))
        << "the edit on the source layer is translated again: " << translatedHeadline(variant);
    const json later = exportBoth("translated");
    const auto second = pictures(later);
    ASSERT_EQ(second.size(), 2u) << later.dump();
    // The key must be gone altogether; an empty list would fail here too.
    EXPECT_FALSE(later.contains("translationsNotCurrent")) << later.dump();
    EXPECT_GT(lightPixels(second[1], band), 20000) << "the translated headline is drawn";
    EXPECT_NE(second[0].copy(band), second[1].copy(band)) << "German shows its own headline";
    // The source board wasn't touched between the two exports, so its headline has to come out
    // pixel for pixel the same.
    EXPECT_EQ(second[0].copy(band), first[0].copy(band)) << "the source headline is the same in both exports";
}

// The account settings' secrets, written through to the private Secret Service.
class PrivateSecretStore final : public ASCSecretStore
{
public:
    // The store keeps a reference, so the service must outlive it. In the fixture the service is a
    // member and the store lives inside SetUp.
    explicit PrivateSecretStore(PrivateSecretService &service)
        : m_service(service)
    {
    }
    // Answers from the copy in memory and never asks the keyring, so it knows what was saved
    // through this object and nothing else.
    std::optional<QByteArray> read(const QString &account) const override
    {
        const auto found = m_saved.constFind(account);
        return found == m_saved.cend() ? std::nullopt : std::optional(*found);
    }
    QStringList listAccounts() const override { return m_saved.keys(); }
    void save(const QByteArray &data, const QString &account) override
    {
        // The keyring comes first: when that call throws, the copy in memory isn't changed and
        // doesn't claim an account that the program can't find. The service name is the default
        // one of the keychain store.
        m_service.save(ASCKeychainStore::defaultService, account, data);
        m_saved.insert(account, data);
    }
    // Forgotten here only: the keyring goes with its bus.
    void remove(const QString &account) override { m_saved.remove(account); }

private:
    PrivateSecretService &m_service;
    QHash<QString, QByteArray> m_saved;
};

// The format catalog of an app whose iPhone screenshots (1320 × 2868) and Header artwork
// (4320 × 1080) go through the asset library.
std::vector<json> agentLibraryCatalog()
{
    // Smallest and largest size are equal, so a format admits exactly one size. The file limit 1
    // << 26 is 67,108,864.
    const auto format = [](const char *id, int width, int height, const char *type) {
        return json { { "specId", id },
            { "dimensions",
                { { "minWidth", width }, { "maxWidth", width }, { "minHeight", height }, { "maxHeight", height } } },
            { "compatiblePlacementTypes", json::array({ type }) }, { "alphaAllowed", false },
            { "fileExtensions", json::array({ "png" }) }, { "maxFileSize", 1 << 26 } };
    };
    // Ties a placement type to its asset category, and its group to the format that fits there.
    const auto type = [](const char *id, const char *category, const char *group, const char *formatID) {
        return json { { "placementTypeId", id }, { "acceptsAssetCategories", json::array({ category }) },
            { "specMappings",
                json::array({ { { "placementGroupId", group }, { "specs", json::array({ formatID }) } } }) } };
    };
    // Sets how many images one group may hold for a placement type: ten for the iPhone
    // screenshots, one for the Header.
    const auto policy = [](const char *type, const char *group, int count) {
        return json { { "placementType", type },
            { "groupLimits", json::array({ { { "groupIds", json::array({ group }) }, { "maxCount", count } } }) } };
    };
    // The sections refer to each other by id, so a name has to be spelled alike in all of them.
    // "iphone69" is defined as a format and used by the screenshot type; "IPHONE_69" is defined as
    // a group and used by both the type and its limit.
    return { json { { "attributes",
        { { "imageSpecs",
              json::array({ format("iphone69", 1320, 2868, "APP_SCREENSHOT"),
                  format("hdr", 4320, 1080, "PRODUCT_PAGE_HEADER_ASSET") }) },
            { "placementProfileGroups",
                json::array({ { { "placementProfileGroupId", "IPHONE_69" }, { "platform", "IPHONE_APP_STORE" },
                                  { "displayClassId", "IPHONE_DYNAMIC_ISLAND_LARGE_DISPLAY" } },
                    { { "placementProfileGroupId", "ART" }, { "platform", "ANY" } } }) },
            { "placementTypes",
                json::array({ type("APP_SCREENSHOT", "APP_SCREENSHOTS_AND_PREVIEWS", "IPHONE_69", "iphone69"),
                    type("PRODUCT_PAGE_HEADER_ASSET", "CREATIVE_ASSETS", "ART", "hdr") }) },
            { "features",
                json::array({ { { "featureId", "APP_STORE_VERSIONS" },
                    { "placementPolicies",
                        json::array({ policy("APP_SCREENSHOT", "IPHONE_69", 10),
                            policy("PRODUCT_PAGE_HEADER_ASSET", "ART", 1) }) } } }) } } } } };
}

// An agent that uploads to App Store Connect through the real program: the fake runs in
// this process on the real clock (the waits turn the event loop, so it answers), and its
// account is in the program's keychain.
class AgentAppStoreSession : public AgentEndToEnd
{
protected:
    // Fills the fake and the keyring first and starts the program last, so that its first look
    // already finds the account and the server.
    void SetUp() override
    {
        // The skip leaves this function at once, so no program is started. TearDown still runs and
        // finds nothing to stop.
        if (!hasOpenGL())
            GTEST_SKIP() << "no OpenGL context to render the screenshots";
        // The suite's own runs have both daemons (scripts/test), so a missing one is a failure.
        const QString why = secrets.start();
        ASSERT_TRUE(why.isEmpty()) << "no private Secret Service: " << why.toStdString();
        const auto &account = fake.addAccount();
        // The records hang together by their ids: both localizations belong to version ver-1,
        // which belongs to app-1, and the asset library is filed under the same app.
        fake.apps = { { "app-1", "com.example.planner", "Planner" } };
        fake.versions = { { "ver-1", "app-1", "1.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt } };
        fake.appInfos = { { "info-1", "app-1", { "en-US", "de-DE" } } };
        fake.localizations = { { "loc-en", "ver-1", "en-US" }, { "loc-de", "ver-1", "de-DE" } };
        fake.assetLibraries["app-1"] = "lib";
        fake.refData = agentLibraryCatalog();

        // As the account sheet adds it.
        UserDefaults defaults("agent-e2e-asc-" + QUuid::createUuid().toString(QUuid::Id128));
        // The account is added by the program's own settings class, here in the test's process.
        // Its secrets pass through the store into the private keyring, in the form the program
        // expects; the defaults have a random name and so hold nothing from another run.
        AppASCSettings settings(
            std::make_shared<PrivateSecretStore>(secrets), defaults, Clock::system(), [] { return ASCAPIClient {}; });
        ASSERT_NO_THROW(settings.addAccount(
            "Planner Team", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem)));

        // Directs the program to the fake and gives it the authority file that belongs to the
        // fake's certificate. Being in appVariables, they have to be set before the base SetUp
        // copies them.
        appVariables = { { "GLIMMET_ASC_BASE_URL", fake.baseURL().toString() },
            { "GLIMMET_ASC_CA_FILE", fake.authorityFile() } };
        AgentEndToEnd::SetUp();
    }

    // The tool call is sent; the answer lands in the returned slot.
    std::shared_ptr<std::optional<MCPResponse>> send(const std::string &tool, json arguments)
    {
        // Returns before the answer is there, so a test can change the fake while the tool is
        // still at work. The callback holds a share of the slot, which therefore stays valid
        // however late the answer comes.
        auto answer = std::make_shared<std::optional<MCPResponse>>();
        client->callTool(tool, arguments, [answer](const MCPResponse &response) { *answer = response; });
        return answer;
    }

    // The phases of the publish runs' journals, sorted.
    std::vector<std::string> journalPhases() const
    {
        // Reads the journals the program leaves in its data folder and skips the files for images
        // and retries. A journal that can't be parsed or lacks a phase must not look like a
        // finished one; sorting makes the list independent of the file names.
        std::vector<std::string> phases;
        const QDir folder(home.filePath("data/Glimmet/Asset Library Recovery"));
        for (const QString &name : folder.entryList({ "*.json" }, QDir::Files)) {
            if (name.startsWith("image-") || name.startsWith("retry-"))
                continue;
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                phases.push_back(json::parse(file.readAll().toStdString(), nullptr, false).value("phase", "?"));
        }
        std::ranges::sort(phases);
        return phases;
    }

    // The group's placements in order, as "image:state".
    std::vector<std::string> placed(const QString &localization, const QString &group) const
    {
        // An image img-1 in state ACTIVE gives "img-1:ACTIVE", and a placement without an image
        // starts with "-". The placement's own id is left out, so a restored image compares equal
        // although it was placed anew.
        std::vector<std::string> found;
        for (const auto &placement : fake.placementsOf(localization)) {
            if (placement.group == group)
                found.push_back((placement.imageID.value_or("-") + ":" + placement.state).toStdString());
        }
        return found;
    }

    FakeAppStoreConnect fake { Clock::system() };
};

// First uploads both languages and the Header with success and remembers the placements. Then it
// makes the fake fail one new placement and expects the program to put everything back as
// remembered.
TEST_F(AgentAppStoreSession, anAgentUploadsATwoLanguageDocumentAndAFailedConfirmationRestoresThePlacements)
{
    // Shows that the program has read the account from the private keyring; without it the uploads
    // below could not begin.
    const json credentials = json::parse(firstText(call("asc_check_credentials")), nullptr, false);
    ASSERT_EQ(credentials.value("hasCredentials", false), true) << credentials.dump();
    EXPECT_EQ(credentials.value("activeAccount", ""), "Planner Team");

    const std::string made = firstText(call("document_create"));
    ASSERT_TRUE(made.starts_with("New document created.\n- id: untitled-")) << made;
    const std::string document
        = made.substr(made.find("untitled-"), made.find('\n', made.find("- id:")) - made.find("untitled-"));
    // An ASSERT can't be used in a lambda that returns a value, so a bad answer is noted here and
    // too short a text gives an empty id, which the caller asserts on. The 42 is the 6 characters
    // of the marker plus the 36 of the id.
    const auto artboard = [&](const char *name, const char *preset) {
        const std::string text = firstText(call(
            "design_create_artboard", { { "documentId", document }, { "name", name }, { "sizePresetId", preset } }));
        EXPECT_TRUE(text.starts_with("Artboard created.\n- id: ")) << text;
        return text.size() >= 42 ? text.substr(text.find("- id: ") + 6, 36) : std::string();
    };
    const std::string phone = artboard("Home", "app_store_iphone");
    const std::string header = artboard("Header", "app_store_header");
    ASSERT_FALSE(phone.empty() || header.empty());
    const json german = call("localization_add_language",
        { { "documentId", document }, { "languageCode", "de" }, { "autoTranslate", false } });
    ASSERT_TRUE(german.is_object() && !german.value("isError", false)) << german.dump();

    // Rendering through software GL takes its time on a busy machine.
    const int rendering = 180000;
    const auto screenshots = [&](const char *locale) {
        return json { { "documentId", document }, { "appStoreVersionId", "ver-1" }, { "locale", locale } };
    };
    struct Upload {
        const char *tool;
        json arguments;
        QString processedFormat;
        std::string textStart;
    };
    // The Header upload takes one board, while the screenshot uploads name just version and locale
    // and leave the choice of boards to the tool.
    json headerArguments = screenshots("en-US");
    headerArguments["artboardId"] = header;
    // Each row carries the format the fake shall assign to the image it receives. It has to suit
    // the board being sent, since the catalog ties each placement type to one format.
    const std::vector<Upload> uploads {
        { "asc_upload_screenshots", screenshots("en-US"), "iphone69",
            "Uploaded 1 screenshot(s) for locale 'en-US'.\n" },
        { "asc_upload_screenshots", screenshots("de-DE"), "iphone69",
            "Uploaded 1 screenshot(s) for locale 'de-DE'.\n" },
        { "asc_upload_creative_asset", headerArguments, "hdr", "Uploaded and verified Header for " },
    };
    for (const Upload &upload : uploads) {
        SCOPED_TRACE(upload.tool + std::string(" ") + upload.arguments["locale"].get<std::string>());
        // Set before the call, because the fake processes the image while the tool is waiting for
        // its answer.
        fake.defaultProcessedSpecId = upload.processedFormat;
        const json result = call(upload.tool, upload.arguments, rendering);
        ASSERT_TRUE(result.is_object()) << "no answer";
        EXPECT_FALSE(result.value("isError", false)) << result.dump();
        EXPECT_TRUE(firstText(result).starts_with(upload.textStart)) << result.dump();
    }
    const auto english = placed("loc-en", "IPHONE_69");
    const auto deutsch = placed("loc-de", "IPHONE_69");
    const auto artwork = placed("loc-en", "ART");
    ASSERT_EQ(english.size(), 1u);
    ASSERT_EQ(deutsch.size(), 1u);
    ASSERT_EQ(artwork.size(), 1u);
    for (const auto &placement : { english[0], deutsch[0], artwork[0] })
        EXPECT_TRUE(placement.ends_with(":ACTIVE")) << placement;
    // Looks at the bytes that really arrived. The catalog forbids transparency, and its two
    // formats allow exactly these two sizes.
    for (const auto &image : fake.libraryImages) {
        const QImage received = QImage::fromData(image.received, "PNG");
        EXPECT_FALSE(received.hasAlphaChannel()) << image.fileName.toStdString();
        EXPECT_TRUE(received.size() == QSize(1320, 2868) || received.size() == QSize(4320, 1080))
            << image.fileName.toStdString();
    }
    // Every journal ended with its group read back, and stays as its record.
    const std::vector<std::string> verified = journalPhases();
    EXPECT_FALSE(verified.empty());
    EXPECT_TRUE(std::ranges::all_of(verified, [](const std::string &phase) { return phase == "verified"; }));

    // The agent changes the English screenshot and uploads it again; App Store Connect
    // leaves the new placement unconfirmed and then fails it.
    ASSERT_EQ(firstText(call("design_set_background",
                  { { "documentId", document }, { "artboardId", phone }, { "type", "gradient" },
                      { "topHex", "#102030" }, { "bottomHex", "#F0E0D0" } })),
        "Background updated to gradient.");
    fake.defaultProcessedSpecId = "iphone69";
    // The next placement stays in progress, which holds the program in its confirming step until
    // the test decides how it ends.
    fake.newPlacementState = "PROCESSING";
    const std::size_t imagesBefore = fake.libraryImages.size();
    // Sent without waiting: the fake has to be changed while this call is running, and call()
    // would not return before it was over.
    const auto answer = send("asc_upload_screenshots", screenshots("en-US"));
    std::optional<QString> failedPlacement;
    ASSERT_TRUE(spinUntil(
        [&] {
            // Each turn of the wait looks for the placement in progress and fails it. New
            // placements go back to ACTIVE in the same step, so the ones the program makes while
            // restoring are confirmed and the upload can end.
            for (auto &placement : fake.libraryPlacements) {
                if (placement.state == "PROCESSING") {
                    placement.state = "FAILED";
                    failedPlacement = placement.id;
                    fake.newPlacementState = "ACTIVE";
                }
            }
            // An answer that comes without such a placement also ends the wait, so the test
            // reports it at once and doesn't run into the time limit.
            return failedPlacement.has_value() || answer->has_value();
        },
        rendering));
    ASSERT_TRUE(failedPlacement) << "no placement awaited confirmation: " << (*answer)->result.dump();
    ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }, rendering));
    // The protocol call succeeds although the upload failed: the failure is told in the tool's
    // result, where an agent can read it.
    ASSERT_TRUE((*answer)->ok());
    const json failed = (*answer)->result;
    EXPECT_EQ(failed.value("isError", false), true) << failed.dump();
    EXPECT_EQ(firstText(failed),
        "Upload failed: Publishing the iPhone 6.9″ for App Store screenshots stopped while confirming: App Store "
        "Connect could not assign an image. Existing artwork will be restored. The previous placements were restored "
        "and verified. Uploaded images remain in Asset Library for recovery. Publish again once that is resolved.");

    // The earlier image is placed again and confirmed; the failed placement is gone and
    // the other language and the Header were not touched.
    EXPECT_EQ(placed("loc-en", "IPHONE_69"), english);
    EXPECT_EQ(placed("loc-de", "IPHONE_69"), deutsch);
    EXPECT_EQ(placed("loc-en", "ART"), artwork);
    // Exactly one request removes the failed placement, so it was neither left behind nor deleted
    // twice.
    EXPECT_EQ(fake.requests("DELETE", "/v1/appAssetLibraryPlacements/" + *failedPlacement).size(), 1u);
    // The changed screenshot was a new image, and it stays in the library for recovery.
    ASSERT_EQ(fake.libraryImages.size(), imagesBefore + 1);
    EXPECT_EQ(fake.libraryImages.back().state, "COMPLETE");
    // The newest image is the one whose placement failed. The English group must show another,
    // which is the image from before.
    EXPECT_FALSE(english[0].starts_with(fake.libraryImages.back().id.toStdString() + ":"));
    std::vector<std::string> restored = verified;
    // The failed upload adds one journal, which ends in this phase. It goes to the front because
    // the list is sorted and "p" comes before "v"; the earlier journals stay as they were.
    restored.insert(restored.begin(), "previous-placements-restored");
    EXPECT_EQ(journalPhases(), restored);
}

} // namespace
