#pragma once

#include <QByteArray>
#include <QString>

// Puts a new file at a name that nothing holds. The bytes go to a temporary file in the
// same folder, which is then moved to the name without replacing anything: a link at the
// name, dangling or not, is never written through, and a name taken after the caller
// looked is left to whoever took it.
class ExclusiveFile
{
public:
    enum class Outcome { written, nameTaken, failed };

    [[nodiscard]] static Outcome write(const QByteArray &data, const QString &path);
    // Moves the file at `source` to `path` the same way; across file systems its bytes
    // are written anew and `source` is removed.
    [[nodiscard]] static Outcome move(const QString &source, const QString &path);
    // Moves the file at `source` to `path`, replacing a file there that the user chose to
    // replace: the new file takes the name in one rename, so the name never holds part of a
    // file, and a link at the name is itself replaced, never written through. A folder at the
    // name is left alone (`nameTaken`).
    [[nodiscard]] static Outcome replace(const QString &source, const QString &path);
    // True when anything at all has the name `path` (a link, dangling or not, included)
    // or when that cannot be told.
    [[nodiscard]] static bool isNameTaken(const QString &path);
};
