/*
 * Puts each question to the user in a dialog that blocks until answered, and turns the answer into
 * a plain value: an optional path, a CloseChoice or a bool. Nothing is kept between calls. Message
 * boxes go through PlainTextAlerts, since their texts can contain document names.
 */
#include "app/shell/QtDocumentDialogs.h"

#include "app/shell/PackageOpenDialog.h"
#include "ui/PlainTextAlerts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

std::optional<QString> QtDocumentDialogs::chooseDocumentToOpen(QWidget *parent)
{
    PackageOpenDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Holds a path here, because the dialog sets its choice before each accept.
    return dialog.chosenProject();
}

std::optional<QString> QtDocumentDialogs::chooseSaveLocation(QWidget *parent, const QString &suggestedName)
{
    // A suggested name of "Shop" is offered as "Shop.glimmet" in the home folder. The returned
    // path is passed on as it is, with no suffix added.
    const QString path = QFileDialog::getSaveFileName(parent, QObject::tr("Save Project"),
        QDir::home().filePath(suggestedName + QStringLiteral(".glimmet")), QObject::tr("Glimmet Project (*.glimmet)"));
    // An empty path is how Qt reports a cancelled dialog.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

DocumentDialogs::CloseChoice QtDocumentDialogs::askToSaveChanges(QWidget *parent, const QString &documentName)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Glimmet"),
        QObject::tr("Do you want to save the changes made to the document \u201C%1\u201D?").arg(documentName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(QObject::tr("Your changes will be lost if you don\u2019t save them."));
    box.setDefaultButton(QMessageBox::Save);
    PlainTextAlerts::showAsWritten(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return CloseChoice::save;
    case QMessageBox::Discard:
        return CloseChoice::discard;
    // Dismissing the box with Escape also ends here, so it never counts as discarding.
    default:
        return CloseChoice::cancel;
    }
}

bool QtDocumentDialogs::confirmRevert(QWidget *parent, const QString &documentName)
{
    // Cancel is the default button, so pressing Enter straight away keeps the changes.
    const auto answer = PlainTextAlerts::question(parent, QObject::tr("Glimmet"),
        QObject::tr(
            "Do you want to revert \u201C%1\u201D to the version last saved? Your current changes will be lost.")
            .arg(documentName),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Yes;
}

void QtDocumentDialogs::showError(QWidget *parent, const QString &title, const QString &message)
{
    PlainTextAlerts::critical(parent, title, message);
}

void QtDocumentDialogs::showWarning(QWidget *parent, const QString &title, const QString &message)
{
    PlainTextAlerts::warning(parent, title, message);
}
