/*
 * Tests the text inspector's controller: the number helpers behind its fields, then its edits to
 * strokes, fills, insets, shadows and backgrounds, and the translation requests some edits cause.
 * Fixture tests open five artboards in a fixed order, build a controller on one or several through
 * text() and read the result back from the artboards. With a coordinator an edit becomes an undo
 * step and quick repeats may merge, so tests advance the scheduler or take a turn before judging
 * the steps. The last test runs a table of edits with and without a coordinator and expects the
 * same document.
 */
#include "canvas/ports/TranslationEnqueuing.h"
#include "inspector/text/TextInspectorController.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Records each queued artboard item with the blocks it is limited to.
class TextInspectorFakeQueue final : public TranslationEnqueuing
{
public:
    struct Item {
        QUuid artboardID;
        QString languageCode;
        std::optional<QSet<QUuid>> blockIDs;
    };
    void enqueueArtboard(
        const QUuid &baseArtboardID, const QString &languageCode, const std::optional<QSet<QUuid>> &ids) override
    {
        items.push_back({ baseArtboardID, languageCode, ids });
    }
    std::optional<QUuid> enqueueBatch(const QString &, const std::optional<QString> &, const QStringList &,
        const std::optional<TranslationEngine> &, const QString &, BatchApply) override
    {
        return std::nullopt;
    }
    void cancel(const QString &) override { }

    std::vector<Item> items;
};

// Home with German and French variants, List and Detail.
class TextInspectorTest : public UndoTest
{
public:
    void SetUp() override
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2);
        auto detail = board(QStringLiteral("Detail"), 3, 4);
        // The order fixes the indices the tests use: 0 Home, 1 German, 2 French, 3 List, 4 Detail.
        // The last test calls SetUp() again for each row, so the queue is attached anew after the
        // document is opened.
        open({ home, variant(home, QStringLiteral("de")), variant(home, QStringLiteral("fr")), list, detail });
        viewModel->setTranslationQueue(queue);
    }
    // Without undo, the controller alone goes without the coordinator; the view model is left as
    // it is. On adopting the canvas selection a single artboard falls back to its first block by
    // index, while several pick none, so tests over several artboards set an active block first.
    TextInspectorController text(QList<int> artboards, bool withUndo = true)
    {
        QList<QUuid> ids;
        for (int index : artboards)
            ids << at(index)->id();
        TextInspectorController controller(viewModel, withUndo ? coordinator : nullptr, ids);
        controller.adoptCanvasSelection();
        return controller;
    }
    // The reference points into the artboard's own list, so fetch it again after an edit.
    const VXTextBlock &title(int artboard) const { return at(artboard)->textBlocks().front(); }

    std::shared_ptr<TextInspectorFakeQueue> queue = std::make_shared<TextInspectorFakeQueue>();
};

} // namespace

TEST(TextInspectorNumbers, ATypedFontSizeKeepsTheStoredValueWhenCommittedAsShown)
{
    // Typed and stored sizes are compared as shown, rounded to three digits. Stored 33.3333 at
    // scale 1.5 shows as 50, so typing 50 keeps the exact stored value, while typing 51 stores 51
    // / 1.5 = 34. The typed size is limited to 8 to 288 before it is divided by the scale, and NaN
    // ends at the upper limit.
    const struct {
        double scale, stored, typed, expected;
    } cases[] = {
        { 1.5, 33.3333, 50, 33.3333 }, // shown 49.99995, displayed as 50
        { 1.5, 33.3333, 49.99995, 33.3333 },
        { 1.5, 33.3333, 51, 34 },
        { 1.5, 33.3333, 300, 288 / 1.5 },
        { 1.5, 33.3333, 2, 8 / 1.5 },
        { 1.5, 33.3333, std::nan(""), 288 / 1.5 },
        { 1, 48.123, 48.1, 48.123 },
        { 1, 48, 60, 60 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(TextInspectorController::storedFontSize(c.typed, c.stored, c.scale), c.expected);
    }
}

TEST(TextInspectorNumbers, RoundingAndIntegerParsing)
{
    EXPECT_EQ(TextInspectorController::roundedToThreeDigits(49.99995), 50);
    // Three significant digits, not three decimals: 0.012345 becomes 0.0123. Zero, which has no
    // leading digit to count from, stays 0.
    EXPECT_EQ(TextInspectorController::roundedToThreeDigits(0.012345), 0.0123);
    EXPECT_EQ(TextInspectorController::roundedToThreeDigits(0), 0);
    // Halves go to the even neighbour.
    EXPECT_EQ(TextInspectorController::roundedToInteger(2.5), 2);
    EXPECT_EQ(TextInspectorController::roundedToInteger(3.5), 4);
    // A shadow's radius shown with one decimal survives a commit of what it shows.
    EXPECT_EQ(
        TextInspectorController::storedValue(3.3, 3.333333, 1, &TextInspectorController::roundedToTenth), 3.333333);
    EXPECT_EQ(TextInspectorController::storedValue(3.4, 3.333333, 1, &TextInspectorController::roundedToTenth), 3.4);

    // A sign is accepted with digits after it; an empty text, a lone sign, a space or a decimal
    // point is not, and a number too large for qint64 gives no value rather than a clipped one.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = { { "5", 5 }, { "+5", 5 }, { "-3", -3 }, { "", std::nullopt }, { "+", std::nullopt },
        { " 5", std::nullopt }, { "5.0", std::nullopt }, { "99999999999999999999", std::nullopt } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextInspectorController::parseInteger(QString::fromLatin1(c.text)), c.value);
    }
}

