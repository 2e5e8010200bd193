#pragma once

#include "platform/UndoManager.h"

#include <memory>

// The typing history of one App Store text editor. Undo and redo answer from its own
// steps first and then fall through to the document window's history, so one Undo walks
// back through the field's typing and on into the document's steps. Typing while the
// document can redo drops the document's redo steps.
//
// The base class's members are not virtual: these answer for callers that hold this
// type (the editor and the Edit menu ask the editor for it); UndoManager:: reaches the
// field's own steps. Main thread only.
class MetadataEditorUndoManager : public UndoManager
{
public:
    MetadataEditorUndoManager();

    void setDocumentHistory(const std::shared_ptr<UndoManager> &history) { m_documentHistory = history; }
    [[nodiscard]] std::shared_ptr<UndoManager> documentHistory() const { return m_documentHistory.lock(); }

    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    [[nodiscard]] QString undoActionName() const;
    [[nodiscard]] QString redoActionName() const;
    void undo();
    void redo();

    // A change of the text by the user: unless it replays a local step, and while the
    // document is not undoing or redoing itself, the document's redo steps go.
    void noteLocalEdit();

private:
    std::weak_ptr<UndoManager> m_documentHistory;
    // Tags the no-op step that clears the document's redo stack, so it can be taken out again.
    const char m_branchMarker = 0;
};
