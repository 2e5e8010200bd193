#pragma once

#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "platform/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Replacements that a crash, a forced quit or a power cut stopped half-way, read back from
// their journals: described to the user, put back to the placements they started from, or
// closed once a later publish replaced the group completely.
struct ASCLibraryRecovery {
    // Journals of runs that stopped while placements were being changed, or whose restore
    // did not end with the group read back, oldest first. Runs that stopped earlier changed
    // nothing and are left out.
    [[nodiscard]] static std::vector<ASCLibraryRecoveryJournal> interrupted();
    // Those of one localization's placement group.
    [[nodiscard]] static std::vector<ASCLibraryRecoveryJournal> interrupted(
        const QString &localizationID, const QString &placementType, const QString &groupID);
    // The journals one list per placement group, each oldest first, the groups in the order
    // of their oldest journal.
    [[nodiscard]] static std::vector<std::vector<ASCLibraryRecoveryJournal>> byGroup(
        std::vector<ASCLibraryRecoveryJournal> journals);
    // Whether the journal's file still says so: a run that ended meanwhile wrote its end.
    [[nodiscard]] static bool stillInterrupted(const ASCLibraryRecoveryJournal &journal);

    // "Publishing the screenshots for iPhone 6.3″ in Italian was interrupted.": the group by
    // its display size and language where known, else by App Store Connect's names; a run
    // whose restore did not end with the earlier set read back says that instead.
    [[nodiscard]] static QString description(const ASCLibraryRecoveryJournal &journal, const QString &locale);
    // The locale of the journal's localization, or its ID when App Store Connect cannot say.
    static QCoro::Task<QString> locale(
        ASCLibraryRecoveryJournal journal, std::shared_ptr<ASCLibraryClient> client, CancellationToken token);

    // The unfinished journals of one group, oldest first: re-creates the placements the
    // oldest started from in their order, removes the images of every one of them and
    // confirms the group. A confirmed restore closes them all; any other outcome leaves
    // them to be offered again. Never throws.
    static QCoro::Task<bool> restore(std::vector<ASCLibraryRecoveryJournal> journals,
        std::shared_ptr<ASCLibraryClient> client, CancellationToken token);
    // The journal ended with its group read back (`phase` "verified" or
    // "previous-placements-restored"): recorded, and its lock file released. Never throws.
    static void close(ASCLibraryRecoveryJournal journal, const QString &phase);
    // A later publish confirmed a complete set in the journal's group. Never throws.
    static void finished(ASCLibraryRecoveryJournal journal);
    // At the end of the run that wrote the journal: its lock file goes unless the file on
    // disk still reads as interrupted. The journal itself stays. Never throws.
    static void releaseLockFile(const ASCLibraryRecoveryJournal &journal);

    // What the user picks for one interrupted publish: true restores the previous
    // screenshots, false leaves the group for the next publish to finish.
    using Ask = std::function<bool(const QString &text)>;
    using Tell = std::function<void(const QString &text)>;
    // At start-up: every group with an interrupted publish in turn, asked about and, when
    // restored, the outcome told; the log also gets the recovery record's file. Never throws.
    static QCoro::Task<> offer(std::shared_ptr<ASCLibraryClient> client, Ask ask, Tell tell, CancellationToken token);
};
