#include "canvas/ui/export/FileDialogExportPanels.h"

#include "ui/ChooserFolders.h"

#include <QFileDialog>

namespace {

void present(QFileDialog *dialog, ExportPanelPresenting::Answer answer)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty()) {
            ChooserFolders::remember(ChooserFolders::exports, chosen.first());
            answer(chosen.first());
        } else {
            answer(std::nullopt);
        }
    });
    dialog->open();
}

} // namespace

void FileDialogExportPanels::chooseFile(const Request &request, Answer answer)
{
    // Where the last export went, else Pictures or home; never the working folder.
    auto *dialog = new QFileDialog(nullptr, request.title, ChooserFolders::startFolder(ChooserFolders::exports));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PNG image (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    // The dialog asks before a file is replaced; the export then writes at exactly that name.
    dialog->selectFile(request.proposedFileName);
    dialog->setLabelText(QFileDialog::LookIn, request.message);
    present(dialog, std::move(answer));
}

void FileDialogExportPanels::chooseFolder(const Request &request, Answer answer)
{
    // Where the last export went, else Pictures or home; never the working folder.
    auto *dialog = new QFileDialog(nullptr, request.title, ChooserFolders::startFolder(ChooserFolders::exports));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setLabelText(QFileDialog::LookIn, request.message);
    present(dialog, std::move(answer));
}
