/*
 * Replaces the Apple Watch screenshots of one app version and tries to put the earlier ones back
 * when that fails midway. replace() builds a WatchReplacementRun, whose replaceAll() goes through
 * the checks, the upload, the journals and then the swap, each phase leaving its findings in
 * members that later ones read. No placement is deleted or created before the journals are saved;
 * m_restoring marks that border and picks the ending. inventory() is the common measure: it is
 * read before and after the upload, after the swap and after a restore, and the lists are
 * compared.
 */
#include "appstore/ASCWatchLibraryReplacement.h"

#include "appstore/ASCAPIError.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "appstore/ASCPublishVocabulary.h"
#include "canvas/export/LanguageDisplayName.h"
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "platform/TaskOutcome.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <tuple>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Replacement = ASCWatchLibraryReplacement;
using Placement = ASCLibraryClient::Placement;
using Json = nlohmann::json;

const QString watchScreenshotType = QStringLiteral("APP_SCREENSHOT");
// The step names double as state: takeFailure() compares m_step with uploadingStep. They also
// follow "stopped while" in the text of ascGroupStoppedText(), so each must read on from there.
const QString readingStep = QStringLiteral("reading the existing screenshots");
const QString uploadingStep = QStringLiteral("uploading");
const QString placingStep = QStringLiteral("placing");
const QString orderingStep = QStringLiteral("ordering");
const QString confirmingStep = QStringLiteral("confirming");

// Failure types that carry their own words are asked for them; any other exception drops out of
// the empty handler to the general text at the end.
QString watchDescription(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCLibraryFailure &e) {
        return e.errorDescription().value_or(QString());
    } catch (const ASCOpaquePNG::Failure &e) {
        return e.errorDescription();
    } catch (const Watch::Failure &e) {
        return e.message;
    } catch (...) {
    }
    return ascLibraryFailureText(error);
}

// The Watch display type of that size by the name App Store Connect shows: its size preset's.
std::optional<ArtboardSizePreset> watchPreset(Watch::Size size)
{
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        // Both the ID prefix and the pixel size must match, as a preset for another device could
        // have the same size.
        if (preset.id.startsWith(QLatin1String("app_store_apple_watch")) && preset.width == Watch::pixelWidth(size)
            && preset.height == Watch::pixelHeight(size))
            return preset;
    }
    return std::nullopt;
}

// Without a preset the size's raw value takes its place, so a stopped run still names a display
// type.
QString watchDisplayTypeName(Watch::Size size)
{
    const auto preset = watchPreset(size);
    return preset ? ascScreenshotDisplayTypeName(*preset) : Watch::rawValue(size);
}

// Stopped before the swap, the earlier placements are as they were; said once.
QString keepingPlacements(const QString &text)
{
    // The text of readEarlierPlacements() that ends in "Nothing was replaced." stays as it is,
    // while a failure that says nothing about the placements gets the sentence added.
    if (text.contains(QLatin1String("Nothing was replaced.")) || text.contains(QLatin1String("was preserved")))
        return text;
    return text + QStringLiteral(" Existing Watch placements were preserved.");
}

// Opaque RGB PNG of exactly that size, from the bytes of a validated file.
QByteArray watchEncode(const QByteArray &bytes, int width, int height)
{
    // The size is checked on the decoded image and again on the finished PNG. Bytes that do not
    // decode, or an image one pixel off, throw here, which in checkSelection() is before any
    // upload begins.
    QImage image;
    if (!image.loadFromData(bytes, "PNG") || image.width() != width || image.height() != height)
        throw ASCOpaquePNG::Failure(
            QStringLiteral("The encoded App Store image must have the expected dimensions and no alpha channel."));
    QByteArray png = ASCOpaquePNG::prepare(image);
    ASCOpaquePNG::validate(png, width, height);
    return png;
}

} // namespace

// The prefix keeps the groups of other devices out of each inventory, and so out of reach of the
// clearing and the restore.
bool ASCWatchLibraryReplacement::isWatchGroup(const QString &group)
{
    return group.startsWith(QLatin1String("WATCH_"));
}

// Gives one record per localization of the version, those without Watch placements included, with
// the placements in the order the client returns them. That order counts, as callers compare whole
// lists.
QCoro::Task<std::vector<Replacement::Inventory>> ASCWatchLibraryReplacement::inventory(
    QString versionID, std::shared_ptr<ASCLibraryClient> client, CancellationToken token)
{
    auto listing = client->get(
        QStringLiteral("/v1/appStoreVersions/%1/appStoreVersionLocalizations").arg(versionID), {}, std::nullopt, token);
    const std::vector<Json> items = co_await listing;
    std::vector<Inventory> records;
    for (const Json &item : items) {
        const auto id = item.find("id");
        const auto attributes = item.find("attributes");
        // A malformed item fails the whole reading. Skipping it would let the run go on without
        // knowing what that localization shows.
        if (id == item.end() || !id->is_string() || attributes == item.end() || !attributes->is_object())
            throw ASCAPIError::invalidResponse();
        const auto locale = attributes->find("locale");
        if (locale == attributes->end() || !locale->is_string())
            throw ASCAPIError::invalidResponse();
        const QString localizationID = QString::fromStdString(id->get<std::string>());
        auto reading = client->placements(localizationID, watchScreenshotType, std::nullopt, token);
        const std::vector<Placement> all = co_await reading;
        Inventory record { localizationID, QString::fromStdString(locale->get<std::string>()), {} };
        for (const Placement &placement : all) {
            if (isWatchGroup(placement.group))
                record.placements.push_back(placement);
        }
        records.push_back(std::move(record));
    }
    // findAffected() compares two readings element by element, so the order in which the store
    // lists the localizations must not matter; sorting by ID removes it.
    std::stable_sort(
        records.begin(), records.end(), [](const Inventory &a, const Inventory &b) { return a.id < b.id; });
    co_return records;
}

