/*
 * Runs a DocumentController through creating, opening, saving, reverting and closing packages,
 * with real windows and real files in a temporary folder but scripted answers in place of dialogs.
 * The fixture counts calls to the two welcome actions and lists the paths given to the reveal
 * callback, so a test reads the controller's outward effects from plain members. Many tests start
 * from savedPackage, which fills, saves and closes a window and so leaves a recent entry behind.
 * Put-off work shows only after QApplication::processEvents, and an opened package's artboards
 * only after waitUntilLoaded.
 */
#include "FakeDocumentDialogs.h"
#include "TestArtboards.h"
#include "agent/MCPDocumentRegistry.h"
#include "app/services/AgentDocumentController.h"
#include "app/shell/DocumentController.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/PackageOpenDialog.h"
#include "canvas/GlimmetDocument.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The controller's callbacks write into this fixture, so it must not outlive the members they
// touch; TearDown sees to that.
class DocumentControllerTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // The name is the same for each test, so SetUp empties the recent list before a controller is
    // built on it.
    UserDefaults defaults { QStringLiteral("document-controller-test") };
    // Shared with the controller: a test sets the answer first, makes the call, then reads the
    // recorded requests, errors or warnings.
    std::shared_ptr<FakeDocumentDialogs> dialogs = std::make_shared<FakeDocumentDialogs>();
    std::unique_ptr<DocumentController> controller;
    // Closing the last window raises this as well, so a test that used savedPackage compares with
    // a value taken just before its own step.
    int welcomeOpened = 0;
    int welcomeDismissed = 0;
    QStringList revealed;

    void SetUp() override
    {
        // RecentDocuments objects built on the same defaults see the same stored list, so this
        // temporary one clears what the controller will read, and later ones can check what it
        // wrote.
        RecentDocuments(defaults).clear();
        controller = std::make_unique<DocumentController>(dialogs, RecentDocuments(defaults));
        // The two actions are told apart by position alone: dismiss first, open second. Swapped,
        // they would still compile.
        controller->setWelcomeActions({ [this] { ++welcomeDismissed; }, [this] { ++welcomeOpened; } });
        controller->setRevealInFiles([this](const QString &path) { revealed.append(path); });
    }

    // Destroys the controller while the counters still exist, then gives the main loop a turn so
    // that calls already posted also run before the fixture goes.
    void TearDown() override
    {
        controller.reset();
        QApplication::processEvents();
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    // A package on disk with `artboards` artboards, its window closed again.
    QString savedPackage(const QString &name, int artboards)
    {
        DocumentRoot *window = controller->newDocument();
        addArtboards(*window->viewModel(), artboards);
        // The name goes in without its suffix: "Shots" is saved as Shots.glimmet, which is the
        // path returned. EXPECT is used because ASSERT returns void and cannot stand in a function
        // with a result.
        EXPECT_TRUE(controller->saveTo(*window, path(name)));
        window->close();
        // The welcome action for a last closed window comes one turn later; taking that turn here
        // keeps it out of the counts the calling test makes afterwards.
        QApplication::processEvents();
        return path(name + QStringLiteral(".glimmet"));
    }

    // Opens the package as a separate document, apart from any window on it, so the count is what
    // was saved and not what a window holds in memory.
    static std::size_t artboardsOnDisk(const QString &package)
    {
        const auto document = GlimmetDocument::open(package);
        waitUntilLoaded(*document->viewModel());
        const auto count = document->viewModel()->artboards().size();
        document->close();
        return count;
    }

    // A file that cannot be opened gives the same empty bytes as an empty file.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(DocumentControllerTest, NewDocumentGetsAWindowThatDismissesTheWelcomeWindow)
{
    DocumentRoot *window = controller->newDocument();
    ASSERT_TRUE(window);
    EXPECT_EQ(controller->windows(), QList<DocumentRoot *> { window });
    EXPECT_EQ(welcomeDismissed, 1);
    // As large as the design says where the screen has room.
    const QSize room = window->screen()->availableGeometry().size();
    EXPECT_EQ(window->width(), std::min(DocumentRoot::defaultSize.width(), room.width()));
    // Height has only an upper bound because title bar and menu bar take their share too: a room
    // of 960 × 575 with 25 of chrome leaves 550, which is within 575 but not equal to it.
    EXPECT_LE(window->height(), std::min(DocumentRoot::defaultSize.height(), room.height()));
    EXPECT_TRUE(window->isShowingTemplateChooser());
}

// An agent's document_create: the agent fills the new document itself, so the window
// shows it without the template chooser over it, now or once it is on screen.
TEST_F(DocumentControllerTest, AnAgentsNewDocumentOpensWithoutTheTemplateChooser)
{
    MCPDocumentRegistry registry;
    const auto agent = std::make_shared<AgentDocumentController>(*controller, registry);
    const auto opened = agent->openUntitledDocument();
    ASSERT_TRUE(opened.document) << opened.error.toStdString();
    ASSERT_EQ(controller->windows().size(), 1);
    DocumentRoot *window = controller->windows().front();
    // A chooser that waits for the window to be on screen would come up in this turn, so the
    // checks below must follow it.
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isShowingTemplateChooser());
    EXPECT_FALSE(window->document()->needsTemplateChooser());
    EXPECT_FALSE(window->document()->isModified()) << "nothing was edited yet";

    // The user's own new document still offers it.
    EXPECT_TRUE(controller->newDocument()->isShowingTemplateChooser());
}

