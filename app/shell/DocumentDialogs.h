#pragma once

#include <QString>
#include <optional>

class QWidget;

// The questions the document controller asks the user: file choosers, alerts and the
// save-changes question. Tests answer them with a fake.
class DocumentDialogs
{
public:
    enum class CloseChoice { save, discard, cancel };

    virtual ~DocumentDialogs() = default;

    // A document package to open; none when the user cancels.
    [[nodiscard]] virtual std::optional<QString> chooseDocumentToOpen(QWidget *parent) = 0;
    // Where to save a package; none when the user cancels.
    [[nodiscard]] virtual std::optional<QString> chooseSaveLocation(QWidget *parent, const QString &suggestedName) = 0;
    // What to do with unsaved changes of a closing document.
    [[nodiscard]] virtual CloseChoice askToSaveChanges(QWidget *parent, const QString &documentName) = 0;
    // Whether to drop the unsaved changes of a document.
    [[nodiscard]] virtual bool confirmRevert(QWidget *parent, const QString &documentName) = 0;
    virtual void showError(QWidget *parent, const QString &title, const QString &message) = 0;
    virtual void showWarning(QWidget *parent, const QString &title, const QString &message) = 0;
};
