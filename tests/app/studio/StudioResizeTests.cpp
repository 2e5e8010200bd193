/*
 * Follows the offer to resize older iPhone screenshots from the opening of a document to the
 * answer, its undo and the menu command that repeats it, and checks what holds the offer back.
 * SetUp prepares only the document; each test then sets its conditions and calls open(), which
 * builds the window. The offer waits on the manual scheduler, so nothing appears until a test runs
 * it. The last tests cover the size of the preview sheet, both in a live window and as a plain
 * calculation.
 */
#include "StudioFixture.h"
#include "app/studio/PreviewPresentationArea.h"
#include "app/studio/VXStudioView.h"
#include "app/welcome/OnboardingController.h"
#include "app/welcome/OnboardingWindow.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ui/export/IPhoneScreenshotResizeSheet.h"
#include "canvas/ui/export/VXPreviewSheet.h"
#include "canvas/undo/ResizeForAppStoreEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

namespace {

// Three 6.9-inch iPhone screenshots at 1290 × 2796 in a studio whose coordinator is bound
// to the window's undo manager, with the onboarding already seen.
class StudioResizeTest : public StudioFixture
{
protected:
    std::unique_ptr<QMainWindow> window;
    VXStudioView *studio = nullptr;
    // This flag and the next are read by open() and by the callback it hands to the studio, so a
    // test sets them before opening.
    bool bindsManager = true;
    bool openedFromFile = true;

    void SetUp() override
    {
        UserDefaults::standard().setValue(OnboardingController::seenVersionKey, OnboardingController::currentVersion);
        addArtboards(3);
        for (const auto &artboard : viewModel->artboards()) {
            // The pixel size first: a size off the preset's own drops the preset.
            artboard->setPixelSize(1290, 2796);
            artboard->setSizePresetID(QStringLiteral("app_store_iphone"));
        }
    }
    // Also called in the middle of a test that goes through several cases. Without a window the
    // reset does nothing, so it may run before open().
    void TearDown() override
    {
        window.reset();
        scheduler->runPending();
        UserDefaults::standard().remove(OnboardingController::seenVersionKey);
    }

    // Separate from SetUp so that a test can change the document, the defaults or the flags first.
    // The window owns the studio, and TearDown destroys both.
    void open()
    {
        window = std::make_unique<QMainWindow>();
        VXStudioView::Environment environment;
        environment.scheduler = scheduler;
        environment.framedWorkspace = true;
        environment.openedFromFile = openedFromFile;
        studio = new VXStudioView(viewModel, engine, environment, window.get());
        // The studio asks for the binding through this callback. With bindsManager off, the
        // coordinator is left without an undo manager.
        studio->setUndoCoordinator(coordinator, [this](QWidget *) {
            if (bindsManager)
                coordinator->bindUndoManager(manager);
        });
        window->setCentralWidget(studio);
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
    }
    IPhoneScreenshotResizeSheet *prompt() const
    {
        // The window's current sheet: an answered prompt lingers until its deferred deletion.
        return qobject_cast<IPhoneScreenshotResizeSheet *>(studio->sheet());
    }
    // Asks for all three signs: the current sheet is the resize prompt, it is visible, and the
    // studio holds a plan for it. A null prompt ends the check early.
    bool promptShown() const { return prompt() && prompt()->isVisible() && studio->resizePlan(); }
};

TEST_F(StudioResizeTest, AnOpenedDocumentIsOfferedTheResizeOnceAndYesIsOneUndoStep)
{
    open();
    // open() has processed Qt's events but not the scheduler, so the offer must still be waiting
    // here.
    EXPECT_FALSE(promptShown());
    scheduler->runPending();
    ASSERT_TRUE(promptShown());
    // The plan holds one state for each of the three artboards, the same number the label shows.
    EXPECT_EQ(studio->resizePlan()->states.size(), 3);
    const auto labels = prompt()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(
        labels.begin(), labels.end(), [](const QLabel *label) { return label->text() == "Resize all 3 screenshots"; }));

    prompt()->acceptButton()->click();
    QApplication::processEvents();
    // Answering clears the plan. The undo action below covers all three artboards, and with their
    // new preset there is nothing left to update.
    EXPECT_FALSE(studio->resizePlan());
    EXPECT_EQ(manager->undoActionName(), ResizeForAppStoreEdits::actionName);
    for (const auto &artboard : viewModel->artboards())
        EXPECT_EQ(artboard->sizePresetID(), "app_store_iphone_medium");
    EXPECT_FALSE(studio->canUpdateIPhoneScreenshots());