TEST_F(DocumentControllerTest, SaveAsThenReopenGivesTheSameArtboards)
{
    const QString package = savedPackage(QStringLiteral("Shots"), 2);
    EXPECT_TRUE(QFile::exists(package + QStringLiteral("/Document.json")));
    // The window is closed by now, so the entry comes from saving; nothing has opened the package
    // yet.
    EXPECT_EQ(RecentDocuments(defaults).paths(), QStringList { package });

    dialogs->openAnswer = package;
    DocumentRoot *reopened = controller->openDocument();
    ASSERT_TRUE(reopened);
    // openDocument returns the window before the artboards are necessarily there, so counting them
    // without this wait could see too few.
    waitUntilLoaded(*reopened->viewModel());
    EXPECT_EQ(reopened->viewModel()->artboards().size(), 2u);
    EXPECT_FALSE(reopened->isShowingTemplateChooser());
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(DocumentControllerTest, OpeningAnOpenPackageAgainFocusesItsWindow)
{
    const QString package = savedPackage(QStringLiteral("Twice"), 1);
    DocumentRoot *first = controller->openDocumentAt(package);
    // Another spelling of the same folder is still the same package.
    DocumentRoot *second = controller->openDocumentAt(package + QStringLiteral("/../Twice.glimmet"));
    // The path Twice.glimmet/../Twice.glimmet must be resolved before it is compared with the open
    // documents. Compared as text it would differ and give a second window on one package.
    EXPECT_EQ(first, second);
    EXPECT_EQ(controller->windows().size(), 1);
}

TEST_F(DocumentControllerTest, ACancelledOpenWithNoWindowBringsTheWelcomeWindowBack)
{
    // No openAnswer is set, which stands for a user who cancels the dialog.
    controller->openDocument();
    EXPECT_EQ(dialogs->openRequests, 1);
    EXPECT_EQ(welcomeOpened, 1);

    // With a document window open, the welcome window stays away.
    controller->newDocument();
    controller->openDocument();
    EXPECT_EQ(welcomeOpened, 1);
}

TEST_F(DocumentControllerTest, WhatIsNotAPackageGivesAnErrorAndTheWelcomeWindow)
{
    QFile file(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    // Has the right suffix but nothing inside, so the name alone must not be enough to pass as a
    // package.
    QDir().mkpath(path(QStringLiteral("Empty.glimmet")));

    for (const QString &bad : { path(QStringLiteral("notes.txt")), path(QStringLiteral("Missing.glimmet")),
             path(QStringLiteral("Empty.glimmet")) }) {
        SCOPED_TRACE(bad.toStdString());
        // The fake keeps adding to this list, so it is emptied for each path to make the count of
        // one below belong to that path.
        dialogs->errors.clear();
        const int welcomeBefore = welcomeOpened;
        EXPECT_EQ(controller->openDocumentAt(bad), nullptr);
        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_FALSE(dialogs->errors[0].second.isEmpty());
        EXPECT_EQ(welcomeOpened, welcomeBefore + 1);
    }
    // Checked after all three failures: none may leave a window or a recent entry behind.
    EXPECT_TRUE(controller->windows().isEmpty());
    EXPECT_TRUE(RecentDocuments(defaults).paths().isEmpty());
}

TEST_F(DocumentControllerTest, AMissingRecentProjectIsPrunedWithAMessage)
{
    // Has to be a real package, since the pruning must remove the missing entry and leave this
    // one.
    const QString kept = savedPackage(QStringLiteral("Kept"), 0);
    const int welcomeBefore = welcomeOpened;
    controller->recents().note(path(QStringLiteral("Gone.glimmet")));
    int changes = 0;
    // Connected after both entries are in place, so the count of one covers the pruning alone and
    // not the setup.
    QObject::connect(controller.get(), &DocumentController::recentsChanged, [&] { ++changes; });

    EXPECT_EQ(controller->openRecent(path(QStringLiteral("Gone.glimmet"))), nullptr);
    // A missing recent project is reported as a warning, while openDocumentAt on a missing path
    // reports an error.
    ASSERT_EQ(dialogs->warnings.size(), 1);
    EXPECT_TRUE(dialogs->warnings[0].second.contains(QStringLiteral("Gone")));
    EXPECT_EQ(controller->recents().paths(), QStringList { kept });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(welcomeOpened, welcomeBefore + 1);

    DocumentRoot *window = controller->openRecent(kept);
    ASSERT_TRUE(window);
    EXPECT_EQ(*window->document()->filePath(), kept);
}

// A project is one document: a path inside it (a dialog that walked in, a recent entry
// recorded inside it) opens the project, never a folder of its insides.
TEST_F(DocumentControllerTest, APathInsideAProjectOpensTheProject)
{
    // The package is reopened by two routes, each given a path inside it, and must come back under
    // its own path both times.
    const QString package = savedPackage(QStringLiteral("Inside"), 1);
    QDir().mkpath(package + QStringLiteral("/Assets"));
    struct Case {
        const char *name;
        std::function<DocumentRoot *()> open;
    };
    const std::vector<Case> cases {
        { "Open",
            [&] {
                dialogs->openAnswer = package + QStringLiteral("/Assets");
                return controller->openDocument();
            } },
        { "Open Recent", [&] { return controller->openRecent(package + QStringLiteral("/Document.json")); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRoot *window = c.open();
        ASSERT_TRUE(window);
        EXPECT_EQ(*window->document()->filePath(), package);
        EXPECT_TRUE(dialogs->errors.isEmpty());
        // The recent list must lead with the project itself; the inner path that was asked for
        // must not be recorded in its place.
        EXPECT_EQ(RecentDocuments(defaults).paths().first(), package);
        // Without this the second case would find the project open and only focus its window,
        // proving nothing about its own route.
        window->close();
        QApplication::processEvents();
    }
    // With one project name inside another the innermost wins: Work.glimmet/A.glimmet/Assets gives
    // Work.glimmet/A.glimmet. The test creates none of these folders, so the answer rests on the
    // path's text.
    EXPECT_EQ(DocumentController::projectPath(path(QStringLiteral("Work.glimmet/A.glimmet/Assets"))),
        path(QStringLiteral("Work.glimmet/A.glimmet")));
    // With no project name in it, a path comes back unchanged.
    EXPECT_EQ(
        DocumentController::projectPath(path(QStringLiteral("Plain/Folder"))), path(QStringLiteral("Plain/Folder")));
}

// The real chooser: a double-click on a project opens it instead of walking into it.
TEST_F(DocumentControllerTest, TheOpenChooserOpensAProjectOnDoubleClickOrOpen)
{
    const QString package = savedPackage(QStringLiteral("Chosen"), 1);
    QDir().mkpath(path(QStringLiteral("Plain")));
    // Both routes must end the same way, so each gets a fresh dialog on the same folder.
    for (const bool byDoubleClick : { true, false }) {
        SCOPED_TRACE(byDoubleClick ? "double-click" : "Open");
        PackageOpenDialog dialog(nullptr, folder.path());
        dialog.show();
        // QFileDialog gives its own list this object name; a native platform dialog would have no
        // such child to find.
        auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_TRUE(list);
        QModelIndex item;
        // The file system model fills its rows in the background, so the list may be empty right
        // after show. Each try scans again from the current root index.
        ASSERT_TRUE(waitUntil([&] {
            const auto *model = list->model();
            for (int row = 0; model && row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                if (index.data().toString() == QStringLiteral("Chosen.glimmet"))
                    item = index;
            }
            return item.isValid();
        }));
        list->setCurrentIndex(item);
        const QPoint at = list->visualRect(item).center();
        // Events go to the viewport, where item views take their mouse input, and visualRect is
        // already in its coordinates. The buttons argument is the state after the event: left held
        // on a press, none on a release.
        const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(list->viewport(), &event);
        };
        mouse(QEvent::MouseButtonPress, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {});
        if (byDoubleClick) {
            // Qt delivers a double-click as press, release, double-click, release; the first pair
            // was sent above.
            mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, {});
        } else {
            // One click on the project and a press of Open, as the user does.
            QApplication::processEvents();
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            ASSERT_TRUE(buttons);
            QPushButton *open = buttons->button(QDialogButtonBox::Open);
            ASSERT_TRUE(open);
            EXPECT_TRUE(open->isEnabled());
            open->click();
        }
        QApplication::processEvents();
        // The dialog was opened with show and not exec, so its outcome is read from result.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.chosenProject(), package);
        // It never showed the project's insides.
        EXPECT_NE(QDir::cleanPath(dialog.directory().absolutePath()), package);
    }

    // Open on a plain folder walks into it and keeps the chooser open.
    PackageOpenDialog dialog(nullptr, folder.path());
    dialog.show();
    dialog.selectFile(path(QStringLiteral("Plain")));
    // Accepting with a plain folder selected must change the directory and not close the dialog,
    // so it stays visible with no chosen project.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.chosenProject());
    EXPECT_EQ(QDir::cleanPath(dialog.directory().absolutePath()), path(QStringLiteral("Plain")));
}

TEST_F(DocumentControllerTest, SavingAnUntitledDocumentAsksWhereAndACancelSavesNothing)
{
    DocumentRoot *window = controller->newDocument();
    // With no saveAnswer the dialog counts as cancelled, and save must return false without giving
    // the document a path.
    EXPECT_FALSE(controller->save(*window));
    EXPECT_EQ(dialogs->saveRequests, 1);
    EXPECT_FALSE(window->document()->filePath());

    // Given without the suffix; the document must end up at Named.glimmet.
    dialogs->saveAnswer = path(QStringLiteral("Named"));
    EXPECT_TRUE(controller->save(*window));
    EXPECT_EQ(*window->document()->filePath(), path(QStringLiteral("Named.glimmet")));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Named")));
}

TEST_F(DocumentControllerTest, SaveAsOntoAPackageOpenInAnotherWindowIsRefused)
{
    const QString package = savedPackage(QStringLiteral("Taken"), 1);
    controller->openDocumentAt(package);
    DocumentRoot *other = controller->newDocument();
    dialogs->saveAnswer = package;
    // Allowing this would leave two windows writing to one package. The refusal shows one error
    // and leaves the second document untitled.
    EXPECT_FALSE(controller->saveAs(*other));
    EXPECT_EQ(dialogs->errors.size(), 1);
    EXPECT_FALSE(other->document()->filePath());
}

TEST_F(DocumentControllerTest, AFailedSaveShowsAnErrorAndLeavesThePackageIntact)
{
    const QString package = savedPackage(QStringLiteral("Safe"), 1);
    // Taken before the edit, for a byte-by-byte comparison once the save has failed.
    const QByteArray before = read(package + QStringLiteral("/Document.json"));
    DocumentRoot *window = controller->openDocumentAt(package);
    ASSERT_TRUE(window);
    waitUntilLoaded(*window->viewModel());
    addArtboards(*window->viewModel(), 1);

    // A file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an error
    // that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limited.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, because the limit holds for the whole process and
    // would also hit a test log written to a file.
    const bool result = controller->save(*window);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result);
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].first.contains(QStringLiteral("Safe")));
    EXPECT_EQ(read(package + QStringLiteral("/Document.json")), before);
    // The edit must still count as unsaved, so the user can try again; the package on disk keeps
    // its single artboard.
    EXPECT_TRUE(window->document()->isModified());
    EXPECT_EQ(artboardsOnDisk(package), 1u);
}

