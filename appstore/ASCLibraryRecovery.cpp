#include "appstore/ASCLibraryRecovery.h"

#include "appstore/ASCLibraryPublisher.h"
#include "appstore/AppStoreLogging.h"
#include "canvas/export/LanguageDisplayName.h"
#include "platform/GuardedFile.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

// The phases a run writes just before it removes placements, where a journal stopped in the
// middle of the swap stays, and the one of a restore that did not end with the earlier set
// read back.
bool recoveryIsUnfinished(const QString &phase)
{
    return phase == QLatin1String("replacing-placements") || phase == QLatin1String("watch-images-ready")
        || phase == QLatin1String("restoration-needs-attention");
}

// A journal is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 recoveryJournalLimit = 4 << 20;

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
        if (entry.size() > recoveryJournalLimit || !file.open(QIODevice::ReadOnly))
            continue;
        auto journal = ASCLibraryRecoveryJournal::decode(file.readAll());
        if (!journal || !recoveryIsUnfinished(journal->phase))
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

std::vector<std::vector<ASCLibraryRecoveryJournal>> ASCLibraryRecovery::byGroup(
    std::vector<ASCLibraryRecoveryJournal> journals)
{
    std::stable_sort(
        journals.begin(), journals.end(), [](const auto &a, const auto &b) { return a.startedAt < b.startedAt; });
    std::vector<std::vector<ASCLibraryRecoveryJournal>> groups;
    for (ASCLibraryRecoveryJournal &journal : journals) {
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const auto &group) {
            const ASCLibraryRecoveryJournal &first = group.front();
            return first.localizationID == journal.localizationID && first.placementType == journal.placementType
                && first.groupID == journal.groupID;
        });
        if (same != groups.end())
            same->push_back(std::move(journal));
        else
            groups.push_back({ std::move(journal) });
    }
    return groups;
}

bool ASCLibraryRecovery::stillInterrupted(const ASCLibraryRecoveryJournal &journal)
{
    const GuardedFile::Result read = GuardedFile::read(journal.fileURL(), recoveryJournalLimit);
    if (!read.bytes)
        return false;
    const auto onDisk = ASCLibraryRecoveryJournal::decode(*read.bytes);
    return onDisk && onDisk->id == journal.id && recoveryIsUnfinished(onDisk->phase);
}

QString ASCLibraryRecovery::description(const ASCLibraryRecoveryJournal &journal, const QString &locale)
{
    const QString group = journal.displayName.value_or(journal.groupID);
    const QString language = LanguageDisplayName::localizedName(locale);
    if (journal.phase == QLatin1String("restoration-needs-attention"))
        return QStringLiteral("Publishing the screenshots for %1 in %2 failed, and the previous screenshots could not "
                              "be put back then.")
            .arg(group, language);
    return QStringLiteral("Publishing the screenshots for %1 in %2 was interrupted.").arg(group, language);
}

QCoro::Task<QString> ASCLibraryRecovery::locale(
    ASCLibraryRecoveryJournal journal, std::shared_ptr<ASCLibraryClient> client, CancellationToken token)
{
    if (journal.locale)
        co_return *journal.locale;
    QString locale = journal.localizationID;
    try {
        auto reading = client->localizationLocale(journal.localizationID, token);
        locale = co_await reading;
    } catch (...) {
    }
    co_return locale;
}

QCoro::Task<bool> ASCLibraryRecovery::restore(
    std::vector<ASCLibraryRecoveryJournal> journals, std::shared_ptr<ASCLibraryClient> client, CancellationToken token)
{
    if (journals.empty())
        co_return true;
    // The oldest journal holds the set from before the first unfinished run; later runs of
    // the group started from what that one left and are removed with it.
    const ASCLibraryRecoveryJournal &oldest = journals.front();
    ASCLibraryCatalog::Target target;
    target.placementType = oldest.placementType;
    target.groupID = oldest.groupID;
    QStringList removable;
    for (const ASCLibraryRecoveryJournal &journal : journals)
        removable += journal.uploadedImageIDs;
    removable.removeDuplicates();
    ASCLibraryPublisher publisher(client);
    auto restoring = publisher.restore(oldest.original, removable, oldest.localizationID, target, token);
    const bool restored = co_await restoring;
    // A restore that did not confirm leaves the journals as they were, so the next start
    // offers them again.
    if (restored) {
        for (const ASCLibraryRecoveryJournal &journal : journals)
            close(journal, QStringLiteral("previous-placements-restored"));
    }
    co_return restored;
}

void ASCLibraryRecovery::close(ASCLibraryRecoveryJournal journal, const QString &phase)
{
    journal.phase = phase;
    recoverySave(journal);
    releaseLockFile(journal);
}

void ASCLibraryRecovery::releaseLockFile(const ASCLibraryRecoveryJournal &journal)
{
    // One that a start-up may still offer keeps it: another instance may be about to take it.
    if (!stillInterrupted(journal))
        journal.removeLockFile();
}

void ASCLibraryRecovery::finished(ASCLibraryRecoveryJournal journal)
{
    close(std::move(journal), QStringLiteral("verified"));
}

QCoro::Task<> ASCLibraryRecovery::offer(
    std::shared_ptr<ASCLibraryClient> client, Ask ask, Tell tell, CancellationToken token)
{
    // The folder is read on the thread pool: whatever lies there never holds the window.
    auto scanning = QtConcurrent::run([] { return interrupted(); });
    const std::vector<ASCLibraryRecoveryJournal> journals = co_await scanning;
    for (const std::vector<ASCLibraryRecoveryJournal> &group : byGroup(journals)) {
        if (token.isCancelled())
            co_return;
        // Held while asked and restored, so another instance does not offer the same ones.
        // A group of which another instance holds a journal is left to that one: restoring
        // without its oldest journal would put back a set that was already broken.
        std::vector<ASCLibraryRecoveryJournal::Lock> held;
        std::vector<ASCLibraryRecoveryJournal> taken;
        bool complete = true;
        for (const ASCLibraryRecoveryJournal &journal : group) {
            ASCLibraryRecoveryJournal::Lock lock = journal.lock();
            if (!lock.isHeld()) {
                complete = false;
                break;
            }
            // A run that ended between the scan and the lock wrote its end; the lock file just
            // made for it goes.
            if (!stillInterrupted(journal)) {
                journal.removeLockFile();
                continue;
            }
            held.push_back(std::move(lock));
            taken.push_back(journal);
        }
        if (!complete || taken.empty())
            continue;
        auto naming = locale(taken.front(), client, token);
        const QString text = description(taken.front(), co_await naming);
        if (!ask || !ask(text))
            continue;
        auto restoring = restore(taken, client, token);
        const bool restored = co_await restoring;
        const QString told = restored ? text + QStringLiteral(" The previous screenshots were restored and verified.")
                                      : text
                + QStringLiteral(" The previous screenshots could not be restored; check App Store Connect. Glimmet "
                                 "offers the restore again at the next start.")
                + ascRecoveryRecordSentence(taken.front());
        qCInfo(lcASCRecovery).noquote() << told;
        if (tell)
            tell(ascWithoutRecoveryRecord(told));
    }
}
