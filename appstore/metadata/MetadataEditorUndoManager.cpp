/*
 * Chains two undo histories behind one Undo and one Redo: the editor's own steps answer first, and
 * the document's history answers only when they have none. The query, name and action methods
 * choose by the same test, so the name shown belongs to the step that will run. The document's
 * history is held weakly, and once it is gone only the local steps remain.
 */
#include "appstore/metadata/MetadataEditorUndoManager.h"

#include "platform/Scheduler.h"

MetadataEditorUndoManager::MetadataEditorUndoManager()
    : UndoManager(Scheduler::mainThread())
{
    // Every registration of the editor is one step of its own; the editor merges typing itself.
    setGroupsByEvent(false);
}

bool MetadataEditorUndoManager::canUndo() const
{
    if (UndoManager::canUndo())
        return true;
    const auto history = documentHistory();
    return history && history->canUndo();
}

bool MetadataEditorUndoManager::canRedo() const
{
    if (UndoManager::canRedo())
        return true;
    const auto history = documentHistory();
    return history && history->canRedo();
}

QString MetadataEditorUndoManager::undoActionName() const
{
    if (UndoManager::canUndo())
        return UndoManager::undoActionName();
    const auto history = documentHistory();
    return history ? history->undoActionName() : QString();
}

QString MetadataEditorUndoManager::redoActionName() const
{
    if (UndoManager::canRedo())
        return UndoManager::redoActionName();
    const auto history = documentHistory();
    return history ? history->redoActionName() : QString();
}

void MetadataEditorUndoManager::undo()
{
    if (UndoManager::canUndo()) {
        UndoManager::undo();
        return;
    }
    if (const auto history = documentHistory())
        history->undo();
}

void MetadataEditorUndoManager::redo()
{
    if (UndoManager::canRedo()) {
        UndoManager::redo();
        return;
    }
    if (const auto history = documentHistory())
        history->redo();
}

void MetadataEditorUndoManager::noteLocalEdit()
{
    // Replaying a local step also changes the text, but it is not a new edit and must not cost the
    // document its redo steps.
    if (isUndoing() || isRedoing())
        return;
    const auto history = documentHistory();
    if (!history || history->isUndoing() || history->isRedoing() || !history->canRedo())
        return;
    // Registering empties the redo stack; removing the no-op again leaves the undo stack
    // as it was.
    history->beginUndoGrouping();
    // The address of m_branchMarker is the target, so removeAllActions() can single out this step.
    history->registerUndo(&m_branchMarker, [] {});
    history->endUndoGrouping();
    history->removeAllActions(&m_branchMarker);
}
