// The File and Edit menus' shortcuts typed on the keyboard into a document window, however
// the window came to be: the welcome window's Create New Project, Ctrl+N in another window,
// a template, after a paste or a click on the canvas, beside other windows.
#include "AppWindowsTest.h"
#include "RealTemplateChooser.h"
#include "TestArtboards.h"
#include "WidgetEvents.h"
#include "app/shell/DocumentRoot.h"
#include "app/studio/VXStudioView.h"
#include "app/welcome/TemplateChooserPresenter.h"
#include "app/welcome/WelcomeWindowContent.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/ui/VXCanvasExperimental.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "templates/ui/TemplateChooserSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class DocumentShortcutsTest : public AppWindowsTest
{
protected:
    QPointer<TemplateChooserSheet> sheet;

    void SetUp() override
    {
        offerTheRealTemplateChooser(sheet);
        AppWindowsTest::SetUp();
    }

    // The window the last new document opened in, once its chooser made "Start from scratch".
    DocumentRoot *createFromScratch()
    {
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        sheet->finishLoading();
        auto *create = sheet->findChild<QPushButton *>(QStringLiteral("templateChooser.create"));
        EXPECT_TRUE(create);
        if (create)
            create->click();
        return settled();
    }
    DocumentRoot *createFromTemplateSet(const QString &setID)
    {
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        sheet->finishLoading();
        EXPECT_TRUE(waitUntil([&] { return !sheet->model().isLoading(); }));
        sheet->selectAndCreate(setID);
        return settled();
    }
    // The newest window, its sheet gone, active as the window manager leaves it.
    DocumentRoot *settled()
    {
        DocumentRoot *window = app->documents().windows().last();
        // A sheet still up keeps the window from becoming active.
        EXPECT_FALSE(window->hasAttachedSheet()) << "the chooser created nothing";
        return window->hasAttachedSheet() ? nullptr : activate(window);
    }
    static DocumentRoot *activate(DocumentRoot *window)
    {
        window->activateWindow();
        EXPECT_TRUE(waitUntil([window] { return window->isActiveWindow(); }));
        QApplication::processEvents();
        return window;
    }

    static void selectFirstArtboard(DocumentRoot *window)
    {
        auto &viewModel = *window->viewModel();
        SelectionWrites(viewModel).setSelection({ VXSelection::artboard(viewModel.artboards().front()->id()) });
        QApplication::processEvents();
    }

    QString package(const QString &name)
    {
        auto document = GlimmetDocument::makeNew();
        addArtboards(*document->viewModel(), 1);
        const QString path = folder.filePath(name + QStringLiteral(".glimmet"));
        document->saveAs(path);
        document->close();
        return path;
    }
    DocumentRoot *openTitled(const QString &name)
    {
        DocumentRoot *window = app->documents().openDocumentAt(package(name));
        waitUntilLoaded(*window->viewModel());
        return activate(window);
    }

    // Ctrl+S and Ctrl+Shift+S each ask where to save the untitled document, for that window,
    // the title keeps its "*" while the user cancels, and a chosen place is written.
    void expectSaveKeysAskFor(DocumentRoot *window, const QString &package, int tries = 3)
    {
        ASSERT_TRUE(window);
        ASSERT_FALSE(window->document()->filePath());
        ASSERT_TRUE(window->isWindowModified()) << "a new document with artboards is unsaved";
        for (int attempt = 0; attempt < tries; ++attempt) {
            const int before = dialogs->saveRequests;
            const Qt::KeyboardModifiers keys
                = attempt % 2 == 0 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
            WidgetEvents::typeIn(window, Qt::Key_S, keys);
            QApplication::processEvents();
            ASSERT_EQ(dialogs->saveRequests, before + 1)
                << (attempt % 2 == 0 ? "Ctrl+S" : "Ctrl+Shift+S") << " opened no Save dialog, try " << attempt + 1;
            EXPECT_EQ(dialogs->saveParents.last(), window);
            EXPECT_TRUE(window->isWindowModified());
        }
        dialogs->saveAnswer = package;
        WidgetEvents::typeIn(window, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        dialogs->saveAnswer.reset();
        EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral(".glimmet/Document.json")));
        EXPECT_EQ(window->document()->filePath(), QFileInfo(package + QStringLiteral(".glimmet")).absoluteFilePath());
        EXPECT_FALSE(window->isWindowModified());
    }
};

} // namespace

