/*
 * Tests the coordinator's own behaviour rather than one kind of edit: how it binds to an undo
 * manager, when waiting edits are committed, what undo and redo announce, and what remains once
 * the coordinator or the document is gone. Text and background edits stay open as bursts, while a
 * rename registers a step at once and first commits what is waiting. Several tests mix the two and
 * then read the manager's steps from the newest down. Toasts arrive on a later turn and bursts end
 * by the scheduler's time, so the places of turn() and advance() matter.
 */
#include "UndoTestSupport.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/WholeArtboardSnapshots.h"
#include "canvas/writes/ArtboardRowWrites.h"

namespace {

using namespace std::chrono_literals;

class CoordinatorCore : public UndoTest
{
protected:
    void SetUp() override
    {
        openFixture();
        toastToken = StudioToastRequest::observe([this](const StudioToastRequest &r) { toasts << r.title; });
    }
    // The three helpers work on different artboards, at(2), at(0) and at(3), so the document shows
    // which step was undone. at(2) starts out named List.
    void rename(const QString &name) { ArtboardListEdits(*coordinator).renameArtboard(at(2)->id(), name); }
    // Leaves the burst open; its step is registered by a later flush or when the pause runs out.
    // The first record call catches the old background, since the setter works on the artboard
    // directly.
    void recordBackground(const Color &color)
    {
        BackgroundEdits(*coordinator).recordBackgroundEdit({ at(0)->id() }, QStringLiteral("Background Color"));
        at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::color(color));
        BackgroundEdits(*coordinator).recordBackgroundEdit({ at(0)->id() }, QStringLiteral("Background Color"));
    }
    void recordText(const QString &text)
    {
        TextEdits(*coordinator).recordTextEdit(at(3)->id(), at(3)->textBlocks().front().id, text);
    }

    QStringList toasts;
    // Holds the subscription made in SetUp. It is declared after toasts and so destroyed first,
    // while the list that the callback appends to still exists.
    Cancellable toastToken;
};

struct ToastCase {
    QString actionName;
    QString undoTitle;
    QString redoTitle;
};

TEST_F(CoordinatorCore, UndoAndRedoToastTheStepsName)
{
    const ToastCase cases[] = {
        { "Rename", "Undid Rename", "Redid Rename" },
        { "", "Undid Change", "Redid Change" },
        { "  \n", "Undid Change", "Redid Change" },
    };
    for (const ToastCase &c : cases) {
        toasts.clear();
        manager->removeAllActions();
        // The swap step changes nothing and reports success, so the toast depends on the action
        // name alone. An empty name and one of blanks both read as Change.
        coordinator->registerSwapStep<int>(
            c.actionName, 0, 1, [](UndoCoordinator &, VXCanvasViewModel &, const int &) { return true; });
        turn();
        manager->undo();
        EXPECT_TRUE(toasts.isEmpty()) << "the toast follows on a later turn";
        turn();
        manager->redo();
        turn();
        EXPECT_EQ(toasts, QStringList({ c.undoTitle, c.redoTitle })) << c.actionName.toStdString();
    }
}

TEST_F(CoordinatorCore, WithoutABoundManagerTheKeyWindowsIsBound)
{
    auto keyWindowManager = std::make_shared<UndoManager>(scheduler);
    // Captured by reference below, so filling it later changes the answer the coordinator gets
    // when it asks for the key window's manager.
    std::shared_ptr<UndoManager> keyWindow;
    auto unbound = UndoCoordinator::make(viewModel, { scheduler, [&] { return keyWindow; }, {} });

    // No key window: the edit stays applied, without a step.
    ArtboardListEdits(*unbound).renameArtboard(at(2)->id(), QStringLiteral("Kept"));
    EXPECT_EQ(at(2)->name(), "Kept");
    EXPECT_EQ(unbound->undoManager(), nullptr);

    // The window is asked for again on the next edit, not just once in make(). That edit is the
    // first on the manager, so undoing it stops at Kept, the name given while no step could be
    // made.
    keyWindow = keyWindowManager;
    ArtboardListEdits(*unbound).renameArtboard(at(2)->id(), QStringLiteral("Undoable"));
    turn();
    EXPECT_EQ(unbound->undoManager(), keyWindowManager);
    keyWindowManager->undo();
    EXPECT_EQ(at(2)->name(), "Kept");
    turn();
    EXPECT_EQ(toasts, QStringList({ "Undid Rename" })) << "the observers came with the binding";
}

