#include "app/shell/PackageOpenDialog.h"

#include <QDir>
#include <QFileInfo>

PackageOpenDialog::PackageOpenDialog(QWidget *parent, const QString &directory)
    : QFileDialog(parent, tr("Open Project"), directory.isEmpty() ? QDir::homePath() : directory)
{
    setObjectName(QStringLiteral("openProjectDialog"));
    // Qt's own chooser, so that entering a folder can be told apart from opening one.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, tr("Open"));
    connect(this, &QFileDialog::directoryEntered, this, &PackageOpenDialog::handleEntered);
}

bool PackageOpenDialog::isProjectFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.fileName().endsWith(QStringLiteral(".glimmet"), Qt::CaseInsensitive);
}

std::optional<QString> PackageOpenDialog::chosenProject() const
{
    return m_chosen;
}

void PackageOpenDialog::handleEntered(const QString &directory)
{
    if (!isProjectFolder(directory) || m_chosen)
        return;
    m_chosen = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    // Back out of the project before the dialog goes, so a later chooser starts beside it.
    setDirectory(QFileInfo(*m_chosen).absolutePath());
    QDialog::accept();
}

void PackageOpenDialog::accept()
{
    if (m_chosen) {
        QDialog::accept();
        return;
    }
    const QStringList selected = selectedFiles();
    if (!selected.isEmpty() && isProjectFolder(selected.first())) {
        m_chosen = QDir::cleanPath(QFileInfo(selected.first()).absoluteFilePath());
        QDialog::accept();
        return;
    }
    // Not a project: Open walks into a plain folder, as a double-click does.
    if (!selected.isEmpty()) {
        const QString folder = QDir::cleanPath(QFileInfo(selected.first()).absoluteFilePath());
        if (QFileInfo(folder).isDir() && folder != QDir::cleanPath(directory().absolutePath()))
            setDirectory(folder);
    }
}