TEST_F(DocumentControllerTest, ClosingAModifiedDocumentAsks)
{
    const QString package = savedPackage(QStringLiteral("Edited"), 1);
    DocumentRoot *window = controller->openDocumentAt(package);
    waitUntilLoaded(*window->viewModel());
    addArtboards(*window->viewModel(), 1);

    // Cancel must stop the close itself: close returns false and the window stays in the
    // controller's list.
    dialogs->closeAnswer = DocumentDialogs::CloseChoice::cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(controller->windows().size(), 1);

    dialogs->closeAnswer = DocumentDialogs::CloseChoice::save;
    EXPECT_TRUE(controller->closeAll());
    EXPECT_TRUE(controller->windows().isEmpty());
    // One question for the cancelled close and one for closeAll, each naming the document.
    EXPECT_EQ(dialogs->closeQuestions, (QStringList { QStringLiteral("Edited"), QStringLiteral("Edited") }));
    // One saved artboard and one added make two, so the save choice wrote the edit before the
    // window went.
    EXPECT_EQ(artboardsOnDisk(package), 2u);
}

TEST_F(DocumentControllerTest, TheLastWindowClosingBringsTheWelcomeWindowBack)
{
    DocumentRoot *first = controller->newDocument();
    DocumentRoot *second = controller->newDocument();
    first->close();
    QApplication::processEvents();
    EXPECT_EQ(welcomeOpened, 0);
    second->close();
    EXPECT_EQ(welcomeOpened, 0) << "one main-loop turn later";
    QApplication::processEvents();
    EXPECT_EQ(welcomeOpened, 1);
}

