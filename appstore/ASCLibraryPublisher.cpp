/*
 * Swaps the images of one App Store Connect placement group for a new sequence and puts the
 * earlier set back when the swap fails. A publish runs through fixed phases: read the group, deal
 * with interrupted runs, save a journal, get the images into the library, check that the group is
 * unchanged, then remove, create, order and confirm placements. A failure in the swap leads to a
 * restore that works in rounds, and the journal's phase is saved before the first removal so that
 * a later run can tell how far this one came. The last function uploads a single image and
 * publishes it to one or two groups in turn, undoing the finished ones if a later one fails.
 */
#include "appstore/ASCLibraryPublisher.h"

#include "appstore/ASCAPIError.h"
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryRecovery.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "platform/TaskOutcome.h"
#include "platform/UserDefaults.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

using Placement = ASCLibraryClient::Placement;

// The token counts as much as the error: once it is cancelled, whatever failure comes up, even a
// connection error, is treated as the cancellation.
bool publisherIsCancellation(const std::exception_ptr &error, const CancellationToken &token)
{
    return token.isCancelled() || ascIsCancellation(error);
}

QString publisherDescriptionText(const std::exception_ptr &error);

// Sentences follow the description: one that ends without a full stop (a server's own
// text often does) would run into them.
QString publisherDescription(const std::exception_ptr &error)
{
    // Trimming comes first, or a trailing line break would hide a full stop and a second one would
    // be added. "Not found\n" becomes "Not found.", while an empty description stays empty instead
    // of turning into a lone full stop.
    QString text = publisherDescriptionText(error).trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    return text;
}

// Picks the wording by the type of the failure. An ASCAPIError of a kind not singled out leaves
// its handler without returning and gets the general text at the end, as an unknown type does.
QString publisherDescriptionText(const std::exception_ptr &error)
{
    try {
        // `error` must hold an exception, since rethrowing a null pointer is undefined. Callers
        // pass it after testing a captured failure.
        std::rethrow_exception(error);
    } catch (const ASCLibraryFailure &e) {
        // A failure without a description gives empty text; publisherDescription() passes that on
        // unchanged.
        return e.errorDescription().value_or(QString());
    } catch (const ASCOpaquePNG::Failure &e) {
        return e.errorDescription();
    } catch (const ASCLibraryProcessingStall &e) {
        return e.errorDescription();
    } catch (const ASCDecodingError &e) {
        return QStringLiteral("App Store Connect\u2019s answer could not be read: ") + QString::fromUtf8(e.what());
    } catch (const ASCAPIError &e) {
        // A transport failure's own text already says that the connection failed, and how.
        if (e.kind() == ASCAPIError::Kind::network && failureAs<ASCTransportError>(e.underlying()))
            return e.message().value_or(QString());
        if (e.kind() == ASCAPIError::Kind::network)
            return QStringLiteral("The connection failed: ") + e.message().value_or(QString());
        if (e.kind() == ASCAPIError::Kind::invalidResponse)
            return QStringLiteral("App Store Connect\u2019s answer could not be read.");
    } catch (...) {
    }
    // Reached by falling out of the handlers above, so a new branch there must return to keep its
    // own wording.
    return ascErrorDescription(error);
}

const QStringList &publisherReadableStates()
{
    // readGroup() accepts a placement only in one of these states; any other state stops the run
    // before its journal is opened.
    return ascAssignedPlacementStates();
}

// What a restore did to a group, as far as App Store Connect's answers tell: whether a
// removal or a creation was answered, and the placements the group holds after the last
// answer (its last reading, with the answered changes since).
struct RestoreTrace {
    // Set only after an answer arrived. False therefore doesn't prove that the group is untouched:
    // a request may have taken effect with its answer lost.
    bool changed = false;
    // replacePlacements() fills this before the restore starts, so it still means something when
    // no reading of the restore succeeds.
    std::vector<Placement> known;
};

// How often a restore goes through the group again after a request failed, and the longest
// wait between two rounds; the waits double from one second.
constexpr int publisherRestoreRounds = 8;
// Caps the doubling: the seven waits between eight rounds are 1, 2, 4, 8, 16, 16 and 16 seconds,
// 63 in all.
constexpr double publisherRestoreLongestWait = 16;

// How long a restore from `round` on may go on while App Store Connect does not answer:
// its waits between rounds, and the retries of each round's reading.
double publisherRestoreSpan(int round)
{
    // From round 0 this gives eight retry spans plus 63 seconds of waits; from round 5, three
    // spans plus 32 seconds; from round 7, one span alone.
    double seconds = 0;
    for (int later = round; later < publisherRestoreRounds; ++later) {
        seconds += ASCLibraryClient::unansweredRetrySpan();
        // No wait follows the last round, so none is counted for it.
        if (later + 1 < publisherRestoreRounds)
            seconds += std::min(std::pow(2.0, later), publisherRestoreLongestWait);
    }
    return seconds;
}

// The restore's own horizon on the client, for as long as it runs.
struct PublisherRestoreHorizon {
    // The deadline is a field of a client that others share. The destructor clears it on whichever
    // path the restore's coroutine ends, or later requests would find a stale deadline.
    std::shared_ptr<ASCLibraryClient> client;
    ~PublisherRestoreHorizon() { client->keepsTryingUntil = 0; }
};

