/*
 * Declares the Qt implementation of the DocumentDialogs interface, which holds no state of its
 * own.
 */
#pragma once

#include "app/shell/DocumentDialogs.h"

// The document controller's questions as Qt file dialogs and message boxes.
class QtDocumentDialogs final : public DocumentDialogs
{
public:
    // Empty when the user cancels, otherwise the cleaned absolute path of a project folder.
    std::optional<QString> chooseDocumentToOpen(QWidget *parent) override;
    // `suggestedName` comes without the ".glimmet" suffix; the result is empty on cancel.
    std::optional<QString> chooseSaveLocation(QWidget *parent, const QString &suggestedName) override;
    CloseChoice askToSaveChanges(QWidget *parent, const QString &documentName) override;
    bool confirmRevert(QWidget *parent, const QString &documentName) override;
    void showError(QWidget *parent, const QString &title, const QString &message) override;
    void showWarning(QWidget *parent, const QString &title, const QString &message) override;
};
