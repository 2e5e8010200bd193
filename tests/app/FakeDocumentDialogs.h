/*
 * Replaces dialogs that would wait for a user with calls that return at once, so tests can drive
 * saving, opening and closing from typed keys. A test sets the answer fields first, triggers the
 * command, then reads the counters and lists. Answers stay in force from call to call, so a
 * one-off answer has to be reset afterwards.
 */
#pragma once

#include "app/shell/DocumentDialogs.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Answers the document controller's questions from its fields and records what it was asked.
class FakeDocumentDialogs final : public DocumentDialogs
{
public:
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    // Untouched defaults act as a user who backs out: no path to open or save, and cancel on
    // close.
    CloseChoice closeAnswer = CloseChoice::cancel;
    bool revertAnswer = true;

    int openRequests = 0;
    int saveRequests = 0;
    // The window each save location was asked for.
    QList<const QWidget *> saveParents;
    QStringList closeQuestions;
    QList<QPair<QString, QString>> errors;
    QList<QPair<QString, QString>> warnings;

    std::optional<QString> chooseDocumentToOpen(QWidget *) override
    {
        ++openRequests;
        return openAnswer;
    }
    std::optional<QString> chooseSaveLocation(QWidget *parent, const QString &) override
    {
        ++saveRequests;
        saveParents.append(parent);
        return saveAnswer;
    }
    CloseChoice askToSaveChanges(QWidget *, const QString &name) override
    {
        closeQuestions.append(name);
        return closeAnswer;
    }
    // Leaves no record, unlike the other overrides.
    bool confirmRevert(QWidget *, const QString &) override { return revertAnswer; }
    void showError(QWidget *, const QString &title, const QString &message) override
    {
        errors.append({ title, message });
    }
    void showWarning(QWidget *, const QString &title, const QString &message) override
    {
        warnings.append({ title, message });
    }
};
