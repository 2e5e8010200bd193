/*
 * Pins down how the text inspector adds, duplicates, moves, deletes, renames and restyles text
 * blocks, plus the menu that offers other artboards as copy targets. Typically a test sets an
 * artboard's blocks directly, builds a controller through list(), issues a command and reads the
 * blocks back in index order. With a coordinator a command becomes a named undo step, checked by
 * undoing it against a DocumentState snapshot; after withoutUndo() the same commands write
 * straight to the artboard. A block's index, not its place in the stored list, decides the order.
 */
#include "inspector/rows/ui/BlockCopyTargets.h"
#include "inspector/text/TextInspectorController.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QMenu>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Home (with a German variant), List and Detail, each holding "title" and "subtitle".
class TextBlockListTest : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    // The controller is created anew per call and adopts the canvas selection, so a command has a
    // block to work on. Call withoutUndo() first if it is to run without a coordinator, since the
    // choice is made here.
    TextInspectorController list(int artboard = 0)
    {
        TextInspectorController controller(viewModel, m_withoutUndo ? nullptr : coordinator, { at(artboard)->id() });
        controller.adoptCanvasSelection();
        return controller;
    }
    // Takes the coordinator from the view model and from controllers that list() builds later. The
    // fixture's own coordinator stays, so a test can still ask it whether a step was recorded.
    void withoutUndo()
    {
        viewModel->setUndoCoordinator(nullptr);
        m_withoutUndo = true;
    }
    // Replaces an artboard's blocks without an undo step. Without indices the blocks are numbered
    // 0, 1, 2 as listed; when given, indices must be at least as long as roles, because it is read
    // at the same positions.
    void name(int artboard, const QStringList &roles, const QList<qint64> &indices = {})
    {
        std::vector<VXTextBlock> blocks;
        for (qsizetype i = 0; i < roles.size(); ++i)
            blocks.push_back(VXTextBlock::makeDefault(roles[i], indices.isEmpty() ? i : indices[i], roles[i]));
        at(artboard)->setTextBlocks(std::move(blocks));
    }
    // Joins role and index, so "B0" is block B at index 0. A fresh controller reads the order,
    // independent of the one under test.
    QStringList rolesInOrder(int artboard)
    {
        QStringList roles;
        for (const VXTextBlock &block :
            TextInspectorController(viewModel, nullptr, { at(artboard)->id() }).blocksInIndexOrder())
            roles << block.role + QString::number(block.index);
        return roles;
    }

private:
    bool m_withoutUndo = false;
};

} // namespace

TEST_F(TextBlockListTest, AnAddedBlockTakesTheFirstFreeNameTheDefaultsAndTheSelection)
{
    // The lowest free number wins: with Text1 and Text3 taken the new block is Text2, not Text4.
    const struct {
        QStringList roles;
        const char *expected;
    } cases[] = {
        { { "Text1", "Text3" }, "Text2" }, { {}, "Text1" }, { { "text1" }, "Text1" }, // names compare exactly
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        name(2, c.roles);
        turn();
        const DocumentState before = DocumentState::of(*viewModel);
        auto controller = list(2);
        controller.addTextBlock();
        turn();
        const auto blocks = controller.blocksInIndexOrder();
        ASSERT_EQ(blocks.size(), size_t(c.roles.size() + 1));
        const VXTextBlock &added = blocks.back();
        EXPECT_EQ(added.role, c.expected);
        EXPECT_EQ(added.index, c.roles.size());
        EXPECT_EQ(controller.selectedTextBlockID(), added.id);
        EXPECT_EQ(viewModel->activeTextBlockID(), added.id);
        EXPECT_EQ(coordinator->undoActionName(), "Add Text Block");
        coordinator->undo();
        EXPECT_DOCUMENT(*viewModel, before);
    }
}

TEST_F(TextBlockListTest, ANewBlockReadsNewTextInTheSystemFontCentredWithIndividualInsets)
{
    const VXTextBlock block = TextInspectorController::newTextBlock(*at(0));
    EXPECT_EQ(block.string, "New Text");
    EXPECT_EQ(block.fontFamily, "System Default");
    EXPECT_EQ(block.sizePt, 48);
    EXPECT_EQ(block.horizontalAlignment, VXHorizontalAlignment::center);
    EXPECT_EQ(block.alignment, TextAlignment::center);
    EXPECT_EQ(block.paddingTop, 50);
    EXPECT_EQ(block.sidePaddingMode, VXSidePaddingMode::individual);
    EXPECT_EQ(std::make_tuple(block.paddingLeft, block.paddingRight, block.paddingSides), std::make_tuple(5, 5, 5));
    EXPECT_TRUE(block.areLigaturesEnabled);
    EXPECT_FALSE(block.isItalic || block.isUnderlined || block.scaleToSingleLine || block.doNotTranslate);
    EXPECT_TRUE(block.textStrokes.empty() && block.textShadows.empty() && !block.textBackground);
    EXPECT_EQ(block.color.hexKey(), defaultTextColor().hexKey());
    EXPECT_FALSE(block.translatedString || block.translationPhrase);
}