TEST_F(CoordinatorCore, RebindingTakesThisCoordinatorsStepsOffTheOldManager)
{
    bool othersUndone = false;
    // Its address serves as a foreign undo target, to show that rebinding removes steps by their
    // target and does not clear the whole manager.
    const int otherTarget = 0;
    manager->registerUndo(&otherTarget, [&] { othersUndone = true; });
    turn();
    rename(QStringLiteral("On A"));
    turn();

    auto second = std::make_shared<UndoManager>(scheduler);
    coordinator->bindUndoManager(second);
    EXPECT_EQ(manager->undoActionName(), "") << "only the other target's step is left";
    manager->undo();
    turn();
    EXPECT_TRUE(othersUndone);
    EXPECT_TRUE(toasts.isEmpty()) << "no observer is left on the old manager";

    // Binding nothing leaves the coordinator unbound: with no key window a step has nowhere
    // to go, and the manager bound before is left as it was.
    rename(QStringLiteral("On B"));
    turn();
    coordinator->bindUndoManager(nullptr);
    EXPECT_EQ(coordinator->undoManager(), nullptr);
    rename(QStringLiteral("Unbound"));
    turn();
    EXPECT_EQ(at(2)->name(), "Unbound");
    EXPECT_EQ(second->undoActionName(), "Rename");
    // The step puts back the name it stored, On A, although the current name is Unbound and no
    // longer the On B that the step had written.
    second->undo();
    EXPECT_EQ(at(2)->name(), "On A") << "only the step made while bound was on the second manager";
}

TEST_F(CoordinatorCore, PendingMergedEditsLandBeforeANewStepInTheirOrder)
{
    // One step per registration shows the order of the flush.
    manager->setGroupsByEvent(false);
    const QString textBefore = at(3)->textBlocks().front().string;
    const auto red = VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1));
    // The background is recorded first, but the flush that rename sets off commits the text first.
    // From the oldest up the steps are text, background, rename, and the undos below meet them in
    // reverse.
    recordBackground(red.asColor()->color);
    recordText(QStringLiteral("typed"));
    rename(QStringLiteral("Renamed"));
    EXPECT_EQ(manager->undoActionName(), "Rename");
    manager->undo();
    EXPECT_EQ(at(2)->name(), "List");
    EXPECT_EQ(at(0)->backgroundStyle(), red);
    EXPECT_EQ(manager->undoActionName(), "Background Color") << "text is flushed before backgrounds";
    manager->undo();
    EXPECT_NE(at(0)->backgroundStyle(), red);
    EXPECT_EQ(at(3)->textBlocks().front().string, "typed");
    manager->undo();
    EXPECT_EQ(at(3)->textBlocks().front().string, textBefore);
    EXPECT_FALSE(manager->canUndo());
}

TEST_F(CoordinatorCore, AFlushCommitsEachBurstOnce)
{
    manager->setGroupsByEvent(false);
    recordText(QStringLiteral("x"));
    recordBackground(Color::rgba(1, 0, 0, 1));
    // The second flush finds nothing waiting. The time that passes afterwards outlasts the pause,
    // so a timer left running would show up as a third step.
    coordinator->flushPendingEdits();
    coordinator->flushPendingEdits();
    scheduler->advance(1s);
    manager->undo();
    manager->undo();
    EXPECT_FALSE(manager->canUndo()) << "two bursts, two steps";
    EXPECT_EQ(manager->redoActionName(), "Edit Text");
}