TEST(TextInspectorNumbers, ASwitchedOnBackgroundShowsTheSameBoxAtEveryScale)
{
    const Color yellow = Color::rgba(1, 0.8, 0, 1);
    // The lengths are divided by the scale, so 8, 4, 6 at scale 1 become 4, 2, 3 at scale 2 and
    // come out at the same size once scaled.
    EXPECT_EQ(TextInspectorController::defaultTextBackground(1, yellow), (VXTextBackground { yellow, 8, 4, 6 }));
    EXPECT_EQ(TextInspectorController::defaultTextBackground(2, yellow), (VXTextBackground { yellow, 4, 2, 3 }));
}

TEST_F(TextInspectorTest, TheEditedBlockFollowsTheCanvasAndStartsAtTheFirstByIndex)
{
    auto blocks = at(0)->textBlocks();
    // The indices are swapped, not the places in the list, so blocks[1] is now the first block by
    // index.
    std::swap(blocks[0].index, blocks[1].index); // the subtitle now comes first
    at(0)->setTextBlocks(blocks);
    auto controller = text({ 0 });
    EXPECT_EQ(controller.selectedTextBlockID(), blocks[1].id);
    EXPECT_EQ(viewModel->activeTextBlockID(), blocks[1].id);

    viewModel->setActiveTextBlockID(blocks[0].id);
    controller.followCanvasSelection();
    EXPECT_EQ(controller.selectedTextBlockID(), blocks[0].id);

    // Several artboards pick nothing by themselves.
    viewModel->setActiveTextBlockID(std::nullopt);
    EXPECT_FALSE(text({ 0, 3 }).selectedTextBlockID());
}

TEST_F(TextInspectorTest, TheStrokeFieldWritesOnlyWhatChanged)
{
    auto controller = text({ 0 });
    auto blocks = at(0)->textBlocks();
    blocks.front().textStrokes = { { Color::rgba(1, 0, 0, 1), 2.2 } };
    at(0)->setTextBlocks(blocks);
    controller.loadStrokeInputs();
    EXPECT_EQ(controller.strokeWidthInput(), "2");

    // The field shows 2.2 as "2"; committing that untouched text must not round the stored width.
    controller.commitStrokeWidthInput(false);
    turn();
    EXPECT_FALSE(coordinator->canUndo());
    EXPECT_EQ(title(0).textStrokes.front().width, 2.2);

    controller.setStrokeWidthInput(QStringLiteral("x1"));
    // With true an unreadable text stays in the field; with false the field goes back to the
    // stored width.
    controller.commitStrokeWidthInput(true);
    EXPECT_EQ(controller.strokeWidthInput(), "x1");
    controller.commitStrokeWidthInput(false);
    EXPECT_EQ(controller.strokeWidthInput(), "2");

    // 30 exceeds the largest width, so 24 is stored and the field is corrected to it; the colour
    // is kept.
    controller.setStrokeWidthInput(QStringLiteral("30"));
    controller.commitStrokeWidthInput(false);
    turn();
    EXPECT_EQ(title(0).textStrokes, (std::vector<VXTextStroke> { { Color::rgba(1, 0, 0, 1), 24 } }));
    EXPECT_EQ(controller.strokeWidthInput(), "24");
    EXPECT_EQ(coordinator->undoActionName(), "Change Stroke Width");

    // A width of zero removes the stroke from the list instead of leaving one with no width.
    controller.setStrokeWidthInput(QStringLiteral("0"));
    controller.commitStrokeWidthInput(false);
    turn();
    EXPECT_TRUE(title(0).textStrokes.empty());
    coordinator->undo();
    turn();
    EXPECT_EQ(title(0).textStrokes.front().width, 24);

    // A step up from no stroke makes one in the staged colour.
    controller.setStrokeWidthInput(QStringLiteral("0"));
    controller.commitStrokeWidthInput(false);
    controller.setStrokeColor(Color::rgba(0, 0, 1, 1));
    // With the second argument true, one step up from 0 gives a width of 10.
    controller.stepStrokeWidth(+1, true);
    EXPECT_EQ(title(0).textStrokes, (std::vector<VXTextStroke> { { Color::rgba(0, 0, 1, 1), 10 } }));
}

