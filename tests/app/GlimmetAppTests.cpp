/*
 * Runs a whole GlimmetApp inside the test process and checks start-up, the welcome window,
 * document windows, menus, quitting, product links and undo from the Edit menu. The fixture builds
 * a new app for each test, with fake dialogs and a counter where the real quit would be. Tests act
 * through app calls, menu actions and button clicks, then read the window list, the recorded
 * dialog calls and the counter. Many actions finish through posted events, so processEvents often
 * stands between an action and its check. Links are caught by OpenedAddresses, which replaces
 * process-wide hooks and puts them back when it goes.
 */
#include "FakeDocumentDialogs.h"
#include "TestArtboards.h"
#include "agent/MCPDesignTools+Artboards.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/DocumentController.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/GlimmetApp.h"
#include "app/shell/MainMenuBar.h"
#include "app/shell/ShellHooks.h"
#include "app/studio/VXStudioView.h"
#include "app/welcome/WelcomeWindowContent.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataEditorUndoManager.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/UserDefaults.h"
#include "tests/support/ScopedServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Root of the source tree. The icon test reads app/glimmet.desktop below it, so it checks the file
// in the sources and not an installed copy.
extern const char *const glimmetSourceDir;

namespace {

// Members are destroyed in reverse order, so even without TearDown the app would go before the
// dialogs, defaults and folder declared above it. Keep app below them.
class GlimmetAppTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    UserDefaults defaults { QStringLiteral("glimmet-app-test") };
    std::shared_ptr<FakeDocumentDialogs> dialogs = std::make_shared<FakeDocumentDialogs>();
    std::unique_ptr<GlimmetApp> app;
    // How often the app asked to quit. The tests compare exact values, so a second request for the
    // same action would show too.
    int quits = 0;

    void SetUp() override
    {
        // The defaults carry one fixed name for all tests here, so the recent documents are
        // emptied before the app is built and can read them.
        RecentDocuments(defaults).clear();
        app = std::make_unique<GlimmetApp>(dialogs, defaults);
        // Counting instead of quitting keeps the test process alive. The lambda holds this, which
        // stays valid because TearDown destroys the app before the fixture goes.
        app->setQuitApplication([this] { ++quits; });
    }
    void TearDown() override
    {
        app.reset();
        // Handles what was posted while the app went down, so that it does not run in the middle
        // of the next test.
        QApplication::processEvents();
    }

    // Makes a package with one artboard through a real document window and returns its path. The
    // name goes in without a suffix: "First" is saved as First and returned as First.glimmet, so
    // this relies on saveTo adding the suffix.
    QString package(const QString &name)
    {
        DocumentRoot *window = app->documents().newDocument();
        addArtboards(*window->viewModel(), 1);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(app->documents().saveTo(*window, folder.filePath(name)));
        // The window is closed again so that a test counting windows afterwards counts just those
        // it opened itself.
        window->close();
        QApplication::processEvents();
        return folder.filePath(name + QStringLiteral(".glimmet"));
    }
};

} // namespace

TEST_F(GlimmetAppTest, StartsWithTheWelcomeWindowWhenNoDocumentIsGiven)
{
    app->start({});
    EXPECT_TRUE(app->isWelcomeVisible());
    EXPECT_TRUE(app->documents().windows().isEmpty());
}

// The application's icon is on every window, and the desktop entry that installs it names it.
TEST_F(GlimmetAppTest, EveryWindowShowsTheApplicationIcon)
{
    app->start({});
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    // An icon made from a file name is not null even when the file can't be loaded, so one size is
    // rendered to prove there is an image behind it.
    EXPECT_FALSE(QApplication::windowIcon().pixmap(48, 48).isNull());
    DocumentRoot *window = app->documents().newDocument();
    // The list also holds hidden top-level widgets, which are passed over. The document window is
    // checked by itself after the loop, so it counts whether or not it is visible yet.
    for (QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown->isVisible()) {
            EXPECT_FALSE(shown->windowIcon().isNull()) << shown->objectName().toStdString();
        }
    }
    EXPECT_FALSE(window->windowIcon().isNull());
    window->close();

    QFile entry(QStringLiteral("%1/app/glimmet.desktop").arg(QString::fromUtf8(glimmetSourceDir)));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    // Whole lines are compared, in any order. An extra argument on the Exec line or a trailing
    // space would fail the check.
    for (const QString &line : { QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
             QStringLiteral("Name=Glimmet"), QStringLiteral("Icon=glimmet"), QStringLiteral("Exec=glimmet %F") })
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
}

