/*
 * Checks what becomes of a text once inline editing ends. Each test hands a commit or cancel the
 * artboard, the block, the text at the start, the text as typed and, where it matters, the block
 * as it was at the start. The result is then read from the artboards, the undo manager, the
 * announced ids, the ghost and the fake engine. Undo is connected only in tests that call
 * useCoordinator, so the path without it is covered too, and steps are read after the scheduler
 * has run its queue.
 */
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/AnyUserAlert.h"
#include "canvas/blocks/CanvasInlineTextCommit.h"
#include "canvas/blocks/CanvasTextGhost.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "platform/UndoManager.h"
#include "tests/canvas/viewmodel/FakeRenderEngine.h"
#include "tests/canvas/viewmodel/FakeThumbnailQueue.h"

#include <gtest/gtest.h>

namespace {

// A base artboard with one headline and its German variant, which has a translation.
class CanvasInlineTextCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const VXTextBlock block = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hi"));
        blockID = block.id;
        VXArtboard::Init init;
        init.size = { 1, 2 };
        init.textBlocks = { block };
        base = VXArtboard::make(std::move(init));
        VXArtboard::Init german;
        german.size = { 1, 2 };
        // The variant points to its base by id, which exists only once the base has been made.
        // Both carry the same block, so one blockID finds it on either artboard.
        german.parentID = base->id();
        german.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
        german.textBlocks = { block };
        german.textBlocks.front().translatedString = QStringLiteral("Hallo");
        variant = VXArtboard::make(std::move(german));
        viewModel = GlimmetDocument::startViewModel(engine, { base, variant }, false, { scheduler, queue });
        // Collects the id of each announced artboard, so tests can check both which one was
        // announced and how often.
        published = viewModel->artboardChangeSubject().subscribe([this](const QUuid &id) { announced << id; });
    }
    void TearDown() override { scheduler->runPending(); }

    // The coordinator needs the manager to register steps with, and the view model needs the
    // coordinator; a test that skips this call stores texts without undo.
    void useCoordinator()
    {
        coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
        coordinator->bindUndoManager(manager);
        viewModel->setUndoCoordinator(coordinator);
    }
    // Gives a new object for each call, so successive commits share only the view model, the
    // engine and the ghost. The tile rectangle is the same for both artboards.
    CanvasInlineTextCommit commit()
    {
        return CanvasInlineTextCommit(
            *viewModel, engine.get(), ghost, [](const VXArtboard &) { return QRectF(10, 20, 100, 200); });
    }
    // Reads the first block, so the artboard must still have one.
    QString text(const std::shared_ptr<VXArtboard> &a) const { return a->textBlocks().front().shownText(); }
    // Runs the queue first, then gives the newest step's name, or an empty string if there is
    // nothing to undo.
    QString lastStepName()
    {
        scheduler->runPending();
        return manager->canUndo() ? manager->undoActionName() : QString();
    }

    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeThumbnailQueue> queue = std::make_shared<FakeThumbnailQueue>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<UndoManager> manager = std::make_shared<UndoManager>(scheduler);
    std::shared_ptr<UndoCoordinator> coordinator;
    std::shared_ptr<VXArtboard> base;
    std::shared_ptr<VXArtboard> variant;
    std::shared_ptr<VXCanvasViewModel> viewModel;
    CanvasTextGhost ghost { scheduler, [] {} };
    QUuid blockID;
    QList<QUuid> announced;
    Cancellable published;
};

TEST_F(CanvasInlineTextCommitTest, LineBreaksAroundTheTextAreDroppedAndSpacesKept)
{
    // Breaks go from both ends only: the one between A and B stays, and so do tabs and spaces.
    // U+2028 counts as a break too, and a text made of breaks alone becomes empty.
    const std::vector<std::pair<QString, QString>> cases {
        { "Hello\n\n", "Hello" },
        { "\r\nHello", "Hello" },
        { " Hello ", " Hello " },
        { "\tA\nB\t", "\tA\nB\t" },
        { QStringLiteral("Hi\u2028"), "Hi" },
        { "\n", "" },
    };
    for (const auto &[typed, stored] : cases)
        EXPECT_EQ(CanvasInlineTextCommit::trimmingLineBreaks(typed), stored) << typed.toStdString();
}

TEST_F(CanvasInlineTextCommitTest, AChangedBaseTextIsOneEditTextStepAnnouncedOnce)
{
    useCoordinator();
    commit().commit({ base->id(), blockID, "Hi", "Hello\n\n", {} });
    EXPECT_EQ(text(base), "Hello");
    // The ghost of the new text covers its place on the tile until the engine's next image.
    ASSERT_TRUE(ghost.overlay());
    const QRectF tile(10, 20, 100, 200);
    EXPECT_TRUE(tile.contains(ghost.overlay()->rect));
    EXPECT_LT(ghost.overlay()->rect.height(), tile.height() / 2);
    EXPECT_FALSE(ghost.overlay()->image.isNull());
    // Compared before the undo below, so the single entry comes from the commit.
    EXPECT_EQ(announced, QList<QUuid> { base->id() });
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Edit Text");
    manager->undo();
    EXPECT_EQ(text(base), "Hi");
}