    auto *command = studio->findChild<QAction *>("studio.resizePromptMenuItem");
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->isEnabled());

    // The offer on opening is made once per window, even with the old sizes back.
    manager->undo();
    QApplication::processEvents();
    EXPECT_TRUE(command->isEnabled());
    // Undo restores the old sizes, so the screenshots qualify again. That the next call shows
    // nothing is therefore due to the offer already made.
    EXPECT_TRUE(studio->canUpdateIPhoneScreenshots());
    studio->checkIPhoneScreenshotResize(true);
    EXPECT_FALSE(promptShown());
    // The command still offers it; "Not now" changes nothing.
    command->trigger();
    ASSERT_TRUE(promptShown());
    prompt()->declineButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(studio->resizePlan());
    EXPECT_EQ(viewModel->artboards().front()->sizePresetID(), "app_store_iphone");
}

TEST_F(StudioResizeTest, TheOnboardingSheetHoldsBackPresentationsAndTheOfferUntilItCloses)
{
    // SetUp has marked the onboarding as seen; removing the mark makes it due again when the
    // studio opens.
    UserDefaults::standard().remove(OnboardingController::seenVersionKey);
    open();
    // Built on the same defaults and scheduler as the studio, so that finishing it here is noticed
    // there.
    auto controller = std::make_shared<OnboardingController>(UserDefaults::standard(), scheduler);
    auto *onboarding = new OnboardingWindow(controller, window.get());
    onboarding->present();
    QApplication::processEvents();
    // The pending work is run while the onboarding is up, so the missing prompt is a refusal and
    // not merely a delay.
    scheduler->runPending();
    EXPECT_FALSE(promptShown());
    EXPECT_FALSE(studio->isReadyForPresentation());
    auto *preview = studio->findChild<QAction *>("studio.previewButton");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->isEnabled());

    controller->continuePressed();
    // Qt's events go first, so that the onboarding closes, and then the scheduler, which brings
    // the offer that was held back.
    QApplication::processEvents();
    scheduler->runPending();
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(promptShown()) << "the offer on opening comes once the onboarding has closed";
}

TEST_F(StudioResizeTest, NothingIsOfferedWhileSomethingIsInTheWay)
{
    // Each entry puts a single obstacle in the way. It is applied between SetUp and open(), so it
    // can override what SetUp stored.
    const std::vector<std::pair<const char *, std::function<void()>>> cases {
        { "a new document", [this] { openedFromFile = false; } },
        { "loading", [this] { viewModel->setIsLoading(true); } },
        { "first render overlay", [this] { viewModel->setShowRenderPhaseOverlay(true); } },
        { "onboarding due", [] { UserDefaults::standard().setValue(OnboardingController::seenVersionKey, 1); } },
        { "no undo manager", [this] { bindsManager = false; } },
        { "nothing to resize",
            [this] {
                // One artboard at another size is enough: the remaining two at 1290 × 2796 would
                // qualify, yet nothing is offered.
                viewModel->artboards().front()->setPixelSize(1320, 2868);
                viewModel->artboards().front()->setSizePresetID(QStringLiteral("app_store_iphone"));
            } },
    };
    for (const auto &[name, prepare] : cases) {
        SCOPED_TRACE(name);
        // The test framework calls SetUp and TearDown only once around the whole test, so each
        // case does it by hand. The first round clears what the framework set up. This must come
        // before the view model is replaced, as it runs work scheduled for the old one.
        TearDown();
        viewModel = GlimmetDocument::startViewModel(engine, { scheduler, std::make_shared<FakeThumbnailQueue>() });
        // Made again for each case, because a coordinator belongs to the view model it was made
        // from.
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        // The flags go back to their defaults, since an earlier case may have changed them.
        bindsManager = true;
        openedFromFile = true;
        SetUp();
        prepare();
        open();
        // Without this run every case would pass, because the offer does not appear before the
        // scheduler has run.
        scheduler->runPending();
        EXPECT_FALSE(promptShown());
        EXPECT_FALSE(studio->resizePlan());
    }
}

