#pragma once

#include <QString>

// The canvas's toasts, posted as "GMStudioToastRequested" with no sender. They need no
// document, so the family is static.
class ToastOperations
{
public:
    ToastOperations() = delete;

    static void postDeletedArtboardsToast(int count);
    // "Undid Add Screenshot"; a blank name gives "Undid Change".
    static void postUndoToast(const QString &actionName);
    static void postRedoToast(const QString &actionName);
};