TEST_F(CanvasInlineTextCommitTest, AnUnchangedTextRegistersNothingAndRendersTheBoardAgain)
{
    useCoordinator();
    engine->calls.clear();
    // The typed text loses its break and then equals the starting "Hi", so it counts as unchanged.
    commit().commit({ base->id(), blockID, "Hi", "Hi\n", {} });
    scheduler->runPending();
    EXPECT_EQ(text(base), "Hi");
    EXPECT_FALSE(manager->canUndo());
    EXPECT_TRUE(announced.isEmpty());
    // With nothing stored there is no change to bring the text back into the picture, so the
    // engine must be asked for the board explicitly.
    EXPECT_TRUE(engine->callsNamed(QStringLiteral("syncBoard")).contains(FakeRenderEngine::key(base->id())));
    // Compared with the untrimmed starting text: one that ended in a line break is stored without it.
    base->setString(QStringLiteral("Hi\n"), blockID);
    // The same typed text as above is a change this time: trimmed to "Hi", it differs from the
    // starting "Hi\n".
    commit().commit({ base->id(), blockID, "Hi\n", "Hi\n", {} });
    EXPECT_EQ(text(base), "Hi");
    EXPECT_EQ(lastStepName(), "Edit Text");
}

TEST_F(CanvasInlineTextCommitTest, AVariantKeepsItsSourceTextAndAnnouncesNothing)
{
    useCoordinator();
    // On a variant the text goes into the block's translation; the source string on the base stays
    // as it was.
    commit().commit({ variant->id(), blockID, "Hallo", "Guten Tag", {} });
    EXPECT_EQ(variant->textBlocks().front().translatedString, "Guten Tag");
    EXPECT_EQ(base->textBlocks().front().string, "Hi");
    EXPECT_TRUE(announced.isEmpty());
    scheduler->runPending();
    EXPECT_EQ(manager->undoActionName(), "Edit Text");
}

TEST_F(CanvasInlineTextCommitTest, WithoutACoordinatorTheTextIsStillKept)
{
    commit().commit({ base->id(), blockID, "Hi", "Hello", {} });
    EXPECT_EQ(text(base), "Hello");
    EXPECT_EQ(announced, QList<QUuid> { base->id() });
    commit().commit({ variant->id(), blockID, "Hallo", "Servus", {} });
    EXPECT_EQ(variant->textBlocks().front().translatedString, "Servus");
    // Still only the base's entry from the first commit: the variant's change added none.
    EXPECT_EQ(announced.size(), 1);
    // The same guard as with undo: the source's own text is no override.
    commit().commit({ variant->id(), blockID, "Servus", variant->textBlocks().front().string, {} });
    EXPECT_EQ(variant->textBlocks().front().translatedString, std::nullopt);
}

TEST_F(CanvasInlineTextCommitTest, CancelLeavesTheDocumentAlone)
{
    useCoordinator();
    // The typed text differs from the start, so a commit would have stored it; cancel drops it but
    // still puts up the ghost.
    commit().cancel({ base->id(), blockID, "Hi", "Hello", {} });
    EXPECT_EQ(text(base), "Hi");
    EXPECT_TRUE(ghost.overlay());
    scheduler->runPending();
    EXPECT_FALSE(manager->canUndo());
}

// The block, or its whole screenshot, is deleted while the user types (an agent may do
// it): what was typed is kept, as a new block in the old one's look and place, one step
// of its own, or in an alert; an edit that typed nothing leaves nothing behind.
TEST_F(CanvasInlineTextCommitTest, TextTypedForABlockDeletedMeanwhileIsKept)
{
    useCoordinator();
    auto blocks = base->textBlocks();
    // A size set only to be recognised later: the replacement block must have it too.
    blocks.front().sizePt = 77;
    base->setTextBlocks(blocks);
    // Copied before the deletion, as the look and place of the block can't be read from the
    // artboard afterwards.
    const VXTextBlock started = base->textBlocks().front();
    TextBlockEdits(*coordinator).deleteTextBlock(base->id(), blockID);
    scheduler->runPending();

    // Start and typed text are equal, so no block is added and the deletion remains the newest
    // step.
    commit().commit({ base->id(), blockID, "Hi", "Hi", started });
    scheduler->runPending();
    EXPECT_TRUE(base->textBlocks().empty()) << "nothing typed, nothing kept";
    EXPECT_EQ(manager->undoActionName(), "Delete Text Block");

    commit().commit({ base->id(), blockID, "Hi", "Hello\n", started });
    scheduler->runPending();
    ASSERT_EQ(base->textBlocks().size(), 1u);
    const VXTextBlock kept = base->textBlocks().front();
    EXPECT_EQ(kept.string, "Hello");
    EXPECT_EQ(kept.sizePt, 77);
    // The kept text gets a block with an id of its own, so the deletion's undo can bring back the
    // old block under its old id.
    EXPECT_NE(kept.id, blockID);
    EXPECT_EQ(manager->undoActionName(), "Add Text Block");
    manager->undo();
    EXPECT_TRUE(base->textBlocks().empty());
    // The first undo removed the added block; this one takes back the deletion.
    manager->undo();
    EXPECT_EQ(text(base), "Hi") << "the deletion's Undo is next";
    // As long as the artboard exists the text has a place to go, so no alert is raised.
    EXPECT_FALSE(viewModel->criticalAlert());

    coordinator->deleteArtboards({ base->id() }, QStringLiteral("Delete Screenshot"));
    scheduler->runPending();
    // The fixture still holds the base object, but its id is no longer in the document, so no
    // block can be added and the alert has to carry the typed text.
    commit().commit({ base->id(), blockID, "Hi", "Hello there", started });
    ASSERT_TRUE(viewModel->criticalAlert());
    const auto message = viewModel->criticalAlert()->message();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->contains("Hello there")) << message->toStdString();
}

} // namespace
