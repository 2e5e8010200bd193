#pragma once

// The view deletes an editor it placed on the canvas after its owner is gone; the
// editor's focus loss must then reach nothing.
template <typename Editor> void forgetCanvasEditorCallbacks(Editor *editor)
{
    if (!editor)
        return;
    editor->onTextChange = {};
    editor->onCommit = {};
    editor->onCancel = {};
    editor->onScroll = {};
    editor->onMagnify = {};
    editor->onMagnifyEnd = {};
}