TEST_F(TextBlockListTest, WithoutUndoAnAddedBlockIsAppendedAndTheBoardSynchronised)
{
    withoutUndo();
    auto controller = list(2);
    // Opening the document may have logged engine calls; clearing them ties the syncBoard found
    // below to the added block.
    engine->calls.clear();
    controller.addTextBlock();
    ASSERT_EQ(at(2)->textBlocks().size(), 3u);
    EXPECT_EQ(at(2)->textBlocks().back().role, "Text1");
    EXPECT_EQ(at(2)->textBlocks().back().index, 2);
    EXPECT_TRUE(engine->calls.join(u' ').contains(QStringLiteral("syncBoard")));
    EXPECT_FALSE(coordinator->canUndo());
}

TEST(TextBlockListMoves, AListMoveCountsTheDestinationBeforeTheRowsAreTakenOut)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    // The destination is a gap in the list as it stands before the move. For rows 0 and 2 and gap
    // 2, one moved row lies before the gap, so it becomes gap 1 once they are out: the pair goes
    // in after b, giving b, a, c. Gaps 0 and 1 both leave row 0 where it is, and 9 lies past the
    // end and counts as the end.
    const struct {
        QList<int> rows;
        int destination;
        QList<QUuid> expected;
    } cases[] = {
        { { 0 }, 3, { b, c, a } },
        { { 2 }, 0, { c, a, b } },
        { { 0 }, 0, { a, b, c } },
        { { 0 }, 1, { a, b, c } },
        { { 0, 2 }, 2, { b, a, c } },
        { { 1 }, 9, { a, c, b } },
    };
    for (const auto &m : cases) {
        SCOPED_TRACE(m.destination);
        EXPECT_EQ(TextInspectorController::movedOrder({ a, b, c }, m.rows, m.destination), m.expected);
    }
}

TEST_F(TextBlockListTest, MovingBlocksRenumbersThemAsOneUndoStep)
{
    name(2, { "A", "B", "C" });
    turn();
    auto controller = list(2);
    const DocumentState before = DocumentState::of(*viewModel);
    controller.moveTextBlocks({ 0 }, 3);
    turn();
    EXPECT_EQ(rolesInOrder(2), QStringList({ "B0", "C1", "A2" }));
    EXPECT_EQ(coordinator->undoActionName(), "Reorder Text Blocks");
    coordinator->undo();
    EXPECT_DOCUMENT(*viewModel, before);

    // A row dropped onto its own place records nothing.
    controller.moveTextBlocks({ 1 }, 1);
    turn();
    EXPECT_DOCUMENT(*viewModel, before);
    // The first move is already undone, so an empty undo stack means this one left no step.
    EXPECT_FALSE(coordinator->canUndo());

    // Equal indices keep their stored order before the move.
    name(2, { "A", "B", "C" }, { 0, 5, 5 });
    controller.moveTextBlocks({ 2 }, 0);
    EXPECT_EQ(rolesInOrder(2), QStringList({ "C0", "A1", "B2" }));
}

TEST_F(TextBlockListTest, WithoutUndoAMoveRenumbersTheBlocksAndTheBaseIsAnnounced)
{
    withoutUndo();
    name(0, { "A", "B", "C" });
    auto controller = list(0);
    std::vector<QUuid> announced;
    const auto subscription
        = viewModel->artboardChangeSubject().subscribe([&](const QUuid &id) { announced.push_back(id); });
    controller.moveTextBlocks({ 0 }, 3);
    EXPECT_EQ(rolesInOrder(0), QStringList({ "B0", "C1", "A2" }));
    // Three blocks change their index, yet the artboard is announced once for the whole move.
    EXPECT_EQ(announced, std::vector<QUuid> { at(0)->id() });
}