TEST_F(DocumentShortcutsTest, SaveKeysReachAWindowMadeFromTheWelcomeWindow)
{
    app->start({});
    ASSERT_TRUE(app->isWelcomeVisible());
    auto *create = app->welcomeWindow().findChild<QAbstractButton *>(QStringLiteral("welcome.createNewProjectButton"));
    ASSERT_TRUE(create);
    create->click();
    DocumentRoot *window = createFromScratch();
    expectSaveKeysAskFor(window, folder.filePath(QStringLiteral("Welcome")));
}

TEST_F(DocumentShortcutsTest, SaveKeysReachAWindowMadeWithCtrlNBesideATitledOne)
{
    DocumentRoot *titled = openTitled(QStringLiteral("Titled"));
    WidgetEvents::typeIn(titled, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(app->documents().windows().size(), 2);
    DocumentRoot *untitled = createFromScratch();
    ASSERT_TRUE(untitled);
    ASSERT_NE(untitled, titled);
    expectSaveKeysAskFor(untitled, folder.filePath(QStringLiteral("Second")));

    // The titled window's own keys still save it in place, without a dialog.
    activate(titled);
    addArtboards(*titled->viewModel(), 1);
    QApplication::processEvents();
    const int asked = dialogs->saveRequests;
    WidgetEvents::typeIn(titled, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs->saveRequests, asked);
    EXPECT_FALSE(titled->isWindowModified());
}

TEST_F(DocumentShortcutsTest, SaveKeysReachAWindowMadeFromATemplate)
{
    app->documents().newDocument();
    DocumentRoot *window = createFromTemplateSet(QStringLiteral("aurora"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->viewModel()->artboards().size(), 3u);
    expectSaveKeysAskFor(window, folder.filePath(QStringLiteral("Aurora")));
}

// A paste of the copied screenshot and a click on the canvas leave the keys with the window.
TEST_F(DocumentShortcutsTest, SaveKeysReachAnUntitledWindowAfterAPasteAndACanvasClick)
{
    app->documents().newDocument();
    DocumentRoot *window = createFromScratch();
    ASSERT_TRUE(window);
    selectFirstArtboard(window);
    WidgetEvents::typeIn(window, Qt::Key_C, Qt::ControlModifier);
    WidgetEvents::typeIn(window, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(window->viewModel()->artboards().size(), 2u) << "Ctrl+V pasted the copy";
    expectSaveKeysAskFor(window, folder.filePath(QStringLiteral("Pasted")), 2);

    app->documents().newDocument();
    DocumentRoot *clicked = createFromScratch();
    ASSERT_TRUE(clicked);
    auto *canvas = clicked->findChild<VXCanvasExperimental *>(QStringLiteral("studio.canvas"));
    ASSERT_TRUE(canvas);
    WidgetEvents::click(canvas, canvas->rect().center());
    QApplication::processEvents();
    expectSaveKeysAskFor(clicked, folder.filePath(QStringLiteral("Clicked")), 2);
}

// Two untitled windows, each made while the other was open: each one's keys save it.
TEST_F(DocumentShortcutsTest, EachOfTwoUntitledWindowsSavesWithItsOwnKeys)
{
    app->documents().newDocument();
    DocumentRoot *first = createFromScratch();
    ASSERT_TRUE(first);
    WidgetEvents::typeIn(first, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    DocumentRoot *second = createFromScratch();
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    expectSaveKeysAskFor(activate(first), folder.filePath(QStringLiteral("First")), 2);
    expectSaveKeysAskFor(activate(second), folder.filePath(QStringLiteral("Second")), 2);
}

// Every keyed item of the window's menus acts when its keys are typed in a new window: a
// shortcut never waits for its menu to have been opened once.
TEST_F(DocumentShortcutsTest, DuplicateAndCloseKeysActInANewWindow)
{
    app->documents().newDocument();
    DocumentRoot *window = createFromScratch();
    ASSERT_TRUE(window);
    selectFirstArtboard(window);
    WidgetEvents::typeIn(window, Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(window->viewModel()->artboards().size(), 2u) << "Ctrl+D duplicated the selected screenshot";

    const QPointer<DocumentRoot> closing(window);
    dialogs->closeAnswer = DocumentDialogs::CloseChoice::discard;
    WidgetEvents::typeIn(window, Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs->closeQuestions.size(), 1) << "Ctrl+W asked about the unsaved document";
    EXPECT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); }));
}