TEST_F(DocumentControllerTest, RevertDropsChangesOnlyWhenTheUserAgrees)
{
    const QString package = savedPackage(QStringLiteral("Back"), 1);
    DocumentRoot *window = controller->openDocumentAt(package);
    waitUntilLoaded(*window->viewModel());
    addArtboards(*window->viewModel(), 1);

    dialogs->revertAnswer = false;
    EXPECT_FALSE(controller->revert(*window));
    // The saved artboard and the added one are both still there, so a refused revert has touched
    // nothing.
    EXPECT_EQ(window->viewModel()->artboards().size(), 2u);
    dialogs->revertAnswer = true;
    EXPECT_TRUE(controller->revert(*window));
    // Reverting loads the package again, so the count is read only once that has finished.
    waitUntilLoaded(*window->viewModel());
    EXPECT_EQ(window->viewModel()->artboards().size(), 1u);
}

TEST_F(DocumentControllerTest, ShowInFilesRevealsTheSavedPackageOnly)
{
    DocumentRoot *untitled = controller->newDocument();
    // An untitled document has no path to reveal, so the callback must not be called at all.
    controller->showInFiles(*untitled);
    EXPECT_TRUE(revealed.isEmpty());
    const QString package = savedPackage(QStringLiteral("Shown"), 0);
    controller->showInFiles(*controller->openDocumentAt(package));
    EXPECT_EQ(revealed, QStringList { package });
}