// Puts `previous` back in its order: placements of the removable images go, one placement
// of each earlier image stays or is made again, then the group is ordered and read back
// until it shows exactly the earlier images. Every round starts from what the group shows,
// so a request that failed, or took effect with its answer lost, is simply taken up by
// the next round. A placement of any other image (someone changed the group) ends the
// restore unchanged. `trace` follows what it did. Never throws.
QCoro::Task<bool> publisherRestore(std::shared_ptr<ASCLibraryClient> client, std::vector<Placement> previous,
    QStringList removable, QString localizationID, ASCLibraryCatalog::Target target,
    std::shared_ptr<RestoreTrace> trace, CancellationToken token)
{
    // The target order, with duplicates kept: a set A, B, A asks for two placements of A. An entry
    // without an image can't be made again and is left out, so a caller who must know about that
    // checks `previous` itself.
    QStringList wanted;
    for (const Placement &placement : previous) {
        if (placement.imageID)
            wanted.append(*placement.imageID);
    }
    const PublisherRestoreHorizon horizon { client };
    for (int round = 0;; ++round) {
        // Set anew in each round, with the span that is left from this round on, so time lost in
        // earlier rounds doesn't eat into the later ones.
        client->keepsTryingUntil = client->now() + publisherRestoreSpan(round);
        // Declared outside the try block because the decision to stop is taken after it, where a
        // failed round arrives as well.
        bool foreign = false;
        try {
            auto reading = client->placements(localizationID, target.placementType, target.groupID, token);
            const std::vector<Placement> current = co_await reading;
            // A fresh reading replaces whatever was noted before, including changes whose answers
            // were lost.
            trace->known = current;
            foreign = std::any_of(current.begin(), current.end(), [&](const Placement &p) {
                // A placement without an image matches neither list and counts as foreign. The
                // matching below relies on this when it dereferences `imageID` without a test.
                return !p.imageID || (!wanted.contains(*p.imageID) && !removable.contains(*p.imageID));
            });
            if (!foreign) {
                // One slot for each entry of `wanted`, at the same index. With A, B, A wanted and
                // A, C, A in the group, the two A placements fill slots 0 and 2, C becomes surplus
                // and slot 1 is made again.
                std::vector<std::optional<Placement>> kept(std::size_t(wanted.size()));
                std::vector<Placement> surplus;
                for (const Placement &placement : current) {
                    qsizetype slot = -1;
                    for (qsizetype i = 0; i < wanted.size() && slot < 0; ++i) {
                        // Takes the first slot of this image that is still free. Without the test
                        // on `kept`, a second placement of the same image would overwrite the
                        // first, which would then be neither kept nor removed.
                        if (wanted[i] == *placement.imageID && !kept[std::size_t(i)])
                            slot = i;
                    }
                    if (slot >= 0)
                        kept[std::size_t(slot)] = placement;
                    else
                        surplus.push_back(placement);
                }
                // Removals come before creations, so the group never has to hold surplus and
                // recreated placements side by side. A request that throws leaves for the outer
                // handler, and the next round starts with a new reading.
                for (const Placement &placement : surplus) {
                    auto removing = client->deletePlacementIfPresent(placement.id, token);
                    co_await removing;
                    trace->changed = true;
                    // Done after the answer, so that a removal that failed stays listed as held.
                    std::erase(trace->known, placement);
                }
                // Collected in the order of `wanted`, not in the order the group shows, since this
                // list is what the order request sends.
                QStringList ids;
                for (qsizetype i = 0; i < wanted.size(); ++i) {
                    auto &slot = kept[std::size_t(i)];
                    if (!slot) {
                        auto creating = client->createPlacement(
                            wanted[i], localizationID, target.placementType, target.groupID, token);
                        // The new placement goes into its slot, so kept and recreated placements
                        // are treated alike when the order is built.
                        slot = co_await creating;
                        trace->changed = true;
                        trace->known.push_back(*slot);
                    }
                    ids.append(slot->id);
                }
                // Order requests are made for this placement type alone, and not for an empty set,
                // which still goes through the confirmation.
                if (target.placementType == QLatin1String("APP_SCREENSHOT") && !ids.isEmpty()) {
                    // A declined order is judged by the reading that follows.
                    try {
                        auto ordering = client->orderPlacements(ids, localizationID, target.groupID, token);
                        co_await ordering;
                    } catch (...) {
                    }
                }
                // Only this decides success. If it throws, the round counts as failed even when
                // the removals and creations above were answered.
                auto confirming
                    = client->confirmPlacements(localizationID, target.placementType, target.groupID, wanted, token);
                (void)co_await confirming;
                co_return true;
            }
        } catch (...) {
            // Taken up by the next round.
        }
        // Three ends without success: a foreign placement, the last round (7 + 1 reaches 8) or a
        // cancelled token. With a foreign placement this round has sent no change.
        if (foreign || round + 1 >= publisherRestoreRounds || token.isCancelled())
            co_return false;
        try {
            // Round 0 is followed by 1 second, round 3 by 8, round 4 and later by 16.
            auto waiting
                = client->pause(std::min(std::pow(2.0, round), publisherRestoreLongestWait), std::nullopt, token);
            co_await waiting;
        } catch (...) {
            // The pause can throw too, for instance on cancellation; that becomes a plain false
            // because callers rely on getting an answer and not an exception.
            co_return false;
        }
    }
}

// How many placements of `group` hold one of `images`: what a run left in the store.
int publisherHeld(const std::vector<Placement> &group, const QStringList &images)
{
    // Counts placements and not distinct images: an image placed twice counts as two.
    return int(std::count_if(group.begin(), group.end(),
        [&](const Placement &placement) { return placement.imageID && images.contains(*placement.imageID); }));
}

} // namespace

// Gives callers elsewhere the same wording that the publish failures are built from, closing
// punctuation included. Needs a non-null error.
QString ascLibraryFailureText(const std::exception_ptr &error)
{
    return publisherDescription(error);
}