TEST_F(CoordinatorCore, BreakingTheGroupSplitsOnlyAnEventGroup)
{
    struct Case {
        bool explicitGroup;
        int stepsAfterTwoRenames;
    };
    // Without an explicit group the break parts the two renames, and the flushed text shares a
    // step with one of them, which makes 2 steps and not 3. Inside an explicit group the break
    // flushes but cannot split. That group opens within the event's own, so First belongs to the
    // same single step.
    for (const Case c : { Case { false, 2 }, Case { true, 1 } }) {
        manager->removeAllActions();
        rename(QStringLiteral("First"));
        if (c.explicitGroup)
            manager->beginUndoGrouping();
        recordText(QStringLiteral("pending"));
        coordinator->breakUndoGroup();
        EXPECT_FALSE(coordinator->textEdits().contains(
            { at(3)->id(), at(3)->textBlocks().front().id, TextEdits::Kind::content }))
            << "a break always flushes";
        rename(QStringLiteral("Second"));
        if (c.explicitGroup)
            manager->endUndoGrouping();
        turn();
        int steps = 0;
        while (manager->canUndo()) {
            manager->undo();
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsAfterTwoRenames) << "explicit group " << c.explicitGroup;
        EXPECT_EQ(at(2)->name(), "List");
    }
}

TEST_F(CoordinatorCore, AnUndoDuringABurstUndoesTheBurst)
{
    const QString start = at(3)->textBlocks().front().string;
    recordText(QStringLiteral("a"));
    recordText(QStringLiteral("ab"));
    // Nothing is registered yet at this point: the undo has to flush the burst first and then take
    // back the step that this makes.
    manager->undo();
    EXPECT_EQ(at(3)->textBlocks().front().string, start);
    EXPECT_EQ(manager->redoActionName(), "Edit Text");
    scheduler->advance(1s);
    EXPECT_FALSE(manager->canUndo()) << "the burst's timer was cancelled by the flush";
}

TEST_F(CoordinatorCore, ClosingTheWindowDiscardsABurst)
{
    recordBackground(Color::rgba(1, 0, 0, 1));
    // The rename commits the background burst, so the manager has something to be taken off it,
    // whereas the text below is still an open burst when the coordinator goes.
    rename(QStringLiteral("Renamed"));
    turn();
    recordText(QStringLiteral("unsaved"));
    coordinator.reset();
    scheduler->advance(1s);
    EXPECT_FALSE(manager->canUndo()) << "the released coordinator's steps are taken off the manager";
    EXPECT_EQ(at(3)->textBlocks().front().string, "unsaved") << "the edit itself stays";
}

TEST_F(CoordinatorCore, StepsOfAGoneViewModelDoNothing)
{
    rename(QStringLiteral("Renamed"));
    turn();
    // Keeps the artboard alive past the view model, so its name can still be read after the undo.
    const auto artboard = at(2);
    viewModel.reset();
    manager->undo();
    EXPECT_EQ(artboard->name(), "Renamed");
    EXPECT_FALSE(manager->canRedo()) << "nothing is registered without a view model";
}

TEST_F(CoordinatorCore, WithoutAWindowTheDocumentHandsOutOneCoordinatorOfItsOwnThatDoesNotKeepItAlive)
{
    viewModel->setUndoCoordinator(nullptr);
    auto own = viewModel->undoCoordinator();
    ASSERT_TRUE(own);
    EXPECT_NE(own, coordinator);
    EXPECT_EQ(viewModel->undoCoordinator(), own) << "made once";
    EXPECT_FALSE(own->undoManager());
    ArtboardListEdits(*own).renameArtboard(at(2)->id(), QStringLiteral("Renamed"));
    turn();
    EXPECT_EQ(at(2)->name(), "Renamed");
    EXPECT_FALSE(manager->canUndo()) << "nothing registers without a window";

    viewModel->setUndoCoordinator(coordinator);
    EXPECT_EQ(viewModel->undoCoordinator(), coordinator) << "the window's takes over";

    const std::weak_ptr<VXCanvasViewModel> document = viewModel;
    const std::weak_ptr<UndoCoordinator> ownCoordinator = own;
    // This reference has to go, or it alone would keep the weak pointer from expiring. The fixture
    // still holds the window's coordinator, so the expired document shows that this coordinator
    // does not own it either.
    own.reset();
    viewModel.reset();
    EXPECT_TRUE(document.expired());
    EXPECT_TRUE(ownCoordinator.expired());
}

} // namespace

