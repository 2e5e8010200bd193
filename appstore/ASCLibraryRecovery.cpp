#include "appstore/ASCLibraryRecovery.h"

#include "appstore/ASCLibraryPublisher.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// The phases a run writes just before it removes placements; a journal left there was
// stopped in the middle of the swap.
bool recoveryWasReplacing(const QString &phase)
{
    return phase == QLatin1String("replacing-placements") || phase == QLatin1String("watch-images-ready");
}

void recoverySave(const ASCLibraryRecoveryJournal &journal)
{
    try {
        journal.save();
    } catch (...) {
    }
}

} // namespace

std::vector<ASCLibraryRecoveryJournal> ASCLibraryRecovery::interrupted()
{
    std::vector<ASCLibraryRecoveryJournal> found;
    const QDir folder(ASCLibraryRecoveryJournal::folder());
    for (const QFileInfo &entry : folder.entryInfoList({ QStringLiteral("*.json") }, QDir::Files)) {
        if (entry.isSymLink() || entry.fileName().startsWith(QLatin1String("image-"))
            || entry.fileName().startsWith(QLatin1String("retry-")))
            continue;
        QFile file(entry.filePath());
        // A journal is a few kilobytes; anything far larger is not one of ours.
        if (entry.size() > (4 << 20) || !file.open(QIODevice::ReadOnly))
            continue;
        auto journal = ASCLibraryRecoveryJournal::decode(file.readAll());
        if (!journal || !recoveryWasReplacing(journal->phase))
            continue;
        // The file's name is the journal's identity; a copy under another name is not it.
        if (journal->fileURL() != entry.filePath())
            continue;
        // A run that still holds its journal, in another instance of the program, is not interrupted.
        if (journal->isLocked())
            continue;
        found.push_back(std::move(*journal));
    }
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.startedAt < b.startedAt; });
    return found;
}

std::vector<ASCLibraryRecoveryJournal> ASCLibraryRecovery::interrupted(
    const QString &localizationID, const QString &placementType, const QString &groupID)
{
    std::vector<ASCLibraryRecoveryJournal> found = interrupted();
    std::erase_if(found, [&](const ASCLibraryRecoveryJournal &journal) {
        return journal.localizationID != localizationID || journal.placementType != placementType
            || journal.groupID != groupID;
    });
    return found;
}

QString ASCLibraryRecovery::description(const ASCLibraryRecoveryJournal &journal, const QString &locale)
{
    return QStringLiteral("Publishing the screenshots for %1 in %2 was interrupted.").arg(journal.groupID, locale);
}

QCoro::Task<QString> ASCLibraryRecovery::locale(
    ASCLibraryRecoveryJournal journal, std::shared_ptr<ASCLibraryClient> client, CancellationToken token)
{
    QString locale = journal.localizationID;
    try {
        auto reading = client->localizationLocale(journal.localizationID, token);
        locale = co_await reading;
    } catch (...) {
    }
    co_return locale;
}

QCoro::Task<bool> ASCLibraryRecovery::restore(
    ASCLibraryRecoveryJournal journal, std::shared_ptr<ASCLibraryClient> client, CancellationToken token)
{
    ASCLibraryCatalog::Target target;
    target.placementType = journal.placementType;
    target.groupID = journal.groupID;
    ASCLibraryPublisher publisher(client);
    auto restoring
        = publisher.restore(journal.original, journal.uploadedImageIDs, journal.localizationID, target, token);
    const bool restored = co_await restoring;
    // A restore that did not confirm leaves the journal as it was, so the next start offers it again.
    if (restored) {
        journal.phase = QStringLiteral("previous-placements-restored");
        recoverySave(journal);
    }
    co_return restored;
}

void ASCLibraryRecovery::finished(ASCLibraryRecoveryJournal journal)
{
    journal.phase = QStringLiteral("verified");
    recoverySave(journal);
}

QCoro::Task<> ASCLibraryRecovery::offer(
    std::shared_ptr<ASCLibraryClient> client, Ask ask, Tell tell, CancellationToken token)
{
    // The folder is read on the thread pool: whatever lies there never holds the window.
    auto scanning = QtConcurrent::run([] { return interrupted(); });
    const std::vector<ASCLibraryRecoveryJournal> journals = co_await scanning;
    for (const ASCLibraryRecoveryJournal &journal : journals) {
        if (token.isCancelled())
            co_return;
        // Held while asked and restored, so another instance does not offer the same one.
        const ASCLibraryRecoveryJournal::Lock held = journal.lock();
        if (!held.isHeld())
            continue;
        auto naming = locale(journal, client, token);
        const QString text = description(journal, co_await naming);
        if (!ask || !ask(text))
            continue;
        auto restoring = restore(journal, client, token);
        const bool restored = co_await restoring;
        if (!tell)
            continue;
        tell(restored ? text + QStringLiteral(" The previous screenshots were restored and verified.")
                      : text
                    + QStringLiteral(" The previous screenshots could not be restored; check App Store Connect. "
                                     "Glimmet offers the restore again at the next start. Recovery record: ")
                    + journal.fileURL());
    }
}