ASCLibraryPublisher::ASCLibraryPublisher(std::shared_ptr<ASCLibraryClient> client_)
    : client(std::move(client_))
{
    // Only a stored boolean counts. A missing entry, or one of another type such as the text
    // "false", leaves the default of true. The value is read once here, so a change of the setting
    // reaches the next publisher and not this one.
    const QVariant stored = UserDefaults::standard().value(QStringLiteral("ASCPlaceWhileProcessing"));
    placesWhileProcessing = stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

namespace {

// One publish of one group, phase by phase, each phase named for what it does. It writes
// the publisher's step and held count as it goes. Lives while publish() runs.
class LibraryPublishRun
{
public:
    using Event = ASCLibraryPublisher::Event;
    using InterruptedChoice = ASCLibraryPublisher::InterruptedChoice;
    using Result = ASCLibraryPublisher::Result;
    using StagedImage = ASCLibraryPublisher::StagedImage;
    using UploadedImage = ASCLibraryPublisher::UploadedImage;

    // Keeps a reference to the publisher, which must outlive the run, and its own share of the
    // client.
    LibraryPublishRun(ASCLibraryPublisher &publisher, ASCLibraryPublisher::Request request, CancellationToken token)
        : m_publisher(publisher)
        , m_client(publisher.client)
        , m_request(std::move(request))
        , m_token(std::move(token))
    {
    }
    // A copy would release the same journal's lock file a second time when it is destroyed.
    LibraryPublishRun(const LibraryPublishRun &) = delete;
    LibraryPublishRun &operator=(const LibraryPublishRun &) = delete;
    // Whichever way the run ends, its journal stays as the user's record; its lock file
    // goes unless a start-up may still take the journal up.
    ~LibraryPublishRun()
    {
        // False until openJournal() has finished, so a run that stopped earlier has no lock file
        // to release. The body runs before the members are destroyed, so the locks in `m_held` are
        // still there at this point.
        if (m_journalOpen)
            ASCLibraryRecovery::releaseLockFile(m_journal);
    }

    QCoro::Task<Result> run();

private:
    void checkSequence();
    QCoro::Task<> readGroup();
    QCoro::Task<> takeUpInterrupted();
    void openJournal();
    void takeUploadedImages();
    QCoro::Task<> transferImages();
    // The states App Store Connect gives images placed while it processes them; none
    // when they were ready first.
    QCoro::Task<std::optional<std::map<QString, QString>>> sendImages();
    QCoro::Task<> discardUncommitted(qsizetype reservedAtStart, std::size_t reservationsAtStart);
    // The caller goes on to read `states` after this call. If it returned, the empty value left by
    // the failure would be taken for images that are ready.
    [[noreturn]] void throwIncompleteTransfer(const std::exception_ptr &incomplete);
    QCoro::Task<> checkGroupUnchanged();
    QCoro::Task<> replacePlacements();
    QCoro::Task<> finishPlacements();
    // Throws the failure as the user reads it, after the restore.
    QCoro::Task<> restoreAfter(std::exception_ptr failure);
    Result finish();

    void say(const QString &line) const
    {
        if (m_request.log)
            m_request.log(line);
    }
    void emitEvent(const Event &event) const
    {
        if (m_request.onEvent)
            m_request.onEvent(event);
    }
    // Written to the publisher and not to the run, so the step at which a run stopped can still be
    // read after the run is gone.
    void setStep(const QString &step) { m_publisher.step = step; }

    ASCLibraryPublisher &m_publisher;
    const std::shared_ptr<ASCLibraryClient> m_client;
    ASCLibraryPublisher::Request m_request;
    CancellationToken m_token;
    std::size_t m_count = 0;
    // Stands for all targets where type and group matter, which checkSequence() permits by
    // requiring both to be equal throughout.
    ASCLibraryCatalog::Target m_first;
    // The group as read at the start. It is what the later check compares with and what the swap
    // removes.
    std::vector<Placement> m_previous;
    // Ordered with the oldest first; takeUpInterrupted() relies on that when it uses the front
    // entry.
    std::vector<ASCLibraryRecoveryJournal> m_interrupted;
    // Locks on the interrupted journals and on this run's own, kept until the run is destroyed.
    std::vector<ASCLibraryRecoveryJournal::Lock> m_held;
    // What a restore puts back. It differs from `m_previous` when an interrupted run was found,
    // because the group then read may be half replaced.
    std::vector<Placement> m_restoreTo;
    // Images that interrupted runs uploaded. A restore has to know them as removable, or it would
    // take their placements for someone else's change and stop.
    QStringList m_earlierImageIDs;
    ASCLibraryRecoveryJournal m_journal;
    bool m_journalOpen = false;
    // The new sequence in its intended order; creation and confirmation both follow it.
    QStringList m_placementImageIDs;
    // Filled before the swap when the images are processed first, otherwise by finishPlacements()
    // once processing ends.
    std::vector<UploadedImage> m_ready;
    std::vector<StagedImage> m_staged;
    // True when the images are placed while App Store Connect still processes them, which makes
    // finishPlacements() wait for them.
    bool m_pending = false;
    std::vector<Placement> m_confirmed;
    // New placements that were answered and not reported as failed. restoreAfter() compares their
    // number with the images to tell whether the whole set was made.
    std::vector<Placement> m_created;
    std::shared_ptr<RestoreTrace> m_trace = std::make_shared<RestoreTrace>();
};

QCoro::Task<ASCLibraryPublisher::Result> LibraryPublishRun::run()
{
    // The step and the held count are reset together, so that a publisher used twice doesn't show
    // figures of its earlier run.
    setStep(QStringLiteral("reading the existing screenshots"));
    m_publisher.heldCount = 0;
    checkSequence();
    auto reading = readGroup();
    co_await reading;
    auto takingUp = takeUpInterrupted();
    co_await takingUp;
    // Comes after the interrupted runs are settled, because the journal records the set chosen
    // there as the original.
    openJournal();
    if (m_request.uploaded) {
        takeUploadedImages();
    } else {
        auto transferring = transferImages();
        co_await transferring;
    }
    auto checking = checkGroupUnchanged();
    co_await checking;
    // captured() turns an exception into a value. That is needed because C++ forbids co_await
    // inside a catch handler, and the restore has to be awaited.
    auto replacing = captured([&] { return replacePlacements(); });
    // restoreAfter() ends by throwing on each of its paths, so finish() is reached only after a
    // confirmed swap.
    if (const std::exception_ptr failure = (co_await replacing).failure) {
        auto restoring = restoreAfter(failure);
        co_await restoring;
    }
    co_return finish();
}

// 1. The sequence.
void LibraryPublishRun::checkSequence()
{
    m_count = m_request.images.size();
    const std::size_t n = m_count;
    // The order of the tests matters: front() is called only once the list is known to hold one
    // target per image and not to be empty. With a limit of 10, eleven images are refused here,
    // before any request.
    const bool compatible = n > 0 && m_request.targets.size() == n
        && std::all_of(m_request.targets.begin(), m_request.targets.end(),
            [&](const ASCLibraryCatalog::Target &t) {
                return t.placementType == m_request.targets.front().placementType
                    && t.groupID == m_request.targets.front().groupID;
            })
        && qint64(n) <= m_request.targets.front().maxCount;
    if (!compatible)
        throw ASCLibraryFailure(
            QStringLiteral("Choose one compatible image sequence within App Store Connect’s placement limit."));
    m_first = m_request.targets.front();
}

// 2. What is there now.
QCoro::Task<> LibraryPublishRun::readGroup()
{
    auto reading = captured([&] {
        return m_client->placements(m_request.localizationID, m_first.placementType, m_first.groupID, m_token);
    });
    // into() hands back the failure, if there is one, and otherwise leaves the placements in
    // `m_previous`.
    if (const std::exception_ptr unreadable = (co_await reading).into(m_previous)) {
        // Only an answer that could not be read gets the added sentence. Other failures,
        // cancellation among them, are rethrown with their type intact so that callers can still
        // tell them apart.
        const ASCAPIError *refused = failureAs<ASCAPIError>(unreadable);
        if (!failureAs<ASCDecodingError>(unreadable)
            && !(refused && refused->kind() == ASCAPIError::Kind::invalidResponse))
            std::rethrow_exception(unreadable);
        throw ASCLibraryFailure(QStringLiteral("%1 Nothing was changed.").arg(publisherDescription(unreadable)));
    }
    // Such a placement could not be relied on in a restore, so the run refuses to start on a group
    // that holds one.
    for (const Placement &placement : m_previous) {
        if (!placement.imageID || !publisherReadableStates().contains(placement.state))
            throw ASCLibraryFailure(
                QStringLiteral("The existing placements could not be fully read. Nothing was replaced."));
    }
}

// Earlier runs of this group that stopped in the middle of their swap, or whose restore
// did not end verified: the user restores the set from before the oldest of them or
// has this run finish the publish. Either way that set, never the half-replaced group
// read above, is what a restore puts back.
QCoro::Task<> LibraryPublishRun::takeUpInterrupted()
{
    m_interrupted = ASCLibraryRecovery::interrupted(m_request.localizationID, m_first.placementType, m_first.groupID);
    // The default when nothing was interrupted: the group just read is the set to go back to.
    m_restoreTo = m_previous;
    if (m_interrupted.empty())
        co_return;
    for (const ASCLibraryRecoveryJournal &earlier : m_interrupted) {
        m_held.push_back(earlier.lock());
        // Gathered from all the interrupted runs, not just the oldest, since the group may show
        // images from any of them.
        m_earlierImageIDs += earlier.uploadedImageIDs;
    }
    const ASCLibraryRecoveryJournal &oldest = m_interrupted.front();
    // A later interrupted run may have started from a group that was already half replaced, so the
    // oldest record holds the set from before the trouble began.
    m_restoreTo = oldest.original;
    auto naming = ASCLibraryRecovery::locale(oldest, m_client, m_token);
    const QString text = ASCLibraryRecovery::description(oldest, co_await naming);
    // Applies when the request brings no way to ask.
    InterruptedChoice choice = InterruptedChoice::finishPublishing;
    if (m_request.onInterrupted) {
        auto asking = m_request.onInterrupted(oldest, text);
        choice = co_await asking;
    }
    // The question may have stayed open for a while; a run cancelled meanwhile stops before either
    // choice is acted on.
    m_token.throwIfCancelled();
    if (choice == InterruptedChoice::restorePrevious) {
        // Uses a fresh token, so cancelling the publish doesn't stop the restore halfway. The run
        // ends with an exception even when the restore succeeds, because nothing new was
        // published.
        auto restoring = ASCLibraryRecovery::restore(m_interrupted, m_client, CancellationToken());
        if (co_await restoring)
            throw ASCLibraryFailure(text
                + QStringLiteral(" The previous screenshots were restored and verified. Nothing new was published."));
        throw ASCLibraryFailure(text
            + QStringLiteral(" The previous screenshots could not be restored; check App Store Connect. Nothing "
                             "new was published.")
            + ascRecoveryRecordSentence(oldest));
    }
    // The earlier journals stay as they are for now; finish() or a successful restore deals with
    // them once the group is verified.
    say(text + QStringLiteral(" This publish finishes it."));
}

// 3. The journal, before anything changes.
void LibraryPublishRun::openJournal()
{
    m_journal.startedAt = m_client->wallNow();
    m_journal.localizationID = m_request.localizationID;
    m_journal.placementType = m_first.placementType;
    m_journal.groupID = m_first.groupID;
    m_journal.displayName = m_request.displayName;
    m_journal.locale = m_request.locale;
    // Takes the set to go back to and not the group as read. If this run is interrupted too, the
    // next one still finds the complete earlier set.
    m_journal.original = m_restoreTo;
    m_journal.phase = QStringLiteral("prepared");
    // A record that can't be written stops the run here, with the group untouched by it.
    m_journal.save();
    m_held.push_back(m_journal.lock());
    // Set last, so the destructor releases the lock file only if both saving and locking went
    // through.
    m_journalOpen = true;
}

// 4. The images into the library: already there.
void LibraryPublishRun::takeUploadedImages()
{
    // Image and target must agree index by index, in number and in asset spec, because the order
    // of this list becomes the order of the placements.
    const auto &uploaded = *m_request.uploaded;
    if (uploaded.size() != m_count)
        throw ASCAPIError::invalidResponse();
    for (std::size_t i = 0; i < m_count; ++i) {
        if (uploaded[i].specID != m_request.targets[i].assetSpec.specId)
            throw ASCAPIError::invalidResponse();
        m_placementImageIDs.append(uploaded[i].id);
    }
    m_ready = uploaded;
    // The image ids reach the disk before the swap, so a later restore can recognise the
    // placements made from them.
    m_journal.uploadedImageIDs = m_placementImageIDs;
    m_journal.phase = QStringLiteral("images-ready");
    m_journal.save();
}

// 4. The images into the library: sent now.
QCoro::Task<> LibraryPublishRun::transferImages()
{
    // The client's lists go on growing from run to run, so their sizes now mark where this run's
    // entries begin. With 5 ids present and 3 added later, mid(5) gives just the 3 new ones.
    const qsizetype reservedAtStart = m_client->reservedImageIDs.size();
    const std::size_t reservationsAtStart = m_client->reservations.size();
    // Cleared so that a step left by an earlier upload isn't reported as the one that failed now.
    m_client->failedStagingStep.clear();
    setStep(QStringLiteral("uploading"));
    emitEvent({ Event::Kind::uploadingImages, m_first.groupID });
    std::optional<std::map<QString, QString>> states;
    auto sending = captured([&] { return sendImages(); });
    if (const std::exception_ptr incomplete = (co_await sending).into(states)) {
        // The client may know more exactly where the transfer stopped; its step then replaces the
        // general "uploading".
        if (!m_client->failedStagingStep.isEmpty())
            setStep(m_client->failedStagingStep);
        // The group is left as it was: an unchanged screenshot whose earlier upload was taken
        // up is still held there, as a run that placed it would hold it.
        m_publisher.heldCount = publisherHeld(m_previous, m_client->reservedImageIDs.mid(reservedAtStart));
        // Runs before the throw below because it also sets the image ids of the journal that the
        // throwing function saves.
        auto discarding = discardUncommitted(reservedAtStart, reservationsAtStart);
        co_await discarding;
        throwIncompleteTransfer(incomplete);
    }
    // States are present only when the images are to be placed during processing. In that case the
    // staged images give the sequence, since there are no finished ones yet.
    if (states) {
        for (const StagedImage &image : m_staged)
            m_placementImageIDs.append(image.id);
        m_pending = true;
        m_journal.uploadedImageIDs = m_placementImageIDs;
        m_journal.phase = QStringLiteral("images-transferred");
    } else {
        for (const UploadedImage &image : m_ready)
            m_placementImageIDs.append(image.id);
        m_journal.uploadedImageIDs = m_placementImageIDs;
        m_journal.phase = QStringLiteral("images-ready");
    }
    // Must precede the first placement: the restore after an interruption needs these ids to tell
    // this run's images from foreign ones.
    m_journal.save();
}

QCoro::Task<std::optional<std::map<QString, QString>>> LibraryPublishRun::sendImages()
{
    const std::size_t n = m_count;
    // Together with `staged` in the request this gives four paths: images staged beforehand or
    // sent now, and placed during processing or after it. Only the paths that place during
    // processing return states.
    const bool whileProcessing = m_publisher.placesWhileProcessing;
    // Binds the reuse of earlier uploads to one group of one localization.
    const QString reuseScope
        = m_request.localizationID + QLatin1Char('/') + m_first.placementType + QLatin1Char('/') + m_first.groupID;
    const ASCLibraryClient::OnStaged onStaged = [&](int completed, int total) -> QCoro::Task<> {
        if (m_request.onStaged)
            m_request.onStaged(completed, total);
        co_return;
    };
    const ASCLibraryClient::OnProcessed onProcessed = [&](int readyCount, int total) {
        emitEvent({ Event::Kind::processingImages, {}, 0, readyCount, total });
    };
    std::optional<std::map<QString, QString>> states;
    if (m_request.staged) {
        // A staged list of another length could not be matched to the targets by index.
        if (m_request.staged->size() != n)
            throw ASCAPIError::invalidResponse();
        m_staged = *m_request.staged;
        if (whileProcessing) {
            auto asking = m_client->imageStates(m_staged, m_request.libraryID, m_token);
            states = co_await asking;
        } else {
            emitEvent({ Event::Kind::processingImages, {}, 0, 0, int(n) });
            auto waiting = m_client->waitForProcessing(
                m_staged, m_request.libraryID, m_request.targets, m_request.log, onProcessed, 0, true, false, m_token);
            m_ready = co_await waiting;
        }
    } else if (whileProcessing) {
        // Checked before the first transfer, so unsuitable images fail without leaving
        // reservations behind.
        ASCLibraryClient::checkImages(m_request.images, m_request.targets);
        const double start = m_client->now();
        say(QStringLiteral("Preparing %1 image(s), up to 4 transfers at once…").arg(n));
        auto staging = m_client->stageImages(m_request.images, m_request.targets, reuseScope, m_request.libraryID,
            m_request.log, onStaged, start, m_token);
        m_staged = co_await staging;
        auto asking = m_client->imageStates(m_staged, m_request.libraryID, m_token);
        states = co_await asking;
    } else {
        auto preparing = m_client->prepareImages(m_request.images, m_request.libraryID, m_request.targets, reuseScope,
            m_request.log, onStaged, onProcessed, m_token);
        m_ready = co_await preparing;
    }
    if (states) {
        // 5. A transfer that App Store Connect already refused.
        QStringList failed;
        for (const StagedImage &image : m_staged) {
            // An image that the answer doesn't mention gets an empty state instead of failing the
            // lookup.
            const auto found = states->find(image.id);
            const QString state = found != states->end() ? found->second : QString();
            // Both values go into one arg() call, which replaces them in a single pass. Chained
            // calls would also replace a "%2" that happened to be part of the first value.
            if (ascFailedImageStates().contains(state))
                failed.append(QStringLiteral("%1 for %2").arg(state, image.fileName));
        }
        if (!failed.isEmpty())
            throw ASCLibraryFailure(QStringLiteral("Apple reported %1. No replacement was started.")
                                        .arg(failed.join(QStringLiteral("; "))));
    }
    co_return states;
}

// Reservations whose bytes were never committed can never be placed or reused: they go,
// on a token of their own so that a cancelled run cleans up too. The journal keeps the rest.
QCoro::Task<> LibraryPublishRun::discardUncommitted(qsizetype reservedAtStart, std::size_t reservationsAtStart)
{
    // The size taken at the start limits the clean-up to reservations made by this run.
    auto discarding = m_client->discardUncommitted(reservationsAtStart, CancellationToken());
    const QStringList discarded = co_await discarding;
    if (!discarded.isEmpty())
        say(QStringLiteral("Removed %1 unfinished reservation(s) from Asset Library.").arg(discarded.size()));
    // What remains is this run's uploads that can still be reused: from C, A, A, B with C
    // discarded, the journal gets A, B. The list is sorted and so says nothing of the display
    // order. It is written to disk by the save in throwIncompleteTransfer().
    QStringList reserved = m_client->reservedImageIDs.mid(reservedAtStart);
    for (const QString &id : discarded)
        reserved.removeAll(id);
    reserved.removeDuplicates();
    reserved.sort();
    m_journal.uploadedImageIDs = reserved;
}

// A transfer that stopped: the journal says the group was left alone, and the failure is
// thrown as the user reads it.
void LibraryPublishRun::throwIncompleteTransfer(const std::exception_ptr &incomplete)
{
    m_journal.phase = QStringLiteral("upload-incomplete-existing-placements-preserved");
    // A journal that can't be saved must not hide the failure of the transfer, which is what the
    // user needs to read.
    try {
        m_journal.save();
    } catch (...) {
    }
    // Cancellation keeps its own type and gets no sentence, so callers can end quietly.
    if (publisherIsCancellation(incomplete, m_token))
        throw CancellationError();
    // Some failures already say that nothing was replaced; the sentence is said once.
    const QString preserved = QStringLiteral("Existing placements were preserved.");
    // The comparison works on the end of the text, which publisherDescription() has already
    // trimmed.
    const QString description = publisherDescription(incomplete);
    throw ASCLibraryFailure(description + (description.endsWith(preserved) ? QString() : QLatin1Char(' ') + preserved)
        + ascRecoveryRecordSentence(m_journal));
}

// 7. Nobody changed the group meanwhile.
QCoro::Task<> LibraryPublishRun::checkGroupUnchanged()
{
    setStep(QStringLiteral("reading the existing screenshots"));
    // Awaited at once, so the placements it compares outlive it.
    auto comparing = captured([&]() -> QCoro::Task<> {
        // The caller's own check goes first, so that the reading after it is as close to the swap
        // as possible.
        if (m_request.beforeReplacing) {
            auto rechecking = m_request.beforeReplacing(m_token);
            co_await rechecking;
        }
        auto rereading
            = m_client->placements(m_request.localizationID, m_first.placementType, m_first.groupID, m_token);
        const std::vector<Placement> current = co_await rereading;
        // Compares with the group as read at the start and not with the set to restore, which may
        // come from an older run. The comparison of the lists also notices a changed order.
        if (current != m_previous)
            throw ASCLibraryFailure(QStringLiteral("Placements changed in App Store Connect during upload. Uploaded "
                                                   "images are in Asset Library; no existing placement was replaced."));
        // The last point at which cancelling leaves the group alone; after this a cancelled run
        // goes through the restore.
        m_token.throwIfCancelled();
    });
    const std::exception_ptr unchecked = (co_await comparing).failure;
    if (unchecked) {
        // A cancelled run closes its journal: nothing was touched, and nothing is to be recovered.
        if (publisherIsCancellation(unchecked, m_token)) {
            m_journal.phase = QStringLiteral("upload-incomplete-existing-placements-preserved");
            try {
                m_journal.save();
            } catch (...) {
            }
        }
        // Rethrown as it came, so cancellation can still be recognised by its type.
        std::rethrow_exception(unchecked);
    }
}

// 8. The replacement; from here a failure restores.
QCoro::Task<> LibraryPublishRun::replacePlacements()
{
    // Starts from the full earlier set and follows each answer, so it shows what the group holds
    // if the swap breaks off at any point.
    m_trace->known = m_previous;
    setStep(QStringLiteral("placing"));
    m_journal.phase = QStringLiteral("replacing-placements");
    // On disk before the first removal. A process that ends between two requests then leaves a
    // journal that says the swap had begun.
    m_journal.save();
    emitEvent({ Event::Kind::deletingExisting, m_first.groupID, int(m_previous.size()) });
    say(m_pending ? QStringLiteral("All %1 images are transferred. Replacing their App Store placements while Apple "
                                   "processes them…")
                        .arg(m_placementImageIDs.size())
                  : QStringLiteral("All %1 images are ready. Replacing their App Store placements…")
                        .arg(m_placementImageIDs.size()));
    // The old placements go first because the group has a limit: with a maximum of 10, eight old
    // and five new ones could not stand side by side.
    for (const Placement &placement : m_previous) {
        auto removing = m_client->removePlacement(
            placement.id, m_request.localizationID, m_first.placementType, m_first.groupID, m_token);
        co_await removing;
        std::erase(m_trace->known, placement);
    }
    for (const QString &imageID : m_placementImageIDs) {
        auto creating = m_client->createPlacement(
            imageID, m_request.localizationID, m_first.placementType, m_first.groupID, m_token);
        Placement placement = co_await creating;
        // Noted before the state is examined, since a failed placement is in the group all the
        // same and counts as held.
        m_trace->known.push_back(placement);
        if (placement.state == QLatin1String("FAILED"))
            throw ASCLibraryFailure(QStringLiteral("The new image placement failed."));
        // Skipped for a failed placement, so the count of created ones stays short of the images
        // and the set isn't taken for complete.
        m_created.push_back(std::move(placement));
    }
    auto finishing = finishPlacements();
    co_await finishing;
}

// The finishing steps: processing, ordering, confirmation.
QCoro::Task<> LibraryPublishRun::finishPlacements()
{
    // Stays without a value for other placement types, for which no order request is made. The ids
    // follow the order of creation, which is the intended one.
    std::optional<QStringList> ordered;
    if (m_first.placementType == QLatin1String("APP_SCREENSHOT")) {
        ordered = QStringList();
        for (const Placement &placement : m_created)
            ordered->append(placement.id);
    }
    if (m_pending) {
        if (ordered) {
            auto ordering = captured([&] {
                return m_client->orderPlacements(*ordered, m_request.localizationID, m_first.groupID, m_token);
            });
            // A refusal here is only logged: the same request is sent again after processing, and
            // that second result counts.
            std::exception_ptr early = (co_await ordering).failure;
            if (early)
                say(QStringLiteral("Order request deferred until Apple finishes processing: ")
                    + publisherDescription(early));
        }
        setStep(QStringLiteral("waiting for processing"));
        emitEvent({ Event::Kind::processingImages, {}, 0, 0, int(m_staged.size()) });
        say(QStringLiteral("Placements created. Waiting for Apple to process %1 image(s)…").arg(m_staged.size()));
        const ASCLibraryClient::OnProcessed onProcessed = [&](int readyCount, int total) {
            emitEvent({ Event::Kind::processingImages, {}, 0, readyCount, total });
        };
        // With `rollBackStalls` the wait gets the client's stall grace. A stall it then reports
        // goes through restoreAfter(), which may turn it into a RolledBackStall.
        auto waiting = m_client->waitForProcessing(m_staged, m_request.libraryID, m_request.targets, m_request.log,
            onProcessed, m_request.rollBackStalls ? m_client->stallGrace : 0, !m_request.rollBackStalls, true, m_token);
        m_ready = co_await waiting;
    }
    emitEvent({ Event::Kind::verifyingPlacements });
    std::exception_ptr orderError;
    setStep(QStringLiteral("ordering"));
    if (ordered && !ordered->isEmpty()) {
        auto ordering = captured(
            [&] { return m_client->orderPlacements(*ordered, m_request.localizationID, m_first.groupID, m_token); });
        // Kept and not thrown yet, because the reading below may show that the order is right
        // anyway.
        orderError = (co_await ordering).failure;
    }
    std::exception_ptr confirmError;
    // After a failed order request the step stays at "ordering", so a failure thrown below is
    // shown under the step that caused it.
    if (!orderError)
        setStep(QStringLiteral("confirming"));
    auto confirming = captured([&] {
        return m_client->confirmPlacements(
            m_request.localizationID, m_first.placementType, m_first.groupID, m_placementImageIDs, m_token);
    });
    confirmError = (co_await confirming).into(m_confirmed);
    // The confirmation decides. If it fails, the order error is thrown when there is one, since it
    // came first and is the likelier cause; if it succeeds, an order error is merely logged.
    if (confirmError)
        std::rethrow_exception(orderError ? orderError : confirmError);
    if (orderError)
        say(QStringLiteral("Apple declined the order request, but the screenshots are already in the intended "
                           "order. ")
            + publisherDescription(orderError));
}

QCoro::Task<> LibraryPublishRun::restoreAfter(std::exception_ptr failure)
{
    // The restore runs on a token of its own: cancelling the run does not stop it.
    QStringList removable = m_earlierImageIDs + m_placementImageIDs;
    // An image can be in both lists when an earlier run's upload was reused.
    removable.removeDuplicates();
    auto restoring = publisherRestore(
        m_client, m_restoreTo, removable, m_request.localizationID, m_first, m_trace, CancellationToken());
    const bool restored = co_await restoring;
    // Taken from the trace, so it also holds when the restore failed partway: it counts this run's
    // images that are still placed as far as the answers tell.
    m_publisher.heldCount = publisherHeld(m_trace->known, m_placementImageIDs);
    if (restored) {
        // The set now back is the one from before the oldest interrupted run, which settles the
        // earlier journals together with this one.
        ASCLibraryRecovery::close(m_journal, QStringLiteral("previous-placements-restored"));
        for (const ASCLibraryRecoveryJournal &earlier : m_interrupted)
            ASCLibraryRecovery::close(earlier, QStringLiteral("previous-placements-restored"));
    } else {
        m_journal.phase = QStringLiteral("restoration-needs-attention");
        // A failed save is swallowed so that the user still gets the failure and the outcome put
        // together below.
        try {
            m_journal.save();
        } catch (...) {
        }
    }
    if (m_request.rollBackStalls && restored) {
        try {
            // Rethrown only to learn its type; any other failure is dropped by the last handler
            // and reported below.
            std::rethrow_exception(failure);
        } catch (const ASCLibraryProcessingStall &stall) {
            // Needs at least one image that finished; with none, the ordinary message follows. The
            // exception thrown here does leave the function: a handler beside this one on the same
            // try block doesn't catch it.
            if (stall.readyCount > 0)
                throw ASCLibraryPublisher::RolledBackStall(stall.pendingCount, stall.elapsed);
        } catch (...) {
        }
    }
    // Every new placement was made and the restore changed nothing: an outage from
    // here may have left the new set live.
    const bool allPlaced = m_created.size() == std::size_t(m_placementImageIDs.size());
    const QString offered = QStringLiteral(
        " Glimmet offers to restore the earlier screenshots at the next start and before the next publish to "
        "this group.");
    // Example with five images: if all five were created, the confirmation failed and no restore
    // request was answered with a change, the new set may be live. With four created, or after one
    // answered removal, the set is called incomplete.
    QString outcome;
    if (restored)
        outcome = QStringLiteral("The previous placements were restored and verified.");
    else if (allPlaced && !m_trace->changed)
        outcome = QStringLiteral("The new screenshots may already be live. In App Store Connect, check that this "
                                 "display type of this localization shows all %1 new screenshots in order; if "
                                 "not, publish again.")
                      .arg(m_placementImageIDs.size())
            + offered;
    else
        outcome = QStringLiteral("The screenshots of this display type are incomplete: the earlier ones could not be "
                                 "put back.")
            + offered;
    // Reached whether or not the restore worked, so the publish ends with an exception in both
    // cases.
    throw ASCLibraryFailure(publisherDescription(failure) + QLatin1Char(' ') + outcome
        + QStringLiteral(" Uploaded images remain in Asset Library for recovery."));
}

ASCLibraryPublisher::Result LibraryPublishRun::finish()
{
    // From the confirmed reading, so it is the number App Store Connect showed and not the number
    // requested.
    m_publisher.heldCount = int(m_confirmed.size());
    ASCLibraryRecovery::close(m_journal, QStringLiteral("verified"));
    // The interrupted swaps are completed by this one, so their records are settled too, though
    // only after this run's own was closed as verified.
    for (const ASCLibraryRecoveryJournal &earlier : m_interrupted)
        ASCLibraryRecovery::finished(earlier);
    say(QStringLiteral("Uploaded and assigned %1 image(s). Review and publication remain in App Store Connect.")
            .arg(m_confirmed.size()));
    return Result { m_ready, m_confirmed };
}

} // namespace

QCoro::Task<ASCLibraryPublisher::Result> ASCLibraryPublisher::publish(Request request, CancellationToken token)
{
    // The run lives in this coroutine's frame until the result is there, and its destructor then
    // releases the lock file on success and failure alike.
    LibraryPublishRun run(*this, std::move(request), std::move(token));
    auto running = run.run();
    co_return co_await running;
}

QCoro::Task<bool> ASCLibraryPublisher::restore(std::vector<Placement> previous, QStringList uploadedImageIDs,
    QString localizationID, ASCLibraryCatalog::Target target, CancellationToken token)
{
    // The uploaded ids are the images whose placements may be removed. The trace is thrown away,
    // as the caller learns only whether the restore was verified.
    auto restoring = publisherRestore(client, std::move(previous), std::move(uploadedImageIDs),
        std::move(localizationID), std::move(target), std::make_shared<RestoreTrace>(), token);
    co_return co_await restoring;
}

QCoro::Task<bool> restoreEarlierPlacements(int count, std::vector<ASCLibraryCatalog::Target> targets,
    std::shared_ptr<ASCLibraryClient> client, QString localizationID, QString imageID,
    std::shared_ptr<std::vector<std::vector<Placement>>> previous, CancellationToken token)
{
    bool restoredAll = true;
    // Handles the first `count` targets, the ones already published, and stays within the list if
    // the count is larger.
    for (int i = 0; i < count && i < int(targets.size()); ++i) {
        // A target without a recorded reading is treated as a group that was empty, so the restore
        // takes the new image out and puts nothing back.
        const std::vector<Placement> before
            = std::size_t(i) < previous->size() ? (*previous)[std::size_t(i)] : std::vector<Placement>();
        // A placement without an image cannot be made again.
        if (std::any_of(before.begin(), before.end(), [](const Placement &p) { return !p.imageID; }))
            restoredAll = false;
        // Only the one uploaded image may be removed; a placement of any other image outside the
        // earlier set ends this group's restore.
        auto restoring = publisherRestore(client, before, { imageID }, localizationID, targets[std::size_t(i)],
            std::make_shared<RestoreTrace>(), token);
        // A failure doesn't end the loop, so the remaining groups still get their earlier
        // placements back.
        if (!co_await restoring)
            restoredAll = false;
    }
    co_return restoredAll;
}

namespace {

struct CoordinatorPurpose {
    QStringList placementTypes;
    QString label;
};

// Purposes outside these three give no value, and the upload then refuses the image.
std::optional<CoordinatorPurpose> coordinatorPurpose(AssetPurpose purpose)
{
    const QString header = QStringLiteral("PRODUCT_PAGE_HEADER_ASSET");
    const QString search = QStringLiteral("APP_STORE_SEARCH_RESULTS_ASSET");
    if (purpose == AssetPurpose::header)
        return CoordinatorPurpose { { header }, QStringLiteral("Header") };
    if (purpose == AssetPurpose::searchResults)
        return CoordinatorPurpose { { search }, QStringLiteral("Search Results") };
    // One image for two placement types, hence two targets and two publishes later on.
    if (purpose == AssetPurpose::universal)
        return CoordinatorPurpose { { header, search }, QStringLiteral("Shared Header & Search Results") };
    return std::nullopt;
}

} // namespace

QCoro::Task<> uploadImagesToAssetLibrary(ASCAPIClient::ASCImage image, AssetPurpose purpose, QString versionID,
    QString language, ASCAPIClient apiClient, std::shared_ptr<ASCLibraryClient> libraryClient,
    ASCLibraryClient::Log log, CancellationToken token)
{
    const auto say = [&](const QString &line) {
        if (log)
            log(line);
    };
    const auto table = coordinatorPurpose(purpose);
    // The image's own purpose has to match the requested one. Both dimensions must be present
    // because they are dereferenced from here on.
    if (!table || image.assetPurpose != purpose.rawValue() || !image.width || !image.height)
        throw ASCLibraryFailure(QStringLiteral("Choose a Header, Search Results, or shared artboard to upload."));
    // Comes before the first request, so an unsuitable PNG costs no upload.
    ASCOpaquePNG::validate(image.data, *image.width, *image.height);
    const QString platform = QStringLiteral("IOS");
    auto checking = libraryClient->fetchVersion(versionID, platform, token);
    const auto version = co_await checking;
    auto loading = libraryClient->loadCatalog(token);
    const ASCLibraryCatalog catalog = co_await loading;
    std::vector<ASCLibraryCatalog::Target> targets;
    QSet<QString> specs;
    for (const QString &type : table->placementTypes) {
        targets.push_back(catalog.resolveTarget(
            type, std::nullopt, QStringLiteral("IPHONE_APP_STORE"), *image.width, *image.height, image.data.size()));
        specs.insert(targets.back().assetSpec.specId);
    }
    // The image is uploaded once, so its targets must share one asset spec. Two types with the
    // same spec leave one entry in the set and pass; two different specs leave two and are
    // refused.
    if (specs.size() != 1)
        throw ASCLibraryFailure(
            QStringLiteral("The current catalog does not support this image in both selected placements."));
    const auto locale = ascLocaleMapping(language).locale;
    if (!locale)
        throw ASCLibraryFailure(QStringLiteral("This language is not supported by App Store Connect."));
    auto finding = libraryClient->assetLibraryID(version.appID, token);
    const QString libraryID = co_await finding;
    const QString bearer = libraryClient->jwt();
    auto ensuring = apiClient.ensureVersionLocalization(versionID, *locale, bearer, token);
    const QString localizationID = co_await ensuring;
    // Holds one reading per target at the same index, taken before the upload. It serves both the
    // check for changes and the restore of groups already published.
    const auto previous = std::make_shared<std::vector<std::vector<Placement>>>();
    for (const auto &target : targets) {
        auto reading = libraryClient->placements(localizationID, target.placementType, target.groupID, token);
        previous->push_back(co_await reading);
    }
    say(QStringLiteral("Uploading %1 to Asset Library…").arg(table->label));
    ASCLibraryPublisher publisher(libraryClient);
    // Bound to the purpose and not to one group, because the same upload serves each group of that
    // purpose.
    const QString reuseScope = localizationID + QLatin1Char('/') + purpose.rawValue();
    // One of the two is set by the upload, depending on whether images are placed during
    // processing; the first publish gets that one.
    std::optional<std::vector<ASCLibraryClient::UploadedImage>> uploaded;
    std::optional<std::vector<ASCLibraryClient::StagedImage>> staged;
    QString imageID;
    const std::size_t reservationsAtStart = libraryClient->reservations.size();
    // Awaited at once, so the image and the ones it stages outlive it.
    auto uploading = captured([&]() -> QCoro::Task<> {
        if (publisher.placesWhileProcessing) {
            ASCLibraryClient::checkImages({ image }, { targets.front() });
            const double start = libraryClient->now();
            say(QStringLiteral("Preparing 1 image(s), up to 4 transfers at once…"));
            auto staging = libraryClient->stageImages(
                { image }, { targets.front() }, reuseScope, libraryID, log, {}, start, token);
            staged = co_await staging;
            // Tested before front() is called, which is undefined on an empty list.
            if (staged->empty())
                throw ASCAPIError::invalidResponse();
            imageID = staged->front().id;
        } else {
            auto preparing = libraryClient->prepareImage(image, libraryID, targets.front(), reuseScope, log, token);
            const ASCLibraryClient::UploadedImage one = co_await preparing;
            uploaded = std::vector<ASCLibraryClient::UploadedImage> { one };
            imageID = uploaded->front().id;
        }
    });
    const std::exception_ptr unstaged = (co_await uploading).failure;
    // Nothing has been published at this point, so cleaning up the reservation is enough. A fresh
    // token lets that happen after a cancellation too, and the first failure is then rethrown
    // unchanged.
    if (unstaged) {
        // A reservation whose bytes were never committed can never be placed.
        auto discarding = libraryClient->discardUncommitted(reservationsAtStart, CancellationToken());
        (void)co_await discarding;
        std::rethrow_exception(unstaged);
    }
    // Counts the targets whose publish returned. The one that fails is restored by its own run, so
    // only those before it are left to undo.
    int publishedCount = 0;
    // Awaited at once, so the targets and the image it names outlive it.
    auto publishingEach = captured([&]() -> QCoro::Task<> {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            auto rereading
                = libraryClient->placements(localizationID, targets[i].placementType, targets[i].groupID, token);
            const std::vector<Placement> current = co_await rereading;
            // publish() takes its own first reading only when it starts, so a change made during
            // the upload would go unnoticed there. Comparing with the reading from before the
            // upload closes that gap.
            if (current != (*previous)[i])
                throw ASCLibraryFailure(QStringLiteral(
                    "The placement changed in App Store Connect while uploading. It was not overwritten."));
            // The fields are set by position, so this list depends on the order in which Request
            // declares them. The staged image is passed only while no finished one exists.
            ASCLibraryPublisher::Request request { { image }, { targets[i] }, libraryID, localizationID, uploaded,
                uploaded ? std::nullopt : staged,
                [libraryClient, versionID](CancellationToken t) -> QCoro::Task<> {
                    auto again = libraryClient->fetchVersion(versionID, QStringLiteral("IOS"), t);
                    (void)co_await again;
                },
                log };
            auto publishing = publisher.publish(std::move(request), token);
            const auto result = co_await publishing;
            // The first publish hands back the finished image. For a shared artboard, the second
            // target then takes the path for uploaded images and neither sends nor waits again.
            uploaded = result.ready;
            ++publishedCount;
        }
    });
    const std::exception_ptr failure = (co_await publishingEach).failure;
    if (failure) {
        // Runs on a fresh token, so a cancelled operation still puts the groups it had already
        // changed back.
        auto restoring = restoreEarlierPlacements(
            publishedCount, targets, libraryClient, localizationID, imageID, previous, CancellationToken());
        const bool restored = co_await restoring;
        // The failing run's own text comes first and already tells what happened to its group; the
        // sentence added here is about the groups published before it.
        throw ASCLibraryFailure(publisherDescription(failure) + QLatin1Char(' ')
            + (restored ? QStringLiteral("Earlier placements in this operation were restored.")
                        : QStringLiteral(
                            "An earlier placement could not be restored; check App Store Connect before retrying."))
            + QStringLiteral(" Image %1 remains in Asset Library.").arg(imageID));
    }
    say(QStringLiteral("Verified %1 for %2. Review and publication remain in App Store Connect.")
            .arg(table->label, *locale));
}
