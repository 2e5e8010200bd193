/*
 * Checks the undo steps that text style edits leave behind: what they restore, when they are
 * recorded, how they touch the artboards, and in which order pending ones commit. Immediate edits
 * such as the font or italic are followed by a turn before their step is used. Edits recorded
 * through recordTextStyleEdit wait for a pause on the manual scheduler instead, so that test moves
 * the clock itself.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/TextStyleEdits.h"

namespace {

class TextStyles : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    const VXTextBlock &title(int artboard) { return at(artboard)->textBlocks().front(); }
};

// A position restored is the one recorded: a uniform block keeps its own side padding
// even where its side insets are smaller.
TEST_F(TextStyles, UndoWritesTheRecordedSidePadding)
{
    auto blocks = at(2)->textBlocks();
    blocks.front().sidePaddingMode = VXSidePaddingMode::uniform;
    // The side padding of 12 differs from both insets of 5, so an undo that derived it from the
    // insets would bring back 5 and fail.
    blocks.front().paddingSides = 12;
    blocks.front().paddingLeft = 5;
    blocks.front().paddingRight = 5;
    at(2)->setTextBlocks(blocks);
    TextStyleEdits(*coordinator).changeFont(QStringLiteral("Change Font"), { { at(2)->id(), title(2).id } }, "Avenir");
    turn();
    manager->undo();
    EXPECT_EQ(title(2).fontFamily, "System Default");
    EXPECT_EQ(title(2).paddingSides, 12);
    EXPECT_EQ(title(2).paddingLeft, 5);
}

TEST_F(TextStyles, AnImmediateEditAlwaysLeavesAStep)
{
    struct Case {
        const char *name;
        std::vector<TextStyleEdits::Target> targets;
    };
    const Case cases[] = {
        { "no targets", {} },
        { "a missing block", { { at(2)->id(), QUuid::createUuid() } } },
        { "a value it already has", { { at(2)->id(), title(2).id } } },
    };
    for (const Case &c : cases) {
        // Clears the previous row's step, which has the same name and would otherwise satisfy the
        // check below.
        manager->removeAllActions();
        const DocumentState before = DocumentState::of(*viewModel);
        TextStyleEdits(*coordinator).toggleItalic(QStringLiteral("Toggle Italic"), c.targets, false);
        turn();
        EXPECT_EQ(manager->undoActionName(), "Toggle Italic") << c.name;
        // The step changes nothing in the document, yet it must survive a round of undo and redo.
        manager->undo();
        manager->redo();
        EXPECT_EQ(manager->undoActionName(), "Toggle Italic") << c.name;
        EXPECT_DOCUMENT(*viewModel, before);
    }
}

TEST_F(TextStyles, EachArtboardIsSyncedOnceAndOnlyBasesAreAnnounced)
{
    QList<QUuid> announced;
    auto sub = viewModel->artboardChangeSubject().subscribe([&](const QUuid &id) { announced << id; });
    // Drops the calls made while the fixture was opened, so that just this edit's calls are
    // compared.
    engine->calls.clear();
    const auto home = at(0);
    const auto german = at(1);
    TextStyleEdits(*coordinator)
        .toggleUnderline(QStringLiteral("Toggle Underline"),
            { { home->id(), home->textBlocks().at(0).id }, { home->id(), home->textBlocks().at(1).id },
                { german->id(), german->textBlocks().at(0).id } },
            true);
    // Three targets lie on two artboards: the base's two blocks lead to one announcement and one
    // sync, the German block to a sync alone.
    EXPECT_EQ(announced, QList<QUuid>({ home->id() }));
    EXPECT_EQ(engine->callsNamed(QStringLiteral("syncBoard")),
        QStringList({ FakeRenderEngine::key(home->id()), FakeRenderEngine::key(german->id()) }));
    EXPECT_TRUE(german->textBlocks().front().isUnderlined);
}

TEST_F(TextStyles, TwoRunsOfOneBlockCommitInTheOrderTheyEnd)
{
    const QUuid id = at(2)->id();
    const QUuid block = title(2).id;
    TextStyleEdits(*coordinator).recordTextStyleEdit(id, block, "Change Font Size", [](VXTextBlock &b) {
        b.sizePt = 70;
    });
    scheduler->advance(std::chrono::milliseconds(300));
    TextStyleEdits(*coordinator).recordTextStyleEdit(id, block, "Change Line Height", [](VXTextBlock &b) {
        b.lineSpacingMultiple = 2;
    });
    // The size's pause ends first: its commit flushes the line height before its own step.
    manager->setGroupsByEvent(false);
    // The clock now stands at 700 ms, with the size edit 700 ms old and the line height 400 ms.
    // Both commit in this one call, and with grouping by event off they stay separate steps.
    scheduler->advance(std::chrono::milliseconds(400));
    EXPECT_EQ(manager->undoActionName(), "Change Font Size");
    manager->undo();
    EXPECT_EQ(title(2).sizePt, 48);
    EXPECT_EQ(manager->undoActionName(), "Change Line Height");
    manager->undo();
    EXPECT_EQ(title(2).lineSpacingMultiple, 1);
    EXPECT_FALSE(manager->canUndo());
}

} // namespace
