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
    // Journals of runs that stopped while placements were being changed, oldest first.
    // Runs that stopped earlier changed nothing and are left out.
    [[nodiscard]] static std::vector<ASCLibraryRecoveryJournal> interrupted();
    // Those of one localization's placement group.
    [[nodiscard]] static std::vector<ASCLibraryRecoveryJournal> interrupted(
        const QString &localizationID, const QString &placementType, const QString &groupID);

    // "Publishing the screenshots for <group> in <locale> was interrupted."
    [[nodiscard]] static QString description(const ASCLibraryRecoveryJournal &journal, const QString &locale);
    // The locale of the journal's localization, or its ID when App Store Connect cannot say.
    static QCoro::Task<QString> locale(
        ASCLibraryRecoveryJournal journal, std::shared_ptr<ASCLibraryClient> client, CancellationToken token);

    // Re-creates the journal's original placements in their order from the images in the
    // asset library, removes the interrupted run's own, and confirms the group; a confirmed
    // restore is recorded in the journal, any other outcome leaves it to be offered again.
    // Never throws.
    static QCoro::Task<bool> restore(
        ASCLibraryRecoveryJournal journal, std::shared_ptr<ASCLibraryClient> client, CancellationToken token);
    // A later publish confirmed a complete set in the journal's group. Never throws.
    static void finished(ASCLibraryRecoveryJournal journal);

    // What the user picks for one interrupted publish: true restores the previous
    // screenshots, false leaves the group for the next publish to finish.
    using Ask = std::function<bool(const QString &text)>;
    using Tell = std::function<void(const QString &text)>;
    // At start-up: every interrupted publish in turn, asked about and, when restored, the
    // outcome told. Never throws.
    static QCoro::Task<> offer(std::shared_ptr<ASCLibraryClient> client, Ask ask, Tell tell, CancellationToken token);
};