TEST_F(CoordinatorCore, AddScreenshotIsOneStepThatUndoRemovesAndRedoBringsBack)
{
    // A screenshot joins its anchor's group, which is laid out again on add and on undo.
    for (const auto &artboard : viewModel->artboards())
        artboard->setSizePresetID(QStringLiteral("app_store_iphone_medium"));
    // Laid out before the state is taken. Otherwise the layout run by the add and the undo could
    // move artboards that were not yet in place, and the comparison with before would fail.
    ArtboardRowWrites(*viewModel).layoutArtboardRows();
    const auto before = DocumentState::of(*viewModel);
    const auto anchor = at(0);
    const auto added = coordinator->addArtboard(anchor->sizePresetID(), anchor->assetPurpose(), anchor->id());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->sizePresetID(), anchor->sizePresetID());
    // With a variant for each of the document's languages.
    const auto languages = LanguageLayerManager::languageCodes(viewModel->artboards()).size();
    EXPECT_GT(languages, 0);
    // One base and one variant for each language: with a single language the document grows by 2.
    EXPECT_EQ(viewModel->artboards().size(), before.artboards.size() + 1 + size_t(languages));
    turn();
    const auto after = DocumentState::of(*viewModel);
    EXPECT_EQ(manager->undoActionName(), "Add Screenshot");
    manager->undo();
    turn();
    EXPECT_EQ(DocumentState::differences(DocumentState::of(*viewModel), before), QStringList());
    manager->redo();
    turn();
    EXPECT_EQ(DocumentState::differences(DocumentState::of(*viewModel), after), QStringList());

    // Artwork by purpose alone is not a screenshot: nothing is added and no step is made.
    EXPECT_FALSE(coordinator->addArtboard(std::nullopt, QStringLiteral("header"), std::nullopt));
    turn();
    EXPECT_EQ(viewModel->artboards().size(), after.artboards.size());
    // The newest step is still the add: undoing it gives the document before the add.
    manager->undo();
    turn();
    EXPECT_EQ(DocumentState::differences(DocumentState::of(*viewModel), before), QStringList());
}