// The command does nothing while a document loads, so it is offered only once the last
// batch is in, as for the same document installed at once.
TEST_F(StudioResizeTest, TheCommandWaitsForALoadingDocumentsLastBatch)
{
    // With the 3 artboards from SetUp this makes 12 to load, each of which would qualify for the
    // resize once it has the old size.
    addArtboards(9);
    for (const auto &artboard : viewModel->artboards()) {
        artboard->setPixelSize(1290, 2796);
        artboard->setSizePresetID(QStringLiteral("app_store_iphone"));
    }
    // A copy of the list keeps the artboards alive while the old view model is emptied, which
    // happens so that they do not belong to two view models at once.
    const VXCanvasViewModel::ArtboardList boards = viewModel->artboards();
    viewModel->setArtboards({});
    viewModel
        = GlimmetDocument::startViewModel(engine, boards, false, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    // The coordinator from the fixture still refers to the replaced view model, so a new one is
    // needed before opening.
    coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
    open();
    auto *command = studio->findChild<QAction *>("studio.resizePromptMenuItem");
    ASSERT_TRUE(command);
    // Notes how many artboards were in place whenever the command was enabled too early. It must
    // stay empty, and its size tells how often that happened.
    QList<qsizetype> installedWhileOffered;
    int turns = 0;
    // The limit of 10 turns keeps a load that never ends from hanging the test; the ASSERT after
    // the loop then reports it. The command is looked at before the clock advances, so the state
    // right after opening is covered too.
    while (viewModel->isLoading() && turns < 10) {
        if (command->isEnabled())
            installedWhileOffered << qsizetype(viewModel->artboards().size());
        scheduler->advance(std::chrono::milliseconds(10));
        QApplication::processEvents();
        ++turns;
    }
    ASSERT_FALSE(viewModel->isLoading());
    EXPECT_TRUE(installedWhileOffered.isEmpty()) << installedWhileOffered.size() << " batches offered it";
    EXPECT_TRUE(command->isEnabled());
    EXPECT_TRUE(studio->canUpdateIPhoneScreenshots());
}

TEST_F(StudioResizeTest, ThePreviewFollowsItsWindowsSizeOnlyWhileItShows)
{
    // A document that was not opened from a file gets no resize offer, so no prompt competes with
    // the preview for the sheet.
    openedFromFile = false;
    open();
    const QSizeF initial = studio->previewPresentationSize();
    window->resize(650, 500);
    QApplication::processEvents();
    EXPECT_EQ(studio->previewPresentationSize(), initial);

    // Back to the full size before the preview opens, so that the later change to 700 × 560 is
    // sure to alter its size.
    window->resize(1200, 800);
    QApplication::processEvents();
    studio->showPreview();
    ASSERT_TRUE(studio->isShowingPreview());
    const QSizeF opened = studio->previewPresentationSize();
    // Widgets have whole-number sizes, so the presentation size is rounded before it is compared.
    EXPECT_EQ(studio->sheet()->size(), opened.toSize());
    window->resize(700, 560);
    QApplication::processEvents();
    EXPECT_NE(studio->previewPresentationSize(), opened);
    EXPECT_EQ(studio->sheet()->size(), studio->previewPresentationSize().toSize());
    // Closes the preview and lets its events run before TearDown destroys the window.
    studio->sheet()->reject();
    QApplication::processEvents();
}

TEST(PreviewPresentationArea, TheWindowsContentClippedToItsScreen)
{
    const QRect window(100, 100, 1200, 900);
    // With neither a window nor a screen to measure, a fixed size is used.
    EXPECT_EQ(PreviewPresentationArea::presentationSize(std::nullopt, std::nullopt), QSizeF(600, 680));
    EXPECT_EQ(PreviewPresentationArea::presentationSize(window, std::nullopt),
        VXPreviewSheet::presentationSize(QSizeF(1200, 900)));
    // The window covers 100 to 1300 across and 100 to 1000 down, while the screen ends at 1000 and
    // 800. The part they share is 900 × 700, and the sheet is sized from that.
    EXPECT_EQ(PreviewPresentationArea::presentationSize(window, QRect(0, 0, 1000, 800)),
        VXPreviewSheet::presentationSize(QSizeF(900, 700)));
}

} // namespace
