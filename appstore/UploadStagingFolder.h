#pragma once

#include <QDateTime>
#include <QString>

// The staging folders of a publish run: "GlimmetUpload-" and a UUID in the per-user
// private working folder (0700), one subfolder of rendered PNG files per language.
namespace UploadStagingFolder {

inline const QString prefix = QStringLiteral("GlimmetUpload-");

// Where staging folders live; empty when the private folder cannot be had.
[[nodiscard]] QString root();
// A new staging folder; its path even when it could not be made (the language folder is
// made again, or fails, at the render).
[[nodiscard]] QString make();
// A language code as a file name: letters, digits, ".", "_" and "-" only; "base" when
// nothing is left.
[[nodiscard]] QString fileTag(const QString &code);
// Removes `path` with everything in it when it is a staging folder directly in root();
// anything else stays. A link is unlinked, never followed. Never fails.
void remove(const QString &path);
// Removes the staging folders (or links so named) last changed before `cutoff`; answers
// how many.
int removeOlderThan(const QDateTime &cutoff);

} // namespace UploadStagingFolder
