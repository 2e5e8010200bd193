/*
 * Checks how a text field's undo history is layered over the document's: undo takes the field's
 * own steps first and then the document's latest, and a local edit drops a pending document redo.
 * Both histories change the same string, so its value after a call shows which of the two ran.
 * setDocumentHistory links them before a test starts, and noteLocalEdit goes ahead of a typed
 * edit's registration.
 */
#include "appstore/metadata/MetadataEditorUndoManager.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace {

// A field's history over a document history, each step changing one shared value.
class EditorUndoTest : public ::testing::Test
{
protected:
    std::shared_ptr<UndoManager> document = std::make_shared<UndoManager>(Scheduler::mainThread());
    MetadataEditorUndoManager field;
    QString text;

    void SetUp() override
    {
        document->setGroupsByEvent(false);
        field.setDocumentHistory(document);
    }
    void documentStep(const QString &name, const QString &value) { registerSet(*document, name, value); }
    void typed(const QString &value)
    {
        field.noteLocalEdit();
        registerSet(field, {}, value);
    }
    // Registers a handler that calls this method again with the previous value. Run during an
    // undo, that call registers the opposite step, which becomes the redo: going from "" to
    // "imported" stores "", and undoing it stores "imported".
    void registerSet(UndoManager &manager, const QString &name, const QString &value)
    {
        const QString before = text;
        text = value;
        manager.registerUndo(this, [this, &manager, name, before] { registerSet(manager, name, before); });
        if (!name.isEmpty())
            manager.setActionName(name);
    }
};

TEST_F(EditorUndoTest, UndoRunsTheFieldsStepsThenTheDocumentsLatest)
{
    documentStep("Import Description", "imported");
    typed("imported a");
    typed("imported ab");
    EXPECT_EQ(field.undoActionName().toStdString(), "");
    field.undo();
    EXPECT_EQ(text, "imported a");
    field.undo();
    EXPECT_EQ(text, "imported");
    EXPECT_TRUE(field.canUndo());
    EXPECT_EQ(field.undoActionName(), "Import Description");
    field.undo();
    EXPECT_EQ(text, "");
    EXPECT_EQ(document->redoActionName(), "Import Description");
    // The field's own redo steps come first.
    EXPECT_TRUE(field.UndoManager::canRedo());
    // The text jumps from "" to "imported a" because a step holds a whole value, not a difference.
    field.redo();
    EXPECT_EQ(text, "imported a");
}

TEST_F(EditorUndoTest, TypingAfterAnUndoneDocumentStepDropsOnlyItsRedo)
{
    documentStep("Earlier", "one");
    documentStep("Import Description", "two");
    document->undo();
    ASSERT_TRUE(document->canRedo());
    typed("one!");
    EXPECT_FALSE(document->canRedo());
    EXPECT_TRUE(document->canUndo());
    EXPECT_EQ(document->undoActionName(), "Earlier");
}

TEST_F(EditorUndoTest, TypingWithNothingToRedoOrWhileReplayingLeavesTheDocumentAlone)
{
    documentStep("Earlier", "one");
    int changes = 0;
    const Cancellable watch = document->notifications().subscribe([&](UndoManager::Notification) { ++changes; });
    typed("one!");
    EXPECT_EQ(changes, 0);

    document->undo();
    changes = 0;
    // Replay runs registerSet and not typed, so noteLocalEdit is not called and the document's
    // redo survives.
    field.undo();
    EXPECT_EQ(text, "one");
    EXPECT_TRUE(document->canRedo());
    field.redo();
    EXPECT_TRUE(document->canRedo());
}

TEST_F(EditorUndoTest, WithoutADocumentItIsAPlainHistory)
{
    MetadataEditorUndoManager alone;
    alone.noteLocalEdit();
    EXPECT_FALSE(alone.canUndo());
    EXPECT_EQ(alone.undoActionName(), "");
    alone.undo();
}

} // namespace