// A step that keeps what it deleted (a screenshot, a text block, a language's variants)
// counts those bytes against the history's byte bound, so that steps of large content are
// dropped by bytes too, not only by their number. The undo, then the redo, of each step
// keeps it again.
TEST_F(CoordinatorCore, AStepCountsTheContentItKeepsAgainstTheHistorysBytes)
{
    // 256 Ki characters: half a MiB of UTF-16 in each copy.
    const QString large(256 * 1024, QLatin1Char('w'));
    const qsizetype largeBytes = large.size() * qsizetype(sizeof(QChar));
    // The number in copies says how often the step should hold the large string, and it sets the
    // bounds checked in the loop.
    const struct {
        const char *what;
        std::function<void(CoordinatorCore &)> edit;
        int copies;
    } cases[] = {
        { "Delete Screenshot: the base and its German variant",
            [](CoordinatorCore &t) {
                ArtboardListEdits(*t.coordinator).deleteArtboards({ t.at(0)->id() }, "Delete Screenshot");
            },
            2 },
        { "Delete Text Block",
            [](CoordinatorCore &t) {
                TextBlockEdits(*t.coordinator).deleteTextBlock(t.at(3)->id(), t.at(3)->textBlocks().front().id);
            },
            1 },
        { "A whole artboard snapshot: the artboard before and after",
            [](CoordinatorCore &t) {
                const auto artboard = t.at(3);
                WholeArtboardSnapshots(*t.coordinator)
                    .registerArtboardEdit("Edit Text", { artboard->id() },
                        [&artboard](VXCanvasViewModel &) { artboard->setName(QStringLiteral("Renamed")); });
            },
            2 },
        { "Device Style: the artboard's devices before and after",
            [](CoordinatorCore &t) {
                const auto device = t.at(2)->models().front();
                // Set directly, ahead of the edit, so the long label is in the devices both before
                // and after it. The text of at(2) is not enlarged, which leaves these two labels
                // to account for the size.
                device->setInstanceLabel(QString(256 * 1024, QLatin1Char('d')));
                DeviceEdits(*t.coordinator).setDeviceStyle(t.at(2)->id(), device->id(), VXDeviceStyle::clay);
            },
            2 },
        { "Delete Localization: the German variant",
            [](CoordinatorCore &t) {
                LanguageDeletion(*t.coordinator).deleteLocalization({ QStringLiteral("de") }, nullptr, {}, nullptr);
            },
            1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh document, since the edits delete or alter artboards that later
        // rows rely on.
        openFixture();
        manager->removeAllActions();
        for (const int index : { 0, 1, 3 }) {
            auto blocks = at(index)->textBlocks();
            blocks.front().string = large;
            at(index)->setTextBlocks(blocks);
        }
        c.edit(*this);
        turn();
        ASSERT_EQ(manager->undoCount(), 1);
        // The large string takes 524,288 bytes, so a step with 2 copies must count at least
        // 1,048,576 and less than 1,572,864. The lower bound catches content left out, the upper
        // one content counted once too often.
        EXPECT_GE(manager->keptBytes(), c.copies * largeBytes);
        EXPECT_LT(manager->keptBytes(), (c.copies + 1) * largeBytes);
        manager->undo();
        turn();
        ASSERT_EQ(manager->redoCount(), 1);
        manager->redo();
        turn();
        ASSERT_EQ(manager->undoCount(), 1);
        EXPECT_GE(manager->keptBytes(), c.copies * largeBytes);
    }
}

namespace {

// A separate step holds what its holders register, nested ones too, under the outermost
// one's name, apart from the user's open step before it and the user's typing after it; one
// that registers nothing leaves the user's step as it was, name and all.
TEST_F(CoordinatorCore, ASeparateStepIsOneStepApartFromTheUsersOwn)
{
    rename(QStringLiteral("Mine"));
    {
        // The step lasts as long as this object, so the braces mark where it begins and ends. The
        // inner one finishes first but adds to the outer step, and its own name does not appear.
        const UndoCoordinator::SeparateStep outer(*coordinator, QStringLiteral("Agent's Edit"));
        recordText(QStringLiteral("Typed by the agent"));
        {
            const UndoCoordinator::SeparateStep inner(*coordinator, QStringLiteral("Inner"));
            recordBackground(Color::rgba(1, 0, 0, 1));
        }
    }
    {
        const UndoCoordinator::SeparateStep empty(*coordinator, QStringLiteral("Nothing"));
    }
    // This is the text block the agent typed in, and no time has passed since, so it is the end of
    // the separate step that keeps the two texts from merging into one burst.
    recordText(QStringLiteral("Typed by the user"));
    turn();
    scheduler->advance(1s);
    ASSERT_EQ(manager->undoCount(), 3);
    manager->undo();
    EXPECT_EQ(at(3)->textBlocks().front().string, "Typed by the agent");
    EXPECT_EQ(manager->undoActionName(), "Agent's Edit");
    manager->undo();
    EXPECT_NE(at(3)->textBlocks().front().string, "Typed by the agent");
    EXPECT_NE(at(0)->backgroundStyle(), VXArtboardBackgroundStyle::color(Color::rgba(1, 0, 0, 1)));
    EXPECT_EQ(at(2)->name(), "Mine");
    EXPECT_EQ(manager->undoActionName(), "Rename");
}

} // namespace