TEST_F(GlimmetAppTest, EachPathGivenAtLaunchOpensItsOwnWindow)
{
    const QString first = package(QStringLiteral("First"));
    const QString second = package(QStringLiteral("Second"));
    // Closing the last document window can bring the welcome window back, and package() closes one
    // each time. It is dismissed here so that the check below shows what start does.
    app->dismissWelcome();
    // The first path is given twice: three paths must end in two windows, and the repeat must not
    // be reported as an error.
    app->start({ first, second, first });
    ASSERT_EQ(app->documents().windows().size(), 2);
    EXPECT_FALSE(app->isWelcomeVisible());
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(GlimmetAppTest, APathThatIsNotAPackageGivesAnErrorAndTheWelcomeWindow)
{
    // The file exists but is empty, so the error comes from its not being a package and not from a
    // missing file.
    QFile file(folder.filePath(QStringLiteral("picture.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    app->start({ file.fileName() });
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].second.contains(QStringLiteral("picture.png")));
    EXPECT_TRUE(app->isWelcomeVisible());
    EXPECT_TRUE(app->documents().windows().isEmpty());
}

TEST_F(GlimmetAppTest, ClosingTheWelcomeWindowQuitsOnlyWithoutDocuments)
{
    app->start({});
    app->openWelcome();
    // Clicks the window's own Close button, found by its accessible name, so the user's path is
    // tested and not dismissWelcome. If no button had that name, nothing would be clicked and the
    // visibility check after the first use would fail.
    const auto dismiss = [this] {
        for (auto *button : app->welcomeWindow().findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QStringLiteral("Close"))
                button->click();
        }
    };
    app->documents().newDocument();
    app->openWelcome();
    dismiss();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(app->isWelcomeVisible());

    // With the document gone, the same click must now quit: quits stays 0 after the first
    // dismissal and becomes 1 after the second.
    app->documents().closeAll();
    QApplication::processEvents();
    ASSERT_TRUE(app->isWelcomeVisible()) << "the last window brought it back";
    dismiss();
    EXPECT_EQ(quits, 1);
}

TEST_F(GlimmetAppTest, MenusOfADocumentWindowRunItsCommands)
{
    app->start({});
    DocumentRoot *window = app->documents().newDocument();
    auto *menu = qobject_cast<MainMenuBar *>(window->menuBar());
    ASSERT_TRUE(menu);
    // The enabled states are brought up to date on request, so this has to come before they are
    // read.
    menu->refreshEnabledStates();
    EXPECT_FALSE(menu->action(MenuCommand::showInFiles)->isEnabled());
    EXPECT_FALSE(menu->action(MenuCommand::duplicate)->isEnabled());

    // The new document has no file yet, so saving has to ask the dialogs for a place.
    menu->action(MenuCommand::save)->trigger();
    EXPECT_EQ(dialogs->saveRequests, 1);

    menu->action(MenuCommand::showWelcome)->trigger();
    EXPECT_TRUE(app->isWelcomeVisible());

    menu->action(MenuCommand::settings)->trigger();
    // The second trigger must leave the settings window visible; a command that toggled it would
    // hide it here.
    menu->action(MenuCommand::settings)->trigger();
    ASSERT_TRUE(app->settingsWindow());
    EXPECT_TRUE(app->settingsWindow()->isVisible());

    // A disabled command does nothing even when its shortcut fires.
    menu->action(MenuCommand::revert)->trigger();
    EXPECT_EQ(app->documents().windows().size(), 1);
}

TEST_F(GlimmetAppTest, QuitAsksAboutUnsavedChangesAndCanBeCancelled)
{
    const QString path = package(QStringLiteral("Unsaved"));
    app->start({ path });
    DocumentRoot *window = app->documents().windows().first();
    // The window is there before its artboards are loaded. Editing earlier would mix the new
    // artboard with the loading.
    waitUntilLoaded(*window->viewModel());
    // The window now has two artboards and the file on disk one. That difference is the unsaved
    // change, and the last check relies on it.
    addArtboards(*window->viewModel(), 1);

    dialogs->closeAnswer = DocumentDialogs::CloseChoice::cancel;
    app->quit();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(app->documents().windows().size(), 1);

    dialogs->closeAnswer = DocumentDialogs::CloseChoice::discard;
    app->quit();
    EXPECT_EQ(quits, 1);
    // Read back from disk: one artboard and not two shows that discarding wrote nothing.
    const auto reopened = GlimmetDocument::open(path);
    waitUntilLoaded(*reopened->viewModel());
    EXPECT_EQ(reopened->viewModel()->artboards().size(), 1u);
    // This document was opened directly and not through the app, so the test closes it itself.
    reopened->close();
}

namespace {

// Records what the shell opens, with the given product addresses configured; the hooks
// come back as they were at the end of the test.
struct OpenedAddresses {
    // A link that is not in the hash gives an empty string, because QHash::value returns a default
    // value for a missing key. Tests use this for an address that is not configured.
    explicit OpenedAddresses(QHash<ProductLinks::Link, QString> links)
    {
        // The hook keeps a pointer to this object, which is why copying is deleted and the
        // destructor must put the old hooks back.
        ShellHooks::current().openURL = [this](const QUrl &url) { opened.append(url); };
        ShellHooks::current().linkAddress
            = [links = std::move(links)](ProductLinks::Link link) { return links.value(link); };
    }
    ~OpenedAddresses() { ShellHooks::current() = saved; }
    OpenedAddresses(const OpenedAddresses &) = delete;
    OpenedAddresses &operator=(const OpenedAddresses &) = delete;

    // Initialised before the constructor's body runs, so it holds the hooks as they were before
    // the two replacements.
    const ShellHooks saved = ShellHooks::current();
    QList<QUrl> opened;
};

} // namespace

TEST_F(GlimmetAppTest, AddressItemsOpenOnlyWhatParses)
{
    // Three cases for three commands: the website has a valid address, the forum has text that is
    // no address, and the community chat has none. Only the first may reach openURL.
    OpenedAddresses addresses(
        { { ProductLinks::Link::Website, QStringLiteral("https://glimmet.example/?utm_source=macapp") },
            { ProductLinks::Link::Forum, QStringLiteral("not an address") } });
    QList<QUrl> &opened = addresses.opened;
    for (MenuCommand command : { MenuCommand::website, MenuCommand::forum, MenuCommand::communityChat })
        app->perform(command, nullptr);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("glimmet.example"));

    // The bug report names the system even when the application has no version.
    opened.clear();
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    app->perform(MenuCommand::reportBug, nullptr);
    // The version belongs to the whole process. It is put back before the next ASSERT, since a
    // failing one returns at once and would leave it empty for later tests.
    QCoreApplication::setApplicationVersion(version);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].query().contains(QStringLiteral("os=")));
    EXPECT_FALSE(opened[0].query().contains(QStringLiteral("version=")));
}

