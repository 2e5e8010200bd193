/*
 * Picks the folder a file chooser opens in and stores the last one used, under a separate user
 * default per kind. chooseImage() ties the two together: startFolder() sets where the dialog
 * begins, and remember() records where the accepted file came from.
 */
#include "ui/ChooserFolders.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString defaultsKey(const QString &kind)
{
    return QStringLiteral("GMLastChooserFolder.") + kind;
}

} // namespace

QString ChooserFolders::startFolder(const QString &kind)
{
    const QString last = UserDefaults::standard().value(defaultsKey(kind)).toString();
    // A stored folder that has since been deleted or unmounted fails this test, and Pictures is
    // tried next.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void ChooserFolders::remember(const QString &kind, const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QFileInfo chosen(chosenPath);
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    UserDefaults::standard().setValue(defaultsKey(kind), folder);
}

std::optional<QUrl> ChooserFolders::chooseImage(QWidget *parent, const QString &title, const QString &filter)
{
    const QUrl chosen = QFileDialog::getOpenFileUrl(
        parent, title, QUrl::fromLocalFile(startFolder(images)), filter.isEmpty() ? imageFilter : filter);
    if (chosen.isEmpty())
        return std::nullopt;
    // A remote URL has no local folder to store, but is still returned.
    if (chosen.isLocalFile())
        remember(images, chosen.toLocalFile());
    return chosen;
}