// For an order request that failed while the confirmation after it passed: worth a line in the
// log, but no failure.
void ASCWatchLibraryReplacement::logOrderDecline(const std::exception_ptr &error, const Log &log, const QString &locale)
{
    if (log)
        log(locale
            + QStringLiteral(": Apple declined the order request, but the screenshots are already in the intended "
                             "order. ")
            + watchDescription(error));
}

// Orders the placements, then confirms them whatever the order request answered, and the
// confirmation decides. Refused but confirmed gives a log line; refused and not confirmed throws
// the order's error; accepted and not confirmed throws the confirmation's. `step`, when given, is
// written while the coroutine runs, so its target must outlive it.
QCoro::Task<> ASCWatchLibraryReplacement::orderAndConfirm(std::shared_ptr<ASCLibraryClient> client,
    QString localizationID, QString locale, QString group, QStringList orderedIDs, QStringList expectedImageIDs,
    Log log, CancellationToken token, QString *step)
{
    std::exception_ptr orderError;
    if (step)
        *step = orderingStep;
    if (!orderedIDs.isEmpty()) {
        // captured() holds the exception back as a value, so a refused order still reaches the
        // confirmation below.
        auto ordering = captured([&] { return client->orderPlacements(orderedIDs, localizationID, group, token); });
        orderError = (co_await ordering).failure;
    }
    std::exception_ptr confirmError;
    // A failed confirmation after a refused order reports the order, and stopped there.
    if (step && !orderError)
        *step = confirmingStep;
    auto confirming = captured(
        [&] { return client->confirmPlacements(localizationID, watchScreenshotType, group, expectedImageIDs, token); });
    confirmError = (co_await confirming).failure;
    if (confirmError)
        std::rethrow_exception(orderError ? orderError : confirmError);
    if (orderError)
        logOrderDecline(orderError, log, locale);
}