TEST_F(TextInspectorTest, SwitchingDoNotTranslateOffQueuesTheBlockForEveryLanguage)
{
    auto controller = text({ 0 });
    controller.setDoNotTranslate(true);
    turn();
    EXPECT_TRUE(title(0).doNotTranslate);
    EXPECT_TRUE(queue->items.empty());
    EXPECT_EQ(coordinator->undoActionName(), "Do Not Translate");

    controller.setDoNotTranslate(false);
    turn();
    // One item per language variant of Home, addressed to the base artboard and limited to the
    // changed block.
    ASSERT_EQ(queue->items.size(), 2u);
    QStringList languages;
    for (const auto &item : queue->items) {
        languages << item.languageCode;
        EXPECT_EQ(item.artboardID, at(0)->id());
        EXPECT_EQ(item.blockIDs, QSet<QUuid>({ title(0).id }));
    }
    languages.sort();
    EXPECT_EQ(languages, QStringList({ "de", "fr" }));

    // Already off: no step and nothing queued; undo brings the mark back and queues nothing.
    queue->items.clear();
    controller.setDoNotTranslate(false);
    turn();
    EXPECT_TRUE(queue->items.empty());
    coordinator->undo();
    turn();
    EXPECT_TRUE(title(0).doNotTranslate);
    EXPECT_TRUE(queue->items.empty());
    coordinator->undo();
    turn();
    EXPECT_FALSE(title(0).doNotTranslate);
    // Two undos empty the stack, which also shows that the repeated switch-off recorded nothing.
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(TextInspectorTest, AVariantsOwnBlockIsMarkedWithoutQueuing)
{
    // The mark is set directly and then removed on the German variant itself. Translations are
    // requested for a base artboard's block, so nothing is queued.
    auto blocks = at(1)->textBlocks();
    blocks.front().doNotTranslate = true;
    at(1)->setTextBlocks(blocks);
    auto controller = text({ 1 }, false);
    controller.setDoNotTranslate(false);
    EXPECT_FALSE(title(1).doNotTranslate);
    EXPECT_TRUE(queue->items.empty());
}

TEST_F(TextInspectorTest, AcrossArtboardsOnlyTheBlocksThatWereMarkedAreQueued)
{
    for (int index : { 0, 3 }) {
        auto blocks = at(index)->textBlocks();
        blocks.front().doNotTranslate = true;
        at(index)->setTextBlocks(blocks);
    }
    viewModel->setActiveTextBlockID(title(0).id);
    auto controller = text({ 0, 3 });
    controller.setDoNotTranslate(false);
    turn();
    // Only Home has variants: one item per language, limited to its marked title.
    ASSERT_EQ(queue->items.size(), 2u);
    for (const auto &item : queue->items)
        EXPECT_EQ(item.blockIDs, QSet<QUuid>({ title(0).id }));
    EXPECT_FALSE(title(3).doNotTranslate);
}

TEST_F(TextInspectorTest, ALeftEditOverSeveralArtboardsGivesEveryBlockTheSameInsetsInOneStep)
{
    const auto before = DocumentState::of(*viewModel);
    auto blocks = at(0)->textBlocks();
    viewModel->setActiveTextBlockID(blocks.front().id);
    auto controller = text({ 0, 3 });
    // The title is the active block, yet the edit reaches the other blocks too, and paddingSides
    // follows the left value although the blocks are in individual mode.
    controller.setLeftPadding(12); // the title's right inset is 5
    turn();
    for (int index : { 0, 3 }) {
        for (const VXTextBlock &block : at(index)->textBlocks()) {
            EXPECT_EQ(block.paddingLeft, 12);
            EXPECT_EQ(block.paddingSides, 12);
            EXPECT_EQ(block.sidePaddingMode, VXSidePaddingMode::individual);
        }
    }
    EXPECT_EQ(coordinator->undoActionName(), "Edit Text Style");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    // One undo restores both artboards and leaves nothing behind, so the edit was a single step.
    EXPECT_FALSE(coordinator->canUndo());
}

TEST_F(TextInspectorTest, PositionSettersClampAndSwitchModes)
{
    auto controller = text({ 0 }, false);
    controller.setRightPadding(30);
    controller.setLeftPadding(90); // at most 100 − 30
    EXPECT_EQ(title(0).paddingLeft, 70);
    // Even in individual mode the shared side value is kept up to date, already cut to its own
    // limit.
    EXPECT_EQ(title(0).paddingSides, 40);
    controller.setSidePaddingMode(VXSidePaddingMode::uniform);
    EXPECT_EQ(title(0).paddingSides, 40); // (70 + 30) / 2, at most 40
    EXPECT_EQ(title(0).paddingLeft, 40);
    // Going to uniform overwrote both sides with 40; switching back does not bring 70 and 30 back.
    controller.setSidePaddingMode(VXSidePaddingMode::individual);
    EXPECT_EQ(title(0).paddingRight, 40);
    controller.setFromTop(150);
    EXPECT_EQ(title(0).paddingTop, 100);
}

TEST_F(TextInspectorTest, FillChangesMergeWithinThePause)
{
    auto controller = text({ 0 });
    const Color original = title(0).color;
    controller.setFillColor(Color::rgba(1, 0, 0, 1));
    // 500 ms lies within the pause, so the second colour joins the first; 800 ms of quiet then
    // closes the step. One undo therefore goes back past both colours.
    scheduler->advance(500ms);
    controller.setFillColor(Color::rgba(0, 1, 0, 1));
    scheduler->advance(800ms);
    EXPECT_EQ(coordinator->undoActionName(), "Change Fill Color");
    coordinator->undo();
    turn();
    EXPECT_EQ(title(0).color, original);
    EXPECT_FALSE(coordinator->canUndo());

    controller.setFillColor(Color::rgba(1, 0, 0, 1));
    // 1500 ms is longer than the pause, so the two colours become separate steps and one undo
    // stops at red.
    scheduler->advance(1500ms);
    controller.setFillColor(Color::rgba(0, 1, 0, 1));
    scheduler->advance(1500ms);
    coordinator->undo();
    turn();
    EXPECT_EQ(title(0).color, Color::rgba(1, 0, 0, 1));
    EXPECT_TRUE(coordinator->canUndo());
}

TEST_F(TextInspectorTest, WithoutUndoAnEditSyncsTheBoardAndAnnouncesOnlyABase)
{
    QList<QUuid> announced;
    auto subscription = viewModel->artboardChangeSubject().subscribe([&](const QUuid &id) { announced << id; });
    for (int index : { 0, 1 }) {
        engine->calls.clear();
        announced.clear();
        auto controller = text({ index }, false);
        controller.setFitOnOneLine(true);
        EXPECT_TRUE(title(index).scaleToSingleLine);
        EXPECT_EQ(
            engine->callsNamed(QStringLiteral("syncBoard")), QStringList({ FakeRenderEngine::key(at(index)->id()) }));
        EXPECT_EQ(announced, index == 0 ? QList<QUuid>({ at(0)->id() }) : QList<QUuid>());
    }
}

TEST_F(TextInspectorTest, ShadowsAndTheTextBackgroundAreWholeListSteps)
{
    auto controller = text({ 0 });
    controller.addShadow();
    controller.addShadow();
    turn();
    ASSERT_EQ(title(0).textShadows.size(), 2u);
    EXPECT_EQ(title(0).textShadows[0], (VXTextShadow { Color::rgba(0, 0, 0, 0.5), 6, 0, 2 }));
    // Changes the second shadow, so that the survivor can be recognised after the first is
    // removed.
    controller.updateShadow({ Color::rgba(1, 0, 0, 1), 9, 1, 2 }, 1);
    // The editing index points at the shadow about to go; if kept, it would refer to the next one,
    // which moves into position 0.
    controller.setEditingShadowIndex(0);
    controller.removeShadow(0);
    turn();
    EXPECT_FALSE(controller.editingShadowIndex());
    ASSERT_EQ(title(0).textShadows.size(), 1u);
    EXPECT_EQ(title(0).textShadows[0], (VXTextShadow { Color::rgba(1, 0, 0, 1), 9, 1, 2 }));
    EXPECT_EQ(coordinator->undoActionName(), "Remove Shadow");

    const Color yellow = Color::rgba(1, 0.8, 0, 1);
    controller.setTextBackgroundEnabled(true, yellow);
    turn();
    EXPECT_EQ(title(0).textBackground, (VXTextBackground { yellow, 8, 4, 6 }));
    EXPECT_EQ(coordinator->undoActionName(), "Add Text Background");
    controller.setBackgroundLength(&VXTextBackground::hPadding, 8, QStringLiteral("Change Background H Padding"));
    controller.setBackgroundLength(&VXTextBackground::vPadding, 12.5, QStringLiteral("Change Background V Padding"));
    EXPECT_EQ(title(0).textBackground->hPadding, 8);
    EXPECT_EQ(title(0).textBackground->vPadding, 12.5);
    controller.setTextBackgroundEnabled(false, yellow);
    turn();
    EXPECT_FALSE(title(0).textBackground);
}

// Built without a coordinator, every row takes the verb its step takes: the document ends
// as the step left it, with the same guards, and nothing is left to undo.
TEST_F(TextInspectorTest, WithoutACoordinatorEveryRowWritesWhatItsStepWrites)
{
    const struct {
        const char *name;
        QList<int> artboards;
        std::function<void(TextInspectorController &)> edit;
    } rows[] = {
        { "font", { 0 }, [](TextInspectorController &c) { c.setFontFamily(QStringLiteral("DejaVu Sans")); } },
        { "fit on one line", { 0 }, [](TextInspectorController &c) { c.setFitOnOneLine(true); } },
        { "size", { 0 }, [](TextInspectorController &c) { c.setDisplayedFontSize(40); } },
        { "fill", { 1 }, [](TextInspectorController &c) { c.setFillColor(Color::rgba(1, 0, 0, 1)); } },
        { "uniform padding", { 0 },
            [](TextInspectorController &c) { c.setSidePaddingMode(VXSidePaddingMode::uniform); } },
        { "several artboards", { 0, 3 }, [](TextInspectorController &c) { c.setItalic(true); } },
        { "rename", { 0 },
            [](TextInspectorController &c) { c.commitRename(*c.selectedTextBlockID(), QStringLiteral("headline")); } },
        { "order", { 0 }, [](TextInspectorController &c) { c.moveTextBlocks({ 1 }, 0); } },
        { "do not translate", { 0 }, [](TextInspectorController &c) { c.setDoNotTranslate(true); } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Opens a fresh document for the row, so that edits of an earlier row cannot leak in.
        SetUp();
        viewModel->setActiveTextBlockID(title(0).id);
        const auto before = DocumentState::of(*viewModel);
        auto withUndo = text(row.artboards);
        row.edit(withUndo);
        // Font size and fill wait for a pause before they become a step; flushing finishes them so
        // that the snapshot and the undo see the whole edit.
        coordinator->flushPendingEdits();
        turn();
        const auto after = DocumentState::of(*viewModel);
        // Guards against a row whose edit does nothing, which would pass the comparison below
        // without proving anything.
        EXPECT_FALSE(DocumentState::differences(before, after).isEmpty());
        coordinator->undo();
        turn();
        // The undo also resets the document, so the second run starts where the first one did.
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(coordinator->canUndo());
        auto withoutUndo = text(row.artboards, false);
        row.edit(withoutUndo);
        turn();
        EXPECT_DOCUMENT(*viewModel, after);
        EXPECT_FALSE(coordinator->canUndo());
    }
}
