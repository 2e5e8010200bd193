/*
 * Clicks the navigator's add rows in a shown window and follows each click through the prompt it
 * opens to a new artboard, its undo and its redo. Mouse and key events are sent straight to the
 * widgets, and Qt's event queue is then processed so that the studio can react. Work that waits on
 * the manual scheduler is run before undo. The studio binds the undo manager through the callback
 * it is given, not through the test body.
 */
#include "StudioFixture.h"
#include "app/studio/VXStudioView.h"
#include "app/welcome/OnboardingController.h"
#include "canvas/ui/navigator/VXFrameNavigator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/app/WidgetEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTreeView>

namespace {

// A studio of two iPhone screenshots whose coordinator records into the window's undo manager.
class StudioCreativeAssetTest : public StudioFixture
{
protected:
    std::unique_ptr<QMainWindow> window;
    // Owned by the window, its parent, so this pointer is dangling once TearDown has reset the
    // window.
    VXStudioView *studio = nullptr;

    void SetUp() override
    {
        // Stored before the studio is built, so that no onboarding is due when it opens. The store
        // is shared with other tests, which is why TearDown removes the value.
        UserDefaults::standard().setValue(OnboardingController::seenVersionKey, OnboardingController::currentVersion);
        addArtboards(2);
        // App Store screenshots: the navigator offers the optional artwork beside them.
        for (const auto &artboard : viewModel->artboards()) {
            artboard->setPixelSize(1290, 2796);
            artboard->setSizePresetID(QStringLiteral("app_store_iphone"));
        }
        window = std::make_unique<QMainWindow>();
        VXStudioView::Environment environment;
        environment.scheduler = scheduler;
        environment.framedWorkspace = true;
        studio = new VXStudioView(viewModel, engine, environment, window.get());
        studio->setUndoCoordinator(coordinator, [this](QWidget *) { coordinator->bindUndoManager(manager); });
        window->setCentralWidget(studio);
        window->resize(1200, 800);
        // The window must be shown and its events processed before a test clicks: visibility,
        // keyboard focus and the row rectangles depend on it.
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, taking the studio with it. What is still scheduled then runs
        // while the view model and the coordinator exist.
        window.reset();
        scheduler->runPending();
        UserDefaults::standard().remove(OnboardingController::seenVersionKey);
    }

    // Clicks the navigator's "+ Add …" row of the family, as the user does.
    void clickAddRow(const QString &family)
    {
        auto *navigator = studio->frameNavigator();
        auto *tree = navigator->findChild<QTreeView *>(QStringLiteral("studio.frameNavigatorList"));
        // A failed ASSERT leaves only this helper; the calling test goes on and meets the missing
        // prompt itself.
        ASSERT_TRUE(tree);
        const QModelIndex row = navigator->indexWithIdentifier(QStringLiteral("studio.add.") + family);
        ASSERT_TRUE(row.isValid()) << family.toStdString();
        // Focus is put on the list first, so that the test's later check proves the prompt has
        // taken it away.
        tree->setFocus();
        // Item views receive the mouse on their viewport, and visualRect() is given in the
        // viewport's coordinates.
        WidgetEvents::click(tree->viewport(), tree->visualRect(row).center());
        QApplication::processEvents();
    }
    // Returns the first match, or null if no artboard has the name, so the tests can use it as an
    // existence check.
    std::shared_ptr<VXArtboard> artboardNamed(const QString &name) const
    {
        for (const auto &artboard : viewModel->artboards()) {
            if (artboard->name() == name)
                return artboard;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(StudioCreativeAssetTest, TheNavigatorsAddRowsCreateTheirArtworkWithReturnOrTheButtonAsOneUndoStep)
{
    struct Case {
        QString family;
        QString name;
        bool byReturn;
    };
    for (const Case &row : { Case { "header", "Header", true }, Case { "searchResults", "Search Results", false } }) {
        SCOPED_TRACE(row.family.toStdString());
        // Read anew for each row, since both share one studio: the header goes from 2 to 3
        // artboards, and its redo leaves 3 for the next row to start from.
        const size_t before = viewModel->artboards().size();
        clickAddRow(row.family);
        auto *prompt = studio->findChild<QWidget *>(QStringLiteral("studio.creativeEmptyState"));
        ASSERT_TRUE(prompt && prompt->isVisible());
        // Return goes to the prompt, not to the navigator row that opened it.
        EXPECT_TRUE(prompt->hasFocus());
        if (row.byReturn) {
            // Sent to whatever holds the focus, not to the prompt directly, so the key takes the
            // way a real one would.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        } else {
            auto *create = prompt->findChild<QWidget *>(QStringLiteral("studio.creativeEmptyState.createBlank"));
            WidgetEvents::click(create, create->rect().center());
        }
        QApplication::processEvents();
        EXPECT_FALSE(studio->pendingCreative());
        EXPECT_FALSE(prompt->isVisible());
        ASSERT_EQ(viewModel->artboards().size(), before + 1);
        const auto added = artboardNamed(row.name);
        ASSERT_TRUE(added);
        EXPECT_EQ(manager->undoActionName(), QStringLiteral("Add ") + row.name);
        // The new artboard must not come up with its name open for editing in the navigator.
        EXPECT_FALSE(studio->frameNavigator()->findChild<QWidget *>(QStringLiteral("studio.artboardRow.renameField")));
        // Lets work left over from the add finish, so that undo meets a settled document.
        scheduler->runPending();
        manager->undo();
        EXPECT_FALSE(artboardNamed(row.name));
        manager->redo();
        EXPECT_TRUE(artboardNamed(row.name));
    }
}