// The product's own pages say where the visit came from; the community's pages and the
// mail address are opened as configured.
TEST_F(GlimmetAppTest, TheProductsOwnPagesCarryTheAppsSourceTag)
{
    OpenedAddresses opened({ { ProductLinks::Link::Website, QStringLiteral("https://glimmet.example/") },
        { ProductLinks::Link::Documentation, QStringLiteral("https://glimmet.example/docs?lang=en") },
        { ProductLinks::Link::ChangeLog, QStringLiteral("https://glimmet.example/changelog?utm_source=macapp") },
        { ProductLinks::Link::Forum, QStringLiteral("https://forum.glimmet.example/") },
        { ProductLinks::Link::FeedbackMail, QStringLiteral("mailto:feedback@glimmet.example") } });
    for (MenuCommand command : { MenuCommand::website, MenuCommand::help, MenuCommand::whatsNew, MenuCommand::forum,
             MenuCommand::sendFeedback })
        app->perform(command, nullptr);
    // The welcome window's tutorials button opens the documentation address, and so gives the
    // sixth entry below.
    app->welcomeWindow().findChild<QPushButton *>(QStringLiteral("welcome.tutorialsButton"))->click();
    QStringList addresses;
    for (const QUrl &url : opened.opened)
        addresses << url.toString();
    // In order of the calls: an address without a query gets "?utm_source=macapp", one that has
    // "?lang=en" gets "&utm_source=macapp" after it, and one already tagged is not tagged twice.
    const QStringList expected { QStringLiteral("https://glimmet.example/?utm_source=macapp"),
        QStringLiteral("https://glimmet.example/docs?lang=en&utm_source=macapp"),
        QStringLiteral("https://glimmet.example/changelog?utm_source=macapp"),
        QStringLiteral("https://forum.glimmet.example/"), QStringLiteral("mailto:feedback@glimmet.example"),
        QStringLiteral("https://glimmet.example/docs?lang=en&utm_source=macapp") };
    // Joined into one text per side, so a failure shows all the addresses and not just the first
    // that differs.
    EXPECT_EQ(addresses.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// An agent's delete in a document window is a step of the window's own history: the Edit
// menu's Undo brings the screenshot back, and only the next Undo takes the user's rename.
TEST_F(GlimmetAppTest, TheEditMenusUndoTakesBackAnAgentsDeleteBeforeTheUsersRename)
{
    app->start({});
    DocumentRoot *window = app->documents().newDocument();
    VXCanvasViewModel &viewModel = *window->viewModel();
    addArtboards(viewModel, 2);
    QApplication::processEvents();
    const QUuid first = viewModel.artboards().at(0)->id();
    const QUuid second = viewModel.artboards().at(1)->id();
    const QString firstName = viewModel.artboards().at(0)->name();
    // The rename goes through the window's own undo coordinator, as a user's would. It is the
    // older step, below the agent's delete.
    ArtboardListEdits(*window->undoCoordinator()).renameArtboard(first, QStringLiteral("Start"));
    QApplication::processEvents();

    // A registry of the test's own, so the tool finds this one document by its ID.
    MCPDocumentRegistry registry;
    registry.registerDocument(window->document());
    nlohmann::json arguments { { "documentId",
                                   MCPDocumentRegistry::documentID(*window->document(), nullptr).toStdString() },
        { "artboardId", second.toString(QUuid::WithoutBraces).toStdString() } };
    const auto result = MCPDesignTools::designDeleteArtboard(MCPToolCall { {}, arguments, {}, &registry });
    // isError is optional, and an absent value counts as success.
    ASSERT_FALSE(result.isError.value_or(false));
    QApplication::processEvents();
    ASSERT_EQ(viewModel.artboards().size(), 1u);

    auto *menu = qobject_cast<MainMenuBar *>(window->menuBar());
    ASSERT_TRUE(menu);
    menu->refreshEnabledStates();
    ASSERT_TRUE(menu->undoAction()->isEnabled());
    menu->undoAction()->trigger();
    QApplication::processEvents();
    ASSERT_EQ(viewModel.artboards().size(), 2u);
    EXPECT_TRUE(viewModel.artboard(second)) << "the agent's delete is undone";
    EXPECT_EQ(viewModel.artboard(first)->name(), "Start") << "the user's rename stays";

    menu->undoAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(viewModel.artboard(first)->name(), firstName);
    EXPECT_EQ(viewModel.artboards().size(), 2u);
}

// The metadata mode's pane edits the document's texts, and while one of its editors has
// focus the Edit menu's Undo walks its typing before the window's steps.
TEST_F(GlimmetAppTest, TheMetadataModeEditsTheDocumentsTextsAndItsUndoComesFirst)
{
    // Set before the document is created, since the cast below needs the document's store to be an
    // AppStoreMetadataStore.
    const ScopedServices<CanvasServices> services([](CanvasServices &canvas) {
        canvas.makeAppStoreMetadataStore = [] { return std::make_shared<AppStoreMetadataStore>(); };
    });
    app->start({});
    DocumentRoot *window = app->documents().newDocument();
    const auto store = std::dynamic_pointer_cast<AppStoreMetadataStore>(window->document()->appStoreMetadata());
    ASSERT_TRUE(store);
    store->setEntry(AppStoreMetadataEntry { "", "", "" }, std::nullopt);
    // The import is recorded in the window's history, so it lies below whatever is typed in the
    // editor afterwards.
    store->importText("Imported", AppStoreMetadataField::description, std::nullopt, *window->undoCoordinator());
    QApplication::processEvents();
    window->studio()->showMetadataEditor();
    QApplication::processEvents();
    auto *editor = window->findChild<VXMetadataTextEditor *>("metadata.editor.Description");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->toPlainText(), "Imported");

    window->activateWindow();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(" now");
    QApplication::processEvents();
    EXPECT_EQ(store->entry(std::nullopt).description, "Imported now");

    auto *menu = qobject_cast<MainMenuBar *>(window->menuBar());
    auto *undo = menu->findChild<QAction *>("menu.undo");
    ASSERT_TRUE(undo);
    // Undo is routed by focus. Without it the trigger would go to the window's history, so this
    // must hold before the steps below mean anything.
    ASSERT_EQ(QApplication::focusWidget(), editor);
    undo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(store->entry(std::nullopt).description, "Imported");
    // With the typing undone, the focused editor's history offers the window's next step. The
    // second undo therefore takes back the import though the editor still has focus.
    EXPECT_EQ(menu->focusedFieldHistory()->undoActionName(), "Import Description");
    undo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(store->entry(std::nullopt).description, "");

    // Leaving the mode discards the pane.
    window->studio()->showScreenshots();
    QApplication::processEvents();
    EXPECT_FALSE(window->findChild<VXMetadataTextEditor *>("metadata.editor.Description"));
}
