// A recovery journal from anywhere, as the next start finds it in the recovery folder: it
// reads back as a journal or as nothing; one that reads back is written again unchanged;
// and the start-up scan of a folder holding it, with a lock file or a pipe beside it, ends.
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "tests/support/FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

GLIMMET_FUZZ_TARGET(RecoveryJournal, "tests/appstore/fuzz/RecoveryJournal")
{
    const auto journal = ASCLibraryRecoveryJournal::decode(input);
    if (journal) {
        const auto again = ASCLibraryRecoveryJournal::decode(journal->encoded());
        GLIMMET_FUZZ_CHECK(again.has_value());
        if (again) {
            GLIMMET_FUZZ_CHECK(again->encoded() == journal->encoded());
        }
    }

    const QString folder = ASCLibraryRecoveryJournal::folder();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Under its own name when it has one, so the scan takes it for itself.
    const QString name
        = journal ? journal->fileURL() : folder + QStringLiteral("/00000000-0000-0000-0000-000000000000.json");
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(input);
    file.close();
    if (journal && !input.isEmpty() && (input.back() & 1))
        (void)::mkfifo(QFile::encodeName(journal->lockURL()).constData(), 0600);
    const auto found = ASCLibraryRecovery::interrupted();
    GLIMMET_FUZZ_CHECK(found.size() <= 1);
    QDir(folder).removeRecursively();
}
