#pragma once

#include <QString>

// The canvas's toasts, posted as "GMStudioToastRequested" with no sender by the undo
// steps and the writes below them. They need no document, so the class is static.
class CanvasToasts
{
public:
    CanvasToasts() = delete;

    static void postDeletedArtboardsToast(int count);
    // "Undid Add Screenshot"; a blank name gives "Undid Change".
    static void postUndoToast(const QString &actionName);
    static void postRedoToast(const QString &actionName);
};
