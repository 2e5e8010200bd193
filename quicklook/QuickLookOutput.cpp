/*
 * Delivers finished bytes to one destination and reports a failure itself, so a caller only has to
 * turn false into an exit code.
 */
#include "QuickLookOutput.h"

#include <QSaveFile>
#include <cstdio>

namespace QuickLook {

bool writeOutput(const QString &path, const QByteArray &bytes, const char *program)
{
    if (path.isEmpty()) {
        // The flush belongs to the test, because fwrite may only have filled a buffer.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
            && std::fflush(stdout) == 0)
            return true;
        std::fprintf(stderr, "%s: cannot write to standard output\n", program);
        return false;
    }
    QSaveFile file(path);
    // The target keeps its old content until commit succeeds.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(file.errorString()));
    return false;
}

} // namespace QuickLook
