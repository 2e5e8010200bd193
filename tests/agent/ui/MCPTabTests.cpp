/*
 * Runs the settings pane against a real service whose socket lies in a temporary folder, and
 * checks that the pane, the service and the stored settings agree. Clicks on the pane's widgets go
 * through to the service or to UserDefaults; socket clients connect from the other side and change
 * the status and the sections. Connections arrive through the event loop, so tests spin until the
 * service has counted them before reading the pane. The folder chooser and the opening of URLs are
 * replaced by callbacks.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPFileLogger.h"
#include "agent/MCPService.h"
#include "agent/ui/MCPTab.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/agent/server/AgentSocketClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The order of the members matters. environment() reads home, scheduler and logger while service
// is being built, so these are declared above it, and tab comes last because it refers to service.
// Destruction runs the other way, so the pane goes before the service it shows.
class MCPTabTest : public testing::Test
{
protected:
    MCPTabTest()
    {
        // These settings live outside the fixture, so a value stored by one test would still be
        // there for the next.
        UserDefaults(UserDefaults::appGroupSuite).remove(MCPTab::allowAgentLaunchKey);
        UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
        UserDefaults::standard().remove(MCPAgentFiles::importFolderDisplayKey);
    }
    // Runs before any member is destroyed, so the server is turned off while the pane and the
    // logger still exist.
    ~MCPTabTest() override { service.setEnabled(false); }

    MCPService::Environment environment()
    {
        MCPService::Environment env;
        env.socketPath = home.filePath("group/mcp.sock");
        env.scheduler = scheduler;
        env.fileLogger = &logger;
        return env;
    }
    template <typename T> T *find(const char *name) { return tab.findChild<T *>(QString::fromLatin1(name)); }
    // isVisibleTo() asks whether the widget would be visible if the pane were, so it works
    // although most tests never show the pane. The name must exist, as the result of find is used
    // without a null check.
    bool shown(const char *name) { return find<QWidget>(name)->isVisibleTo(&tab); }
    QString status() { return find<QLabel>("mcp.status")->text(); }

    // A short path under /tmp rather than the default temporary folder, because the socket path
    // inside it has to fit the small fixed size of a socket address.
    QTemporaryDir home { QStringLiteral("/tmp/gm-XXXXXX") };
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    MCPFileLogger logger { home.filePath("Logs") };
    MCPService service { environment() };
    // The folder chooser's next answer; empty stands for a cancelled dialog. The callback reads it
    // when called, so a test can set it after the pane is built.
    std::optional<QString> nextFolder;
    std::vector<QUrl> opened;
    MCPTab tab { service,
        MCPTab::Desktop {
            [this](QWidget *) { return nextFolder; }, [this](const QUrl &url) { opened.push_back(url); } },
        scheduler };
};

TEST(MCPTabStatus, FollowsTheServerAndItsClients)
{
    const struct {
        bool enabled;
        size_t clients;
        const char *text;
        QColor color;
    } cases[] = {
        { false, 3, "Disabled", QColor(Qt::gray) },
        { true, 0, "Ready, waiting for connections", QColor(0xFF, 0x95, 0x00) },
        { true, 1, "Connected, 1 client active", QColor(0x34, 0xC7, 0x59) },
        { true, 12, "Connected, 12 clients active", QColor(0x34, 0xC7, 0x59) },
    };
    for (const auto &c : cases) {
        const auto status = MCPTab::status(c.enabled, c.clients);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.color, c.color) << c.text;
    }
}

TEST_F(MCPTabTest, SectionsFollowTheServerAndItsClients)
{
    const char *const enabledOnly[]
        = { "mcp.section.setup", "mcp.section.files", "mcp.section.diagnostics", "mcp.allowAgentLaunch" };
    EXPECT_EQ(status(), "Disabled");
    for (const char *name : enabledOnly)
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_FALSE(shown("mcp.section.clients"));

    find<QCheckBox>("mcp.enableServer")->click();
    ASSERT_TRUE(service.isEnabled());
    EXPECT_TRUE(UserDefaults::standard().boolValue("mcp_enabled"));
    EXPECT_EQ(status(), "Ready, waiting for connections");
    for (const char *name : enabledOnly)
        EXPECT_TRUE(shown(name)) << name;
    EXPECT_FALSE(shown("mcp.section.clients"));

    // The clients connect to the path that environment() gave the service. The service notices
    // them on later turns of the event loop, hence the wait before the status is read.
    AgentSocketClient first(home.filePath("group/mcp.sock"));
    AgentSocketClient second(home.filePath("group/mcp.sock"));
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 2; }));
    EXPECT_EQ(status(), "Connected, 2 clients active");
    EXPECT_TRUE(shown("mcp.section.clients"));

    second.close();
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 1; }));
    EXPECT_EQ(status(), "Connected, 1 client active");

    // One client is still connected here, so this also covers turning the server off under a live
    // connection.
    find<QCheckBox>("mcp.enableServer")->click();
    EXPECT_EQ(status(), "Disabled");
    EXPECT_FALSE(shown("mcp.section.clients"));
    EXPECT_FALSE(shown("mcp.section.setup"));
}

// The pane as the settings window shows it, on a page that scrolls: each client row's
// lines keep the height of their text, descenders included. The picture is kept for review.
TEST_F(MCPTabTest, ClientRowsKeepTheirLinesWholeInTheScrollingPage)
{
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A second pane on the fixture's service, besides tab. setWidget hands it to the scroll area,
    // which deletes it.
    auto *pane
        = new MCPTab(service, MCPTab::Desktop { [](QWidget *) { return std::optional<QString>(); }, {} }, scheduler);
    scroll.setWidget(pane);
    scroll.resize(520, 700);
    scroll.show();
    QApplication::processEvents();
    pane->findChild<QCheckBox *>(QStringLiteral("mcp.enableServer"))->click();
    AgentSocketClient first(home.filePath("group/mcp.sock"));
    AgentSocketClient second(home.filePath("group/mcp.sock"));
    ASSERT_TRUE(spinUntil([&] { return service.connectedClients().size() == 2; }));
    auto *clients = pane->findChild<QWidget *>(QStringLiteral("mcp.section.clients"));
    // The rows come with the clients and are laid out on later turns of the event loop.
    const auto rowsLaidOut = [&] {
        const auto labels = clients ? clients->findChildren<QLabel *>() : QList<QLabel *>();
        // Counts the visible, non-empty labels that are at least as high as a line of their font.
        // Two clients with four lines, plus the header and the footer, make 10.
        return clients && clients->isVisible() && std::count_if(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->isVisible() && !label->text().isEmpty()
                && label->contentsRect().height() >= label->fontMetrics().height();
        }) == 2 + 2 * 4;
    };
    // The result is not asserted: if the layout never settles, the loop below names the label that
    // is too short.
    spinUntil(rowsLaidOut);
    ASSERT_TRUE(clients && clients->isVisible());
    int lines = 0;
    for (const QLabel *label : clients->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        ++lines;
        EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height()) << label->text().toStdString();
    }
    EXPECT_EQ(lines, 2 + 2 * 4) << "the header, the footer and four lines a client";
    // Leaves the clients section 20 pixels below the top of the viewport for the picture.
    scroll.verticalScrollBar()->setValue(clients->y() - 20);
    QApplication::processEvents();
    scroll.grab().save(QDir::currentPath() + "/agent-settings-pane.png");
}

TEST_F(MCPTabTest, AgentLaunchIsAllowedUntilTurnedOff)
{
    UserDefaults group(UserDefaults::appGroupSuite);
    EXPECT_TRUE(tab.allowAgentLaunch());
    EXPECT_FALSE(group.contains(MCPTab::allowAgentLaunchKey)) << "showing the pane writes nothing";
    service.setEnabled(true);
    auto *toggle = find<QCheckBox>("mcp.allowAgentLaunch");
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    // The pane writes through a UserDefaults object of its own, so this one has to read the store
    // again.
    group.reload();
    EXPECT_TRUE(group.contains(MCPTab::allowAgentLaunchKey));
    // With true as the fallback, false can only come from the stored value.
    EXPECT_FALSE(group.boolValue(MCPTab::allowAgentLaunchKey, true));
    EXPECT_FALSE(MCPTab::loadAllowAgentLaunch());
}

TEST_F(MCPTabTest, ImportFolderIsChosenKeptAndCleared)
{
    service.setEnabled(true);
    auto *choose = find<QPushButton>("mcp.chooseImportFolder");
    auto *clear = find<QPushButton>("mcp.clearImportFolder");
    const auto path = [&] { return find<QLabel>("mcp.importFolderPath")->text(); };
    EXPECT_EQ(choose->text(), "Choose\u2026");
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(path(), "Not configured. Agents can't read files from disk.");

    // nextFolder is still empty, so neither the text nor the settings may change.
    choose->click(); // cancelled
    EXPECT_EQ(path(), "Not configured. Agents can't read files from disk.");
    EXPECT_FALSE(UserDefaults::standard().contains(MCPAgentFiles::importFolderKey));

    const QString folder = home.filePath("shots");
    ASSERT_TRUE(QDir().mkpath(folder));
    nextFolder = folder;
    choose->click();
    EXPECT_EQ(UserDefaults::standard().stringValue(MCPAgentFiles::importFolderKey), folder);
    EXPECT_EQ(UserDefaults::standard().stringValue(MCPAgentFiles::importFolderDisplayKey), folder);
    // importFolder() gives the canonical path, which differs from the stored one where /tmp is a
    // symbolic link.
    EXPECT_EQ(MCPAgentFiles::importFolder(), QDir(folder).canonicalPath()) << "the agent tools read the choice";
    EXPECT_EQ(tab.importFolderPath(), folder);
    EXPECT_EQ(find<QLabel>("mcp.importFolderPath")->toolTip(), folder);
    // The label may shorten the path to fit, so its text is only compared with the placeholder;
    // the tooltip holds the whole path.
    EXPECT_NE(path(), "Not configured. Agents can't read files from disk.");
    EXPECT_EQ(choose->text(), "Change\u2026");
    EXPECT_FALSE(clear->isHidden());

    // A second pane starts from what was stored.
    MCPTab again(service, MCPTab::Desktop { [](QWidget *) { return std::nullopt; }, [](const QUrl &) {} }, scheduler);
    EXPECT_EQ(again.importFolderPath(), folder);

    clear->click();
    EXPECT_FALSE(UserDefaults::standard().contains(MCPAgentFiles::importFolderKey));
    EXPECT_FALSE(UserDefaults::standard().contains(MCPAgentFiles::importFolderDisplayKey));
    EXPECT_FALSE(MCPAgentFiles::importFolder());
    EXPECT_TRUE(clear->isHidden());
    EXPECT_EQ(choose->text(), "Choose\u2026");
}

TEST_F(MCPTabTest, ALongFolderPathIsElidedInTheMiddle)
{
    service.setEnabled(true);
    // The 120 letters make the path too wide for a pane of 420 pixels, while the ending stays
    // recognizable.
    const QString folder = home.filePath(QString(120, u'a') + "/shots-end");
    ASSERT_TRUE(QDir().mkpath(folder));
    nextFolder = folder;
    tab.resize(420, 900);
    tab.show();
    find<QPushButton>("mcp.chooseImportFolder")->click();
    const QString shown = find<QLabel>("mcp.importFolderPath")->text();
    EXPECT_TRUE(shown.contains(u'\u2026')) << shown.toStdString();
    // The first four characters are "/tmp". Finding them and the last folder name around the
    // ellipsis shows that the cut is in the middle.
    EXPECT_TRUE(shown.startsWith(folder.left(4)));
    EXPECT_TRUE(shown.endsWith("shots-end"));
    EXPECT_FALSE(shown.contains(u'\n'));
}

TEST(MCPTabListener, AServerThatCannotListenStaysOnAndWaits)
{
    QTemporaryDir home(QStringLiteral("/tmp/gm-XXXXXX"));
    MCPFileLogger logger(home.filePath("Logs"));
    MCPService::Environment env;
    // Longer than a socket address holds: the listener cannot start.
    env.socketPath = home.filePath(QString(120, u'x') + "/mcp.sock");
    env.scheduler = std::make_shared<ManualScheduler>();
    env.fileLogger = &logger;
    MCPService service(env);
    MCPTab tab(service, MCPTab::Desktop { [](QWidget *) { return std::nullopt; }, [](const QUrl &) {} }, env.scheduler);
    tab.findChild<QCheckBox *>("mcp.enableServer")->click();
    // Enabled and listening are separate states. The checkbox and the status text follow the
    // first, so the pane still reads as ready with no listener running.
    EXPECT_FALSE(service.isListening());
    EXPECT_TRUE(service.isEnabled());
    EXPECT_TRUE(tab.findChild<QCheckBox *>("mcp.enableServer")->isChecked());
    EXPECT_EQ(tab.findChild<QLabel *>("mcp.status")->text(), "Ready, waiting for connections");
    service.setEnabled(false);
}

TEST_F(MCPTabTest, OpenLogsMakesTheLogFileFirst)
{
    service.setEnabled(true);
    find<QPushButton>("mcp.openLogs")->click();
    // The fixture's callback records the URL, so nothing is opened on the desktop. The folder must
    // exist by the time the click returns.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(MCPFileLogger::logsDirectory()));
    EXPECT_TRUE(QFileInfo(MCPFileLogger::logsDirectory()).isDir());
    EXPECT_EQ(MCPTab::learnMoreUrl().query(), "utm_source=macapp");
}

} // namespace