TEST_F(TextBlockListTest, ADuplicateTakesTheNextFreeNameAndFollowsItsSource)
{
    name(2, { "Title", "title 2", "Other" });
    turn();
    auto controller = list(2);
    const DocumentState before = DocumentState::of(*viewModel);
    const QUuid source = at(2)->textBlocks().front().id;
    controller.duplicateTextBlock(source);
    turn();
    // Here taken names compare without regard to case, unlike for an added block: "title 2"
    // occupies "Title 2", so the copy becomes "Title 3". The entries read as name plus index, so
    // "Title 31" is "Title 3" at index 1, and the later blocks move up by one.
    EXPECT_EQ(rolesInOrder(2), QStringList({ "Title0", "Title 31", "title 22", "Other3" }));
    const auto blocks = controller.blocksInIndexOrder();
    EXPECT_EQ(controller.selectedTextBlockID(), blocks[1].id);
    EXPECT_EQ(viewModel->activeTextBlockID(), blocks[1].id);
    EXPECT_EQ(blocks[1].paddingTop, blocks[0].paddingTop);
    EXPECT_EQ(coordinator->undoActionName(), "Add Text Block");
    coordinator->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

TEST_F(TextBlockListTest, DeletingMovesADeletedSelectionToTheFirstBlock)
{
    // Deleting the selected B at position 1 selects A at 0; deleting a selected A selects B, the
    // first one left; deleting A while C is selected leaves C selected.
    const struct {
        const char *what;
        int selected, deleted;
        std::optional<int> expected; // position in index order before the deletion
    } cases[] = {
        { "the selected one", 1, 1, 0 },
        { "the first, selected", 0, 0, 1 },
        { "another one", 2, 0, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        name(2, { "A", "B", "C" });
        auto controller = list(2);
        const auto blocks = controller.blocksInIndexOrder();
        controller.selectTextBlock(blocks[size_t(c.selected)].id);
        controller.deleteTextBlock(blocks[size_t(c.deleted)].id);
        turn();
        EXPECT_EQ(controller.selectedTextBlockID(), blocks[size_t(*c.expected)].id);
        EXPECT_EQ(viewModel->activeTextBlockID(), controller.selectedTextBlockID());
        EXPECT_EQ(coordinator->undoActionName(), "Delete Text Block");
        EXPECT_EQ(rolesInOrder(2).size(), 2);
    }
    // The last block gone, nothing is selected.
    name(2, { "A" });
    auto controller = list(2);
    controller.deleteTextBlocks({ 0 });
    EXPECT_FALSE(controller.selectedTextBlockID());
    EXPECT_TRUE(at(2)->textBlocks().empty());
}

TEST_F(TextBlockListTest, CopyingTheStyleReachesExactlyTheBlocksOfTheSameName)
{
    // Two near misses of "Title": one differs in case, one by a trailing space.
    name(2, { "Title", "title", "Title " });
    name(3, { "Title" });
    std::vector<VXTextBlock> home = at(0)->textBlocks();
    home.front().role = QStringLiteral("Title");
    home.front().sizePt = 80;
    home.front().paddingTop = 12;
    home.push_back(VXTextBlock::makeDefault(QStringLiteral("Title"), 2, QStringLiteral("Second")));
    at(0)->setTextBlocks(home);
    turn();
    auto controller = list(0);
    ASSERT_TRUE(controller.canCopyStyle());
    controller.copyStyleToBlocksWithSameName(home.front().id);
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Copy Style");
    EXPECT_EQ(at(0)->textBlocks().back().sizePt, 80); // the same artboard too
    EXPECT_EQ(at(3)->textBlocks().front().sizePt, 80);
    EXPECT_EQ(at(3)->textBlocks().front().paddingTop, 50); // the position stays
    EXPECT_EQ(at(2)->textBlocks()[0].sizePt, 80);
    EXPECT_EQ(at(2)->textBlocks()[1].sizePt, 48);
    EXPECT_EQ(at(2)->textBlocks()[2].sizePt, 48);
    EXPECT_EQ(at(1)->textBlocks().front().sizePt, 48); // never into a variant

    controller.copyStyleToAllBlocks(home.front().id);
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Copy Style (All)");
    EXPECT_EQ(at(2)->textBlocks()[1].sizePt, 80);
}

TEST_F(TextBlockListTest, CopyingTheStyleNeedsAnotherBaseArtboardAndABaseSource)
{
    EXPECT_FALSE(list(1).canCopyStyle()); // the German variant
    open({ board(QStringLiteral("Only"), 1) });
    EXPECT_FALSE(list(0).canCopyStyle());
}

TEST_F(TextBlockListTest, CopyTargetsStayInTheLanguageOrderedByNumberThenName)
{
    // A tone variation is not a language variant, so this board counts as being in the base
    // language and is a target of Home, while the German one is not.
    auto tone = variant(at(0), QStringLiteral("dark"));
    tone->setVariation(VXVariation { VXVariationKind::tone, QStringLiteral("dark") });
    auto unnumbered = board(QStringLiteral(""), 0);
    unnumbered->setSequenceIndex(std::nullopt);
    auto b = board(QStringLiteral("B"), 2);
    auto a = board(QStringLiteral("a"), 2);
    auto home = at(0);
    auto german = at(1);
    auto germanList = variant(at(2), QStringLiteral("de"));
    open({ home, german, at(2), at(3), tone, unnumbered, b, a, germanList });

    QStringList names;
    for (const BlockCopyGroup &group : list(0).copyTargetGroups())
        for (const auto &target : group.artboards)
            names << target->displayName() + (target->variation() ? QStringLiteral("*") : QString());
    // The star marks a board with a variation, which tells the dark variant from Home itself, the
    // source and so not a target. With equal numbers "a" precedes "B", so case does not count; a
    // board without a number comes last, and an empty name is shown as "Artboard".
    EXPECT_EQ(names, QStringList({ "Home*", "a", "B", "List", "Detail", "Artboard" }));

    names.clear();
    for (const BlockCopyGroup &group : list(1).copyTargetGroups())
        for (const auto &target : group.artboards)
            names << target->displayName();
    // From the German Home, the one target left is the German variant of List, shown under List's
    // name.
    EXPECT_EQ(names, QStringList({ "List" }));
}

TEST_F(TextBlockListTest, TheCopyMenuListsTheTargetsUnderTheirGroupsOnlyWhenThereAreSeveral)
{
    const auto one = board(QStringLiteral("One"), 1);
    const auto two = board(QStringLiteral("Two"), 2);
    const auto three = board(QStringLiteral("Three"), 3);
    // A QMenu section is a separator action that carries a text, so the prefix keeps headings
    // apart from targets in the comparison.
    const auto shown = [](const QMenu &menu) {
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("section ") + action->text() : action->text());
        return texts;
    };
    std::vector<QUuid> copied;
    QObject context;
    const auto copyTo = [&](const QUuid &id) { copied.push_back(id); };

    QMenu single;
    addBlockCopyTargets(&single, { { QStringLiteral("g"), QStringLiteral("iPhone"), { one, two } } }, &context, copyTo);
    EXPECT_EQ(shown(single), QStringList({ one->displayTitle(), two->displayTitle() }));

    QMenu grouped;
    addBlockCopyTargets(&grouped,
        { { QStringLiteral("g"), QStringLiteral("iPhone"), { one } },
            { QStringLiteral("h"), QStringLiteral("iPad"), { two, three } } },
        &context, copyTo);
    EXPECT_EQ(shown(grouped),
        QStringList(
            { "section iPhone", one->displayTitle(), "section iPad", two->displayTitle(), three->displayTitle() }));
    // The last action of the grouped menu is board three, and the first of the single menu is
    // board one because no heading precedes it; the ids must arrive in the order of the triggers.
    grouped.actions().back()->trigger();
    single.actions().front()->trigger();
    EXPECT_EQ(copied, (std::vector<QUuid> { three->id(), one->id() }));
}

TEST_F(TextBlockListTest, ReturnStartsARenameOnlyWhenNoneRunsAndCommandIsUp)
{
    auto controller = list(0);
    // The argument tells whether Command is held; the return value, whether the key was used up.
    EXPECT_FALSE(controller.handleReturnKey(true));
    EXPECT_FALSE(controller.renamingTextBlockID());
    EXPECT_TRUE(controller.handleReturnKey(false));
    EXPECT_EQ(controller.renamingTextBlockID(), controller.selectedTextBlockID());
    EXPECT_EQ(controller.focusID(), controller.selectedTextBlockID());
    EXPECT_FALSE(controller.handleReturnKey(false)); // the field gets it

    const QUuid id = *controller.selectedTextBlockID();
    controller.commitRename(id, QStringLiteral("Headline"));
    controller.setFocusID(std::nullopt);
    turn();
    EXPECT_FALSE(controller.renamingTextBlockID());
    EXPECT_EQ(at(0)->textBlocks().front().role, "Headline");
    EXPECT_EQ(coordinator->undoActionName(), "Rename Text Block");

    // Nothing selected: consumed, and nothing renames.
    controller.selectTextBlock(std::nullopt);
    EXPECT_TRUE(controller.handleReturnKey(false));
    EXPECT_FALSE(controller.renamingTextBlockID());
}

// A size typed right after an undo is a step of its own, not folded into the one undone.
TEST_F(TextBlockListTest, AnEditRightAfterAnUndoIsItsOwnStep)
{
    auto controller = list(2);
    controller.setDisplayedFontSize(60);
    scheduler->advance(800ms);
    turn();
    coordinator->undo();
    ASSERT_EQ(at(2)->textBlocks().front().sizePt, 48);
    // The short wait makes the edit follow closely on the undo, where it might otherwise be taken
    // for a continuation of the undone size change.
    scheduler->advance(300ms);
    controller.setDisplayedFontSize(70);
    scheduler->advance(800ms);
    turn();
    EXPECT_EQ(at(2)->textBlocks().front().sizePt, 70);
    coordinator->undo();
    EXPECT_EQ(at(2)->textBlocks().front().sizePt, 48);
    coordinator->redo();
    // Redo brings back 70, not 60: the new edit discarded the step that was undone.
    EXPECT_EQ(at(2)->textBlocks().front().sizePt, 70);
    EXPECT_FALSE(coordinator->canRedo());
}
