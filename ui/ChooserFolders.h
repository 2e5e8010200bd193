#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

// Where the file choosers open: in the folder the user last chose from for that kind of
// file, else in Pictures, else in the home folder; never in the process's working folder.
namespace ChooserFolders {

inline const QString images = QStringLiteral("images");
inline const QString exports = QStringLiteral("exports");

// The filter of the image choosers: every format a drop takes too.
inline const QString imageFilter = QStringLiteral("Images (*.png *.jpg *.jpeg *.heic)");

[[nodiscard]] QString startFolder(const QString &kind);
// Remembers the folder of the chosen file, or the chosen folder itself.
void remember(const QString &kind, const QString &chosenPath);

// The open panel for one image file, starting where the last image came from; none when
// the user cancels. filter defaults to imageFilter.
[[nodiscard]] std::optional<QUrl> chooseImage(QWidget *parent, const QString &title, const QString &filter = {});

} // namespace ChooserFolders