// Brings each localization back group by group, then reads the version again and answers true only
// when that reading shows the wanted images. An exception on the way counts as false, so the
// caller has one answer to act on. `uploadedImages` must not be null.
QCoro::Task<bool> ASCWatchLibraryReplacement::restorePlacements(UploadedStore uploadedImages,
    std::vector<Inventory> original, std::shared_ptr<ASCLibraryClient> client, QString versionID,
    QStringList earlierImageIDs, CancellationToken token)
{
    // The images a restore may take away: those of earlier interrupted runs and those of this one.
    // An image can be in both lists, hence the removal of duplicates.
    QStringList removable = earlierImageIDs;
    for (const auto &[locale, images] : *uploadedImages) {
        for (const auto &image : images)
            removable.append(image.id);
    }
    removable.removeDuplicates();
    try {
        for (const Inventory &record : original) {
            auto reading = client->placements(record.id, watchScreenshotType, std::nullopt, token);
            const std::vector<Placement> all = co_await reading;
            // The groups that hold placements now first, so that the run's images leave
            // before the earlier ones come back.
            QStringList groups;
            for (const Placement &placement : all) {
                if (isWatchGroup(placement.group) && !groups.contains(placement.group))
                    groups.append(placement.group);
            }
            for (const Placement &placement : record.placements) {
                if (!groups.contains(placement.group))
                    groups.append(placement.group);
            }
            // Say the original set was in group A and the run placed its images in B: `groups` is
            // then B, A. For B `before` stays empty, so there is nothing to put back there; A gets
            // its set afterwards.
            for (const QString &group : groups) {
                std::vector<Placement> before;
                for (const Placement &placement : record.placements) {
                    if (placement.group == group)
                        before.push_back(placement);
                }
                ASCLibraryCatalog::Target target;
                target.placementType = watchScreenshotType;
                target.groupID = group;
                ASCLibraryPublisher publisher(client);
                auto restoring = publisher.restore(before, removable, record.id, target, token);
                if (!co_await restoring)
                    co_return false;
            }
        }
        auto rereading = inventory(versionID, client, token);
        const std::vector<Inventory> now = co_await rereading;
        // The publisher's answers are not the last word: each original localization must be found
        // again in a new reading, with its placements all in an assigned state.
        for (const Inventory &record : original) {
            const auto found
                = std::find_if(now.begin(), now.end(), [&](const Inventory &r) { return r.id == record.id; });
            if (found == now.end())
                co_return false;
            for (const Placement &placement : found->placements) {
                if (!ascAssignedPlacementStates().contains(placement.state))
                    co_return false;
            }
            // Compared by image and order, not by placement ID: clearPlacements() deletes the old
            // placements, so a screenshot put back has a new one. Images 1, 2, 3 that return as 1,
            // 3, 2 count as not restored.
            std::vector<std::optional<QString>> before;
            std::vector<std::optional<QString>> after;
            for (const Placement &placement : record.placements)
                before.push_back(placement.imageID);
            for (const Placement &placement : found->placements)
                after.push_back(placement.imageID);
            if (before != after)
                co_return false;
        }
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Hands everything on to the client's prepareImages(), which takes its arguments in another order.
// An image and its target belong together by position, so both lists must keep the order
// checkSelection() gave them.
QCoro::Task<std::vector<ASCLibraryClient::UploadedImage>> ascUploadImages(std::vector<ASCAPIClient::ASCImage> images,
    std::vector<ASCLibraryCatalog::Target> targets, QString libraryID, QString scope, ASCLibraryClient::Log log,
    std::function<QCoro::Task<>(int completed, int total)> progress, std::shared_ptr<ASCLibraryClient> client,
    CancellationToken token)
{
    auto preparing = client->prepareImages(std::move(images), std::move(libraryID), std::move(targets),
        std::move(scope), std::move(log), std::move(progress), {}, token);
    co_return co_await preparing;
}

namespace {

// One Watch replacement, phase by phase, each phase named for what it does: the checks,
// the upload, the journals, the swap and its verification, and the ending of a run that
// stopped. Lives while replace() runs.
class WatchReplacementRun
{
public:
    using Inventory = Replacement::Inventory;
    using Selection = std::vector<std::pair<QString, std::vector<Watch::File>>>;

    // The client must not be null: its reservation count is read here, through the member, as the
    // parameter has been moved from by then. endStoppedBeforeSwap() passes the count on to tell
    // this run's reservations from older ones.
    WatchReplacementRun(QString versionID, std::optional<QString> appID, Selection selection,
        std::shared_ptr<ASCLibraryClient> client, ASCAPIClient apiClient, Replacement::EventHandler onEvent,
        Replacement::Log log, CancellationToken token)
        : m_versionID(std::move(versionID))
        , m_appID(std::move(appID))
        , m_selection(std::move(selection))
        , m_client(std::move(client))
        , m_apiClient(std::move(apiClient))
        , m_onEvent(std::move(onEvent))
        , m_log(std::move(log))
        , m_token(std::move(token))
        , m_reservationsAtStart(m_client->reservations.size())
    {
    }
    // Suspended coroutines and the progress callback hold `this`, so a run must stay where it was
    // built. Deleting the copies also leaves it without an implicit move.
    WatchReplacementRun(const WatchReplacementRun &) = delete;
    WatchReplacementRun &operator=(const WatchReplacementRun &) = delete;

    QCoro::Task<Watch::Result> run();

private:
    QCoro::Task<> replaceAll();
    QCoro::Task<> checkSelection();
    QCoro::Task<> readEarlierPlacements();
    QCoro::Task<> uploadBatches();
    QCoro::Task<> findAffected();
    void openJournals();
    QCoro::Task<> clearPlacements();
    QCoro::Task<> placeAndConfirm();
    QCoro::Task<> verifyFinalPlacements();
    QCoro::Task<> endStoppedBeforeSwap(const std::exception_ptr &failure);
    QCoro::Task<> endRestoringSwap(const std::exception_ptr &failure);
    void endVerified();

    // Waits for the handler, so a slow one holds up the run, and an exception from it counts as a
    // failure of the phase. The handler must be set, as it is called without a test.
    QCoro::Task<> deliver(Watch::Event event)
    {
        auto delivering = m_onEvent(event);
        co_await delivering;
    }
    // Call it before namesStep() and stoppedText(): they read the cancellation flag and the step
    // that it settles.
    QString takeFailure(const std::exception_ptr &failure);
    // Whether the failure's line names where the run stopped: not for a cancellation, nor
    // in the checks of the selection, which name what to change themselves.
    bool namesStep() const;
    QString stoppedText(const QString &what) const;

    const QString m_versionID;
    const std::optional<QString> m_appID;
    const Selection m_selection;
    const std::shared_ptr<ASCLibraryClient> m_client;
    const ASCAPIClient m_apiClient;
    const Replacement::EventHandler m_onEvent;
    const Replacement::Log m_log;
    const CancellationToken m_token;

    Watch::Result m_result;
    // Gets a language's images once its upload is complete. The journals, the placing, the final
    // check and the restore all read from it.
    const Replacement::UploadedStore m_uploadedStore
        = std::make_shared<std::map<QString, std::vector<ASCLibraryClient::UploadedImage>>>();
    // The journals of this run, each saved and locked before it enters the list. m_interrupted
    // holds those of earlier runs that this one takes over.
    std::vector<ASCLibraryRecoveryJournal> m_journals;
    std::vector<ASCLibraryRecoveryJournal> m_interrupted;
    // Kept as long as the run object, so the locks span its ending too.
    std::vector<ASCLibraryRecoveryJournal::Lock> m_held;
    // The selected localizations as they stood right before the swap. m_restoreTo runs parallel to
    // it, but may hold an older set of placements.
    std::vector<Inventory> m_affected;
    // What a restore puts back for each affected localization, and the images it removes
    // besides this run's.
    std::vector<Inventory> m_restoreTo;
    QStringList m_earlierImageIDs;
    // False while the placements are untouched, true from just before the first deletion; run()
    // picks the ending by it.
    bool m_restoring = false;
    const std::size_t m_reservationsAtStart;
    // Where the run is, for which languages and display type, as a failure names it; no
    // step during the checks of the selection, which name what to change themselves.
    QString m_step;
    QString m_stepLanguages;
    QString m_displayType;

    // What the checks found.
    Watch::Size m_size {};
    std::vector<Watch::Batch> m_batches;
    QString m_everyLanguage;
    QString m_appOfVersion;
    ASCLibraryCatalog m_catalog;
    // By locale, like m_targets; entry n of one list belongs to entry n of the other.
    std::map<QString, std::vector<ASCAPIClient::ASCImage>> m_images;
    std::map<QString, std::vector<ASCLibraryCatalog::Target>> m_targets;
    QString m_groupID;
    QSet<QString> m_selected;
    // The reading from before the upload, which findAffected() holds against a new one.
    std::vector<Inventory> m_before;
    QString m_libraryID;
};

// A failure of replaceAll() reaches the caller in m_result.error, not as an exception. One of
// three endings runs: before the swap there is nothing to put back, during it the earlier
// placements are restored, and without a failure the journals are closed.
QCoro::Task<Watch::Result> WatchReplacementRun::run()
{
    auto replacing = captured([&] { return replaceAll(); });
    const std::exception_ptr failure = (co_await replacing).failure;
    if (failure && !m_restoring) {
        auto ending = endStoppedBeforeSwap(failure);
        co_await ending;
    } else if (failure) {
        auto ending = endRestoringSwap(failure);
        co_await ending;
    } else {
        endVerified();
    }
    co_return m_result;
}

// The order carries the guarantee: the upload changes no placement, and the journals are written
// before the first deletion. A deletion moved ahead of openJournals() would leave an interrupted
// swap without a record of what to put back.
QCoro::Task<> WatchReplacementRun::replaceAll()
{
    auto checking = checkSelection();
    co_await checking;
    auto reading = readEarlierPlacements();
    co_await reading;
    auto uploading = uploadBatches();
    co_await uploading;
    auto finding = findAffected();
    co_await finding;
    openJournals();
    m_stepLanguages = m_everyLanguage;
    // The version is asked for again because time has passed since checkSelection(). The answer is
    // dropped, as only a failure matters here.
    auto rechecking = m_client->fetchVersion(m_versionID, QStringLiteral("WATCH_OS"), m_token);
    (void)co_await rechecking;
    // The last point at which a cancellation leaves the placements as they are. After it, a
    // cancelled run goes through the restore.
    m_token.throwIfCancelled();

    // The swap: from here a failure restores.
    m_restoring = true;
    auto clearing = clearPlacements();
    co_await clearing;
    auto placing = placeAndConfirm();
    co_await placing;
    auto verifying = verifyFinalPlacements();
    co_await verifying;
}

// The selection, the version and the catalog: one display group for every image, within
// each language's limit.
QCoro::Task<> WatchReplacementRun::checkSelection()
{
    auto delivering = deliver(Watch::Event { Watch::Event::Kind::checking });
    co_await delivering;
    // One size comes back for all batches, which is why a single width and height serve every
    // image below.
    std::tie(m_size, m_batches) = Watch::validateSelection(m_selection);
    m_displayType = watchDisplayTypeName(m_size);
    QStringList selectedLocales;
    for (const Watch::Batch &batch : m_batches)
        selectedLocales.append(batch.locale);
    m_everyLanguage = selectedLocales.join(QStringLiteral(", "));
    auto checking = m_client->fetchVersion(m_versionID, QStringLiteral("WATCH_OS"), m_token);
    const auto version = co_await checking;
    // A caller that names an app must mean the one the version belongs to. Without an app ID the
    // version's own is used.
    if (m_appID && *m_appID != version.appID)
        throw ASCAPIError::invalidResponse();
    m_appOfVersion = version.appID;
    auto loading = m_client->loadCatalog(m_token);
    m_catalog = co_await loading;
    const int width = Watch::pixelWidth(m_size);
    const int height = Watch::pixelHeight(m_size);
    for (const Watch::Batch &batch : m_batches) {
        auto &list = m_images[batch.locale];
        for (const Watch::File &file : batch.files) {
            const QByteArray png = watchEncode(file.readVerifiedData(), width, height);
            list.push_back(
                { QFileInfo(file.url).fileName(), png, width, height, QStringLiteral("screenshot"), std::nullopt });
        }
        // Targets come after the encoding, as resolveTarget() takes the byte count of the PNG that
        // will be uploaded, and in the order of the images.
        for (const auto &image : list)
            m_targets[batch.locale].push_back(m_catalog.resolveTarget(watchScreenshotType, std::nullopt,
                QStringLiteral("WATCH_APP_STORE"), width, height, image.data.size()));
    }
    // The first target in map order sets the group the others must share. Which language that is
    // makes no difference, since a single deviation fails the whole selection.
    std::optional<ASCLibraryCatalog::Target> firstTarget;
    if (!m_targets.empty() && !m_targets.begin()->second.empty())
        firstTarget = m_targets.begin()->second.front();
    bool fits = bool(firstTarget);
    // With a limit of 10, a language with 11 images fails, and so does one image whose target lies
    // in another group. A language enters m_targets together with its first target, so no list
    // here is empty.
    for (const auto &[locale, list] : m_targets) {
        if (!fits || list.empty())
            break;
        if (qint64(list.size()) > list.front().maxCount)
            fits = false;
        for (const auto &target : list)
            fits = fits && target.groupID == firstTarget->groupID;
    }
    if (!fits)
        throw ASCLibraryFailure(QStringLiteral(
            "Watch screenshots exceed the current placement limit or do not share a supported display group."));
    m_groupID = firstTarget->groupID;
    for (const Watch::Batch &batch : m_batches)
        m_selected.insert(batch.locale);
}

// What the version shows now: every placement readable, no other size left beside the
// selection, and the app's asset library.
QCoro::Task<> WatchReplacementRun::readEarlierPlacements()
{
    // From here on a failure is reported with its step and languages; the checks before this leave
    // m_step empty and speak for themselves.
    m_step = readingStep;
    m_stepLanguages = m_everyLanguage;
    auto reading = Replacement::inventory(m_versionID, m_client, m_token);
    m_before = co_await reading;
    // A selected language may show another size now, as its Watch placements are all replaced. One
    // outside the selection may not: with group A chosen, a language left on group B stops the
    // run, and the error lists each such language.
    QStringList otherSize;
    for (const Inventory &record : m_before) {
        if (m_selected.contains(record.locale))
            continue;
        if (std::any_of(record.placements.begin(), record.placements.end(),
                [&](const Placement &p) { return p.group != m_groupID; }))
            otherSize.append(record.locale);
    }
    if (!otherSize.isEmpty())
        throw ASCLibraryFailure(QStringLiteral("Apple Watch screenshots in %1 use another size. Include those "
                                               "languages with matching artwork, or keep their current size.")
                                    .arg(otherSize.join(QStringLiteral(", "))));
    QSet<QString> watchGroups;
    for (const auto &group : m_catalog.placementProfileGroups) {
        if (group.platform == QLatin1String("WATCH_APP_STORE"))
            watchGroups.insert(group.placementProfileGroupId);
    }
    for (const Inventory &record : m_before) {
        // A restore works with image IDs and is verified by assigned states, so a placement
        // lacking either could not be put back and confirmed. One such placement, or one in a
        // group the catalog does not list for the Watch, stops the run while nothing has changed,
        // even in a language that is not selected.
        for (const Placement &placement : record.placements) {
            if (!watchGroups.contains(placement.group) || !placement.imageID
                || !ascAssignedPlacementStates().contains(placement.state))
                throw ASCLibraryFailure(
                    QStringLiteral("Some existing Watch placements could not be confirmed. Nothing was replaced."));
        }
    }
    auto finding = m_client->assetLibraryID(m_appOfVersion, m_token);
    m_libraryID = co_await finding;
}

// Upload, language by language.
QCoro::Task<> WatchReplacementRun::uploadBatches()
{
    for (const Watch::Batch &batch : m_batches) {
        {
            // Announces 0 of the total, so the progress starts anew for each language before its
            // first image is through.
            auto delivering
                = deliver(Watch::Event { Watch::Event::Kind::uploading, batch.locale, 0, int(batch.files.size()) });
            co_await delivering;
        }
        const QString locale = batch.locale;
        m_step = uploadingStep;
        m_stepLanguages = locale;
        // A step name left from an earlier upload would otherwise replace the step of the next
        // failure in takeFailure().
        m_client->failedStagingStep.clear();
        // The scope joins version, locale and group, as in "V/de-DE/G", so the same image in two
        // languages is uploaded under two scopes.
        auto uploading = ascUploadImages(
            m_images[locale], m_targets[locale], m_libraryID,
            m_versionID + QLatin1Char('/') + locale + QLatin1Char('/') + m_groupID, m_log,
            [this, locale](int completed, int total) -> QCoro::Task<> {
                auto delivering = deliver(Watch::Event { Watch::Event::Kind::uploading, locale, completed, total });
                co_await delivering;
            },
            m_client, m_token);
        (*m_uploadedStore)[locale] = co_await uploading;
    }
}

// Nobody changed the placements meanwhile; a selected language without a localization gets one.
QCoro::Task<> WatchReplacementRun::findAffected()
{
    m_step = readingStep;
    m_stepLanguages = m_everyLanguage;
    auto again = Replacement::inventory(m_versionID, m_client, m_token);
    std::vector<Inventory> inventoryNow = co_await again;
    // Equal readings mean that the placements about to be deleted are the ones that were checked.
    // A difference in any language, selected or not, stops the run before the swap.
    if (inventoryNow != m_before)
        throw ASCLibraryFailure(QStringLiteral("Watch placements changed during upload. Existing artwork was "
                                               "preserved; retry after reviewing App Store Connect."));
    // This follows the comparison because a new localization would make the two readings differ.
    // It joins the list without placements, so the clearing has nothing to delete for it and a
    // restore takes it back to empty; the localization itself stays.
    for (const Watch::Batch &batch : m_batches) {
        if (std::any_of(
                inventoryNow.begin(), inventoryNow.end(), [&](const Inventory &r) { return r.locale == batch.locale; }))
            continue;
        m_stepLanguages = batch.locale;
        const QString bearer = m_client->jwt();
        auto ensuring = m_apiClient.ensureVersionLocalization(m_versionID, batch.locale, bearer, m_token);
        const QString localizationID = co_await ensuring;
        inventoryNow.push_back({ localizationID, batch.locale, {} });
    }
    // Languages outside the selection drop out here, and the swap works from this list alone.
    for (const Inventory &record : inventoryNow) {
        if (m_selected.contains(record.locale))
            m_affected.push_back(record);
    }
}

// Journals, one per group of each affected localization.
void WatchReplacementRun::openJournals()
{
    for (const Inventory &record : m_affected) {
        // The chosen group gets a journal even when it is empty, and so does each other group the
        // localization shows, as the swap deletes from all of them. With A chosen and the
        // placements in B there are two journals: A with an empty original and B with the set.
        QStringList groups { m_groupID };
        for (const Placement &placement : record.placements) {
            if (!groups.contains(placement.group))
                groups.append(placement.group);
        }
        Inventory before = record;
        bool unfinished = false;
        std::vector<Placement> earlierSets;
        for (const QString &group : groups) {
            // Earlier runs of this group that stopped in their swap or whose restore did
            // not end verified: this publish finishes them, and a restore puts back the
            // set from before the oldest, never the broken group.
            const std::vector<ASCLibraryRecoveryJournal> earlierRuns
                = ASCLibraryRecovery::interrupted(record.id, watchScreenshotType, group);
            for (const ASCLibraryRecoveryJournal &earlier : earlierRuns) {
                if (m_log)
                    m_log(ASCLibraryRecovery::description(earlier, record.locale)
                        + QStringLiteral(" This publish finishes it."));
                m_interrupted.push_back(earlier);
                m_held.push_back(earlier.lock());
                // Images of an interrupted run may still be placed; with their IDs on this list a
                // restore can remove them along with this run's.
                m_earlierImageIDs += earlier.uploadedImageIDs;
            }
            ASCLibraryRecoveryJournal journal;
            journal.startedAt = m_client->wallNow();
            journal.localizationID = record.id;
            journal.placementType = watchScreenshotType;
            journal.groupID = group;
            if (const auto preset = watchPreset(m_size))
                journal.displayName = ascDisplaySizeName(*preset);
            journal.locale = record.locale;
            if (!earlierRuns.empty()) {
                unfinished = true;
                journal.original = earlierRuns.front().original;
            } else {
                for (const Placement &placement : record.placements) {
                    if (placement.group == group)
                        journal.original.push_back(placement);
                }
            }
            earlierSets.insert(earlierSets.end(), journal.original.begin(), journal.original.end());
            // Each journal of a localization lists all its uploaded images, whichever group it is
            // for, so one journal by itself says what this run added.
            for (const auto &image : (*m_uploadedStore)[record.locale])
                journal.uploadedImageIDs.append(image.id);
            journal.phase = QStringLiteral("watch-images-ready");
            // Written before anything is deleted: a run that dies in the swap leaves this file
            // behind as the record of the earlier set.
            journal.save();
            m_held.push_back(journal.lock());
            m_journals.push_back(journal);
        }
        // One unfinished group is enough to rebuild the record: `earlierSets` then joins the old
        // set of that group with the present placements of the others. Otherwise the record stays
        // exactly as it was read.
        if (unfinished)
            before.placements = earlierSets;
        m_restoreTo.push_back(std::move(before));
    }
}

QCoro::Task<> WatchReplacementRun::clearPlacements()
{
    for (const Inventory &record : m_affected) {
        {
            auto delivering = deliver(Watch::Event { Watch::Event::Kind::clearing, record.locale });
            co_await delivering;
        }
        // Marked before the first deletion, so a language whose clearing fails halfway counts as
        // cleared. endRestoringSwap() takes the mark back once the restore is verified.
        m_result.cleared.insert(record.locale);
        m_step = placingStep;
        m_stepLanguages = record.locale;
        // The record covers all Watch groups of the language, so one that moves from one size to
        // another keeps nothing of the old size.
        for (const Placement &placement : record.placements) {
            auto removing = m_client->deletePlacementIfPresent(placement.id, m_token);
            co_await removing;
        }
    }
}

QCoro::Task<> WatchReplacementRun::placeAndConfirm()
{
    for (const Inventory &record : m_affected) {
        // Two lists in step: the ordering works with the new placement IDs, the confirmation with
        // the image IDs.
        QStringList created;
        QStringList expected;
        m_step = placingStep;
        m_stepLanguages = record.locale;
        for (const auto &image : (*m_uploadedStore)[record.locale]) {
            auto creating = m_client->createPlacement(image.id, record.id, watchScreenshotType, m_groupID, m_token);
            const Placement made = co_await creating;
            created.append(made.id);
            expected.append(image.id);
        }
        {
            auto delivering = deliver(Watch::Event { Watch::Event::Kind::verifying, record.locale });
            co_await delivering;
        }
        // Through `&m_step` the step moves on to ordering and confirming inside the call, so a
        // failure there names the right one.
        auto confirming = Replacement::orderAndConfirm(
            m_client, record.id, record.locale, m_groupID, created, expected, m_log, m_token, &m_step);
        co_await confirming;
        // Recorded only after the confirmation, so a language that failed has no count in
        // `verified`.
        m_result.createdIDs[record.locale] = created;
        m_result.verified[record.locale] = int(expected.size());
    }
}

// Each affected localization shows exactly this run's images, in order, in the one group.
QCoro::Task<> WatchReplacementRun::verifyFinalPlacements()
{
    m_step = confirmingStep;
    m_stepLanguages = m_everyLanguage;
    // Each language was confirmed by itself, in the chosen group, while later ones were still to
    // be placed. This one reading covers them together and also shows a leftover in another Watch
    // group.
    auto finalReading = Replacement::inventory(m_versionID, m_client, m_token);
    const std::vector<Inventory> after = co_await finalReading;
    for (const Inventory &record : m_affected) {
        m_stepLanguages = record.locale;
        const auto found
            = std::find_if(after.begin(), after.end(), [&](const Inventory &r) { return r.id == record.id; });
        if (found == after.end())
            throw ASCAPIError::invalidResponse();
        QStringList shown;
        // A single placement in another group or in an unassigned state is enough to fail, and
        // since m_restoring is set by now, the failure leads to the restore.
        for (const Placement &placement : found->placements) {
            if (placement.group != m_groupID || !ascAssignedPlacementStates().contains(placement.state))
                throw ASCAPIError::invalidResponse();
            shown.append(placement.imageID.value_or(QString()));
        }
        QStringList wanted;
        for (const auto &image : (*m_uploadedStore)[record.locale])
            wanted.append(image.id);
        // Number and order both matter: 1, 2, 3 wanted and 1, 3, 2 shown is a failure.
        if (shown != wanted)
            throw ASCAPIError::invalidResponse();
    }
}

// The failure's own words; the run's cancellation and the step it stopped at follow from it.
QString WatchReplacementRun::takeFailure(const std::exception_ptr &failure)
{
    QString text = watchDescription(failure);
    // Either sign is enough: a cancelled token may surface as some other error, and a cancellation
    // may arrive as an exception while the token itself is not cancelled.
    m_result.cancelled = m_token.isCancelled() || ascIsCancellation(failure);
    // The client can say more closely where an upload stopped; when it does, its step replaces the
    // general one.
    if (m_step == uploadingStep && !m_client->failedStagingStep.isEmpty())
        m_step = m_client->failedStagingStep;
    return text;
}

bool WatchReplacementRun::namesStep() const
{
    return !m_step.isEmpty() && !m_result.cancelled;
}

QString WatchReplacementRun::stoppedText(const QString &what) const
{
    QStringList languages;
    // m_stepLanguages holds one locale or several joined by checkSelection(), so the separator
    // must be the same in both places: "de-DE, fr-FR" is split in two, and each locale is turned
    // into its display name.
    for (const QString &locale : m_stepLanguages.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        languages.append(LanguageDisplayName::localizedName(locale));
    return ascGroupStoppedText(m_displayType, languages.join(QStringLiteral(", ")), m_step, what);
}

// The clean-up gets a new token, as the run's own may be cancelled already. m_journals is empty
// when the run stopped before openJournals(), and the loop then does nothing.
QCoro::Task<> WatchReplacementRun::endStoppedBeforeSwap(const std::exception_ptr &failure)
{
    // This goes first, since namesStep() reads what it sets. A cancellation or a failed selection
    // check keeps its plain text; other failures gain the step, the languages and the note that
    // the placements were kept.
    const QString text = takeFailure(failure);
    m_result.error = namesStep() ? stoppedText(keepingPlacements(text)) : text;
    // Reservations that never got their bytes committed can never be placed.
    auto discarding = m_client->discardUncommitted(m_reservationsAtStart, CancellationToken());
    (void)co_await discarding;
    // Stopped before the swap, a cancellation included: the journals are closed, so
    // that no start-up offers to restore placements that were never touched.
    for (auto &journal : m_journals) {
        journal.phase = QStringLiteral("upload-incomplete-existing-placements-preserved");
        // A journal that cannot be saved must neither hide the failure being reported nor keep the
        // next journals from their turn.
        try {
            journal.save();
        } catch (...) {
        }
        ASCLibraryRecovery::releaseLockFile(journal);
    }
}

QCoro::Task<> WatchReplacementRun::endRestoringSwap(const std::exception_ptr &failure)
{
    QString text = takeFailure(failure);
    // On a token of its own, so a cancelled run still restores.
    auto restoringTask = Replacement::restorePlacements(
        m_uploadedStore, m_restoreTo, m_client, m_versionID, m_earlierImageIDs, CancellationToken());
    const bool restored = co_await restoringTask;
    // Whether the old set is back or the state is mixed, this run's screenshots no longer count as
    // verified in any language.
    m_result.verified.clear();
    if (restored) {
        // Emptied only when the old placements are back. After a failed restore it goes on naming
        // the languages the clearing had reached.
        m_result.cleared.clear();
        text += QStringLiteral(" Previous Watch placements were restored and verified.");
    } else {
        text += QStringLiteral(" The Watch screenshots are incomplete: the earlier ones could not be put back. "
                               "Glimmet offers to restore the earlier screenshots at the next start and before "
                               "the next publish to this group.");
    }
    m_result.error = namesStep() ? stoppedText(text) : text;
    // A verified restore closes the journal. Otherwise it is saved under a phase of its own and
    // stays open, as the record of the earlier set that the text above offers to restore.
    for (auto &journal : m_journals) {
        if (restored) {
            ASCLibraryRecovery::close(journal, QStringLiteral("previous-placements-restored"));
            continue;
        }
        journal.phase = QStringLiteral("restoration-needs-attention");
        try {
            journal.save();
        } catch (...) {
        }
    }
    // The restore put back the set from before those runs, so their journals are settled with it.
    // After a failed restore they are left as they were.
    if (restored) {
        for (const ASCLibraryRecoveryJournal &earlier : m_interrupted)
            ASCLibraryRecovery::close(earlier, QStringLiteral("previous-placements-restored"));
    }
}

void WatchReplacementRun::endVerified()
{
    for (const auto &journal : m_journals)
        ASCLibraryRecovery::close(journal, QStringLiteral("verified"));
    // The interrupted runs are settled as well, since this one has replaced what they left
    // unfinished.
    for (const ASCLibraryRecoveryJournal &earlier : m_interrupted)
        ASCLibraryRecovery::finished(earlier);
    if (m_log) {
        QStringList locales;
        // The map is sorted by locale, so the line names the languages in that order and not in
        // the order of the selection.
        for (const auto &[locale, count] : m_result.verified)
            locales.append(locale);
        m_log(QStringLiteral("Verified Watch screenshots and order in %1.").arg(locales.join(QStringLiteral(", "))));
    }
}

} // namespace

QCoro::Task<Watch::Result> ASCWatchLibraryReplacement::replace(QString versionID, std::optional<QString> appID,
    std::vector<std::pair<QString, std::vector<Watch::File>>> selection, std::shared_ptr<ASCLibraryClient> client,
    ASCAPIClient apiClient, EventHandler onEvent, Log log, CancellationToken token)
{
    // The run object lives in this coroutine's frame, and awaiting it below keeps the frame until
    // the ending is through; the phases rely on that, as they work through `this`.
    WatchReplacementRun run(std::move(versionID), std::move(appID), std::move(selection), std::move(client),
        std::move(apiClient), std::move(onEvent), std::move(log), std::move(token));
    auto running = run.run();
    co_return co_await running;
}

QCoro::Task<Watch::Result> ASCWatchLibraryReplacement::replaceIgnoringEvents(QString versionID,
    std::optional<QString> appID, std::vector<std::pair<QString, std::vector<Watch::File>>> selection,
    std::shared_ptr<ASCLibraryClient> client, ASCAPIClient apiClient, Log log, CancellationToken token)
{
    // deliver() calls its handler without a test, so a coroutine that does nothing takes its
    // place.
    auto running = replace(
        std::move(versionID), std::move(appID), std::move(selection), std::move(client), std::move(apiClient),
        [](Watch::Event) -> QCoro::Task<> { co_return; }, std::move(log), token);
    co_return co_await running;
}

QCoro::Task<Watch::Result> ASCWatchLibraryReplacement::replaceForwardingEvents(QString versionID,
    std::optional<QString> appID, std::vector<std::pair<QString, std::vector<Watch::File>>> selection,
    std::shared_ptr<ASCLibraryClient> client, ASCAPIClient apiClient, Log log,
    std::function<void(const QString &label, ASCUploadStage stage)> status,
    std::function<void(int uploaded, int total)> progress, CancellationToken token)
{
    // The handler holds copies of both callbacks and finishes without waiting for anything, so
    // forwarding does not hold up the run beyond the callbacks themselves.
    EventHandler forward = [status, progress](Watch::Event event) -> QCoro::Task<> {
        forwardWatchPublishEvent(event, status, progress);
        co_return;
    };
    auto running = replace(std::move(versionID), std::move(appID), std::move(selection), std::move(client),
        std::move(apiClient), std::move(forward), std::move(log), token);
    co_return co_await running;
}

// Passes on two kinds of event, clearing as a status and uploading as a count; checking and
// verifying go nowhere, and an empty callback is skipped. The count is per language: with two
// languages of 5 images each, `progress` starts again at 0 of 5 for the second.
void forwardWatchPublishEvent(const ASCWatchScreenshotReplacement::Event &event,
    const std::function<void(const QString &label, ASCUploadStage stage)> &status,
    const std::function<void(int uploaded, int total)> &progress)
{
    using Kind = ASCWatchScreenshotReplacement::Event::Kind;
    if (event.kind == Kind::clearing && status)
        status(QStringLiteral("Apple Watch"), ASCUploadStage::clearing);
    else if (event.kind == Kind::uploading && progress)
        progress(event.current, event.total);
}
