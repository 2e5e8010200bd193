#pragma once

#include <QByteArray>
#include <QString>

namespace QuickLook {

// Writes bytes to path through a temporary file renamed into place, or to standard output
// when path is empty. False, with a message on standard error, when the write fails.
bool writeOutput(const QString &path, const QByteArray &bytes, const char *program);

} // namespace QuickLook
