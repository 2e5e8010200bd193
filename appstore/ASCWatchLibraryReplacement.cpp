#include "appstore/ASCWatchLibraryReplacement.h"

#include "appstore/ASCAPIError.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCLibraryRecovery.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "appstore/ASCPublishVocabulary.h"
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "platform/TaskOutcome.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <algorithm>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Replacement = ASCWatchLibraryReplacement;
using Placement = ASCLibraryClient::Placement;
using Json = nlohmann::json;

const QString watchScreenshotType = QStringLiteral("APP_SCREENSHOT");
const QString readingStep = QStringLiteral("reading the existing screenshots");
const QString uploadingStep = QStringLiteral("uploading");
const QString placingStep = QStringLiteral("placing");
const QString orderingStep = QStringLiteral("ordering");
const QString confirmingStep = QStringLiteral("confirming");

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
        if (preset.id.startsWith(QLatin1String("app_store_apple_watch")) && preset.width == Watch::pixelWidth(size)
            && preset.height == Watch::pixelHeight(size))
            return preset;
    }
    return std::nullopt;
}

QString watchDisplayTypeName(Watch::Size size)
{
    const auto preset = watchPreset(size);
    return preset ? ascScreenshotDisplayTypeName(*preset) : Watch::rawValue(size);
}

// Stopped before the swap, the earlier placements are as they were; said once.
QString keepingPlacements(const QString &text)
{
    if (text.contains(QLatin1String("Nothing was replaced.")) || text.contains(QLatin1String("was preserved")))
        return text;
    return text + QStringLiteral(" Existing Watch placements were preserved.");
}

// Opaque RGB PNG of exactly that size, from the bytes of a validated file.
QByteArray watchEncode(const QByteArray &bytes, int width, int height)
{
    QImage image;
    if (!image.loadFromData(bytes, "PNG") || image.width() != width || image.height() != height)
        throw ASCOpaquePNG::Failure(
            QStringLiteral("The encoded App Store image must have the expected dimensions and no alpha channel."));
    QByteArray png = ASCOpaquePNG::prepare(image);
    ASCOpaquePNG::validate(png, width, height);
    return png;
}

} // namespace

bool ASCWatchLibraryReplacement::isWatchGroup(const QString &group)
{
    return group.startsWith(QLatin1String("WATCH_"));
}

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
    std::stable_sort(
        records.begin(), records.end(), [](const Inventory &a, const Inventory &b) { return a.id < b.id; });
    co_return records;
}

void ASCWatchLibraryReplacement::logOrderDecline(const std::exception_ptr &error, const Log &log, const QString &locale)
{
    if (log)
        log(locale
            + QStringLiteral(": Apple declined the order request, but the screenshots are already in the intended "
                             "order. ")
            + watchDescription(error));
}

QCoro::Task<> ASCWatchLibraryReplacement::orderAndConfirm(std::shared_ptr<ASCLibraryClient> client,
    QString localizationID, QString locale, QString group, QStringList orderedIDs, QStringList expectedImageIDs,
    Log log, CancellationToken token, QString *step)
{
    std::exception_ptr orderError;
    if (step)
        *step = orderingStep;
    if (!orderedIDs.isEmpty()) {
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

QCoro::Task<bool> ASCWatchLibraryReplacement::restorePlacements(UploadedStore uploadedImages,
    std::vector<Inventory> original, std::shared_ptr<ASCLibraryClient> client, QString versionID,
    QStringList earlierImageIDs, CancellationToken token)
{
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
        for (const Inventory &record : original) {
            const auto found
                = std::find_if(now.begin(), now.end(), [&](const Inventory &r) { return r.id == record.id; });
            if (found == now.end())
                co_return false;
            for (const Placement &placement : found->placements) {
                if (!ascAssignedPlacementStates().contains(placement.state))
                    co_return false;
            }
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

QCoro::Task<std::vector<ASCLibraryClient::UploadedImage>> ascUploadImages(std::vector<ASCAPIClient::ASCImage> images,
    std::vector<ASCLibraryCatalog::Target> targets, QString libraryID, QString scope, ASCLibraryClient::Log log,
    std::function<QCoro::Task<>(int completed, int total)> progress, std::shared_ptr<ASCLibraryClient> client,
    CancellationToken token)
{
    auto preparing = client->prepareImages(std::move(images), std::move(libraryID), std::move(targets),
        std::move(scope), std::move(log), std::move(progress), {}, token);
    co_return co_await preparing;
}

QCoro::Task<Watch::Result> ASCWatchLibraryReplacement::replace(QString versionID, std::optional<QString> appID,
    std::vector<std::pair<QString, std::vector<Watch::File>>> selection, std::shared_ptr<ASCLibraryClient> client,
    ASCAPIClient apiClient, EventHandler onEvent, Log log, CancellationToken token)
{
    Watch::Result result;
    const auto uploadedStore = std::make_shared<std::map<QString, std::vector<ASCLibraryClient::UploadedImage>>>();
    std::vector<ASCLibraryRecoveryJournal> journals;
    std::vector<ASCLibraryRecoveryJournal> interrupted;
    std::vector<ASCLibraryRecoveryJournal::Lock> held;
    std::vector<Inventory> affected;
    // What a restore puts back for each affected localization, and the images it removes
    // besides this run's.
    std::vector<Inventory> restoreTo;
    QStringList earlierImageIDs;
    bool restoring = false;
    const std::size_t reservationsAtStart = client->reservations.size();
    // Where the run is, for which languages and display type, as a failure names it; no
    // step during the checks of the selection, which name what to change themselves.
    QString step;
    QString stepLanguages;
    QString displayType;
    // Awaited at once, so the run's locals it names outlive it.
    auto replacing = captured([&]() -> QCoro::Task<> {
        {
            const Watch::Event event { Watch::Event::Kind::checking };
            auto delivering = onEvent(event);
            co_await delivering;
        }
        const auto [size, batches] = Watch::validateSelection(selection);
        displayType = watchDisplayTypeName(size);
        QStringList selectedLocales;
        for (const Watch::Batch &batch : batches)
            selectedLocales.append(batch.locale);
        const QString everyLanguage = selectedLocales.join(QStringLiteral(", "));
        auto checking = client->fetchVersion(versionID, QStringLiteral("WATCH_OS"), token);
        const auto version = co_await checking;
        if (appID && *appID != version.appID)
            throw ASCAPIError::invalidResponse();
        auto loading = client->loadCatalog(token);
        const ASCLibraryCatalog catalog = co_await loading;
        const int width = Watch::pixelWidth(size);
        const int height = Watch::pixelHeight(size);
        std::map<QString, std::vector<ASCAPIClient::ASCImage>> images;
        std::map<QString, std::vector<ASCLibraryCatalog::Target>> targets;
        for (const Watch::Batch &batch : batches) {
            auto &list = images[batch.locale];
            for (const Watch::File &file : batch.files) {
                const QByteArray png = watchEncode(file.readVerifiedData(), width, height);
                list.push_back(
                    { QFileInfo(file.url).fileName(), png, width, height, QStringLiteral("screenshot"), std::nullopt });
            }
            for (const auto &image : list)
                targets[batch.locale].push_back(catalog.resolveTarget(watchScreenshotType, std::nullopt,
                    QStringLiteral("WATCH_APP_STORE"), width, height, image.data.size()));
        }
        // One group for every image, within each language's limit.
        std::optional<ASCLibraryCatalog::Target> firstTarget;
        if (!targets.empty() && !targets.begin()->second.empty())
            firstTarget = targets.begin()->second.front();
        bool fits = bool(firstTarget);
        for (const auto &[locale, list] : targets) {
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
        const QString groupID = firstTarget->groupID;
        QSet<QString> selected;
        for (const Watch::Batch &batch : batches)
            selected.insert(batch.locale);
        step = readingStep;
        stepLanguages = everyLanguage;
        auto reading = inventory(versionID, client, token);
        std::vector<Inventory> before = co_await reading;
        QStringList otherSize;
        for (const Inventory &record : before) {
            if (selected.contains(record.locale))
                continue;
            if (std::any_of(record.placements.begin(), record.placements.end(),
                    [&](const Placement &p) { return p.group != groupID; }))
                otherSize.append(record.locale);
        }
        if (!otherSize.isEmpty())
            throw ASCLibraryFailure(QStringLiteral("Apple Watch screenshots in %1 use another size. Include those "
                                                   "languages with matching artwork, or keep their current size.")
                                        .arg(otherSize.join(QStringLiteral(", "))));
        QSet<QString> watchGroups;
        for (const auto &group : catalog.placementProfileGroups) {
            if (group.platform == QLatin1String("WATCH_APP_STORE"))
                watchGroups.insert(group.placementProfileGroupId);
        }
        for (const Inventory &record : before) {
            for (const Placement &placement : record.placements) {
                if (!watchGroups.contains(placement.group) || !placement.imageID
                    || !ascAssignedPlacementStates().contains(placement.state))
                    throw ASCLibraryFailure(
                        QStringLiteral("Some existing Watch placements could not be confirmed. Nothing was replaced."));
            }
        }
        auto finding = client->assetLibraryID(version.appID, token);
        const QString libraryID = co_await finding;

        // Upload, language by language.
        for (const Watch::Batch &batch : batches) {
            {
                const Watch::Event event { Watch::Event::Kind::uploading, batch.locale, 0, int(batch.files.size()) };
                auto delivering = onEvent(event);
                co_await delivering;
            }
            const QString locale = batch.locale;
            step = uploadingStep;
            stepLanguages = locale;
            client->failedStagingStep.clear();
            auto uploading = ascUploadImages(
                images[locale], targets[locale], libraryID,
                versionID + QLatin1Char('/') + locale + QLatin1Char('/') + groupID, log,
                [&onEvent, locale](int completed, int total) -> QCoro::Task<> {
                    const Watch::Event event { Watch::Event::Kind::uploading, locale, completed, total };
                    auto delivering = onEvent(event);
                    co_await delivering;
                },
                client, token);
            (*uploadedStore)[locale] = co_await uploading;
        }
        step = readingStep;
        stepLanguages = everyLanguage;
        auto again = inventory(versionID, client, token);
        std::vector<Inventory> inventoryNow = co_await again;
        if (inventoryNow != before)
            throw ASCLibraryFailure(QStringLiteral("Watch placements changed during upload. Existing artwork was "
                                                   "preserved; retry after reviewing App Store Connect."));
        for (const Watch::Batch &batch : batches) {
            if (std::any_of(inventoryNow.begin(), inventoryNow.end(),
                    [&](const Inventory &r) { return r.locale == batch.locale; }))
                continue;
            stepLanguages = batch.locale;
            const QString bearer = client->jwt();
            auto ensuring = apiClient.ensureVersionLocalization(versionID, batch.locale, bearer, token);
            const QString localizationID = co_await ensuring;
            inventoryNow.push_back({ localizationID, batch.locale, {} });
        }
        for (const Inventory &record : inventoryNow) {
            if (selected.contains(record.locale))
                affected.push_back(record);
        }
        // Journals, one per group of each affected localization.
        for (const Inventory &record : affected) {
            QStringList groups { groupID };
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
                    if (log)
                        log(ASCLibraryRecovery::description(earlier, record.locale)
                            + QStringLiteral(" This publish finishes it."));
                    interrupted.push_back(earlier);
                    held.push_back(earlier.lock());
                    earlierImageIDs += earlier.uploadedImageIDs;
                }
                ASCLibraryRecoveryJournal journal;
                journal.startedAt = client->wallNow();
                journal.localizationID = record.id;
                journal.placementType = watchScreenshotType;
                journal.groupID = group;
                if (const auto preset = watchPreset(size))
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
                for (const auto &image : (*uploadedStore)[record.locale])
                    journal.uploadedImageIDs.append(image.id);
                journal.phase = QStringLiteral("watch-images-ready");
                journal.save();
                held.push_back(journal.lock());
                journals.push_back(journal);
            }
            if (unfinished)
                before.placements = earlierSets;
            restoreTo.push_back(std::move(before));
        }
        stepLanguages = everyLanguage;
        auto rechecking = client->fetchVersion(versionID, QStringLiteral("WATCH_OS"), token);
        (void)co_await rechecking;
        token.throwIfCancelled();

        // The swap: from here a failure restores.
        restoring = true;
        for (const Inventory &record : affected) {
            {
                const Watch::Event event { Watch::Event::Kind::clearing, record.locale };
                auto delivering = onEvent(event);
                co_await delivering;
            }
            result.cleared.insert(record.locale);
            step = placingStep;
            stepLanguages = record.locale;
            for (const Placement &placement : record.placements) {
                auto removing = client->deletePlacementIfPresent(placement.id, token);
                co_await removing;
            }
        }
        for (const Inventory &record : affected) {
            QStringList created;
            QStringList expected;
            step = placingStep;
            stepLanguages = record.locale;
            for (const auto &image : (*uploadedStore)[record.locale]) {
                auto creating = client->createPlacement(image.id, record.id, watchScreenshotType, groupID, token);
                const Placement made = co_await creating;
                created.append(made.id);
                expected.append(image.id);
            }
            {
                const Watch::Event event { Watch::Event::Kind::verifying, record.locale };
                auto delivering = onEvent(event);
                co_await delivering;
            }
            auto confirming
                = orderAndConfirm(client, record.id, record.locale, groupID, created, expected, log, token, &step);
            co_await confirming;
            result.createdIDs[record.locale] = created;
            result.verified[record.locale] = int(expected.size());
        }
        step = confirmingStep;
        stepLanguages = everyLanguage;
        auto finalReading = inventory(versionID, client, token);
        const std::vector<Inventory> after = co_await finalReading;
        for (const Inventory &record : affected) {
            stepLanguages = record.locale;
            const auto found
                = std::find_if(after.begin(), after.end(), [&](const Inventory &r) { return r.id == record.id; });
            if (found == after.end())
                throw ASCAPIError::invalidResponse();
            QStringList shown;
            for (const Placement &placement : found->placements) {
                if (placement.group != groupID || !ascAssignedPlacementStates().contains(placement.state))
                    throw ASCAPIError::invalidResponse();
                shown.append(placement.imageID.value_or(QString()));
            }
            QStringList wanted;
            for (const auto &image : (*uploadedStore)[record.locale])
                wanted.append(image.id);
            if (shown != wanted)
                throw ASCAPIError::invalidResponse();
        }
    });
    const std::exception_ptr failure = (co_await replacing).failure;
    if (failure) {
        QString text = watchDescription(failure);
        result.cancelled = token.isCancelled() || ascIsCancellation(failure);
        if (step == uploadingStep && !client->failedStagingStep.isEmpty())
            step = client->failedStagingStep;
        const bool named = !step.isEmpty() && !result.cancelled;
        const auto naming
            = [&](const QString &what) { return ascGroupStoppedText(displayType, stepLanguages, step, what); };
        if (!restoring) {
            result.error = named ? naming(keepingPlacements(text)) : text;
            // Reservations that never got their bytes committed can never be placed.
            auto discarding = client->discardUncommitted(reservationsAtStart, CancellationToken());
            (void)co_await discarding;
            // Stopped before the swap, a cancellation included: the journals are closed, so
            // that no start-up offers to restore placements that were never touched.
            for (auto &journal : journals) {
                journal.phase = QStringLiteral("upload-incomplete-existing-placements-preserved");
                try {
                    journal.save();
                } catch (...) {
                }
                ASCLibraryRecovery::releaseLockFile(journal);
            }
            co_return result;
        }
        // On a token of its own, so a cancelled run still restores.
        auto restoringTask
            = restorePlacements(uploadedStore, restoreTo, client, versionID, earlierImageIDs, CancellationToken());
        const bool restored = co_await restoringTask;
        result.verified.clear();
        if (restored) {
            result.cleared.clear();
            text += QStringLiteral(" Previous Watch placements were restored and verified.");
        } else {
            text += QStringLiteral(" The Watch screenshots are incomplete: the earlier ones could not be put back. "
                                   "Glimmet offers to restore the earlier screenshots at the next start and before "
                                   "the next publish to this group.");
        }
        result.error = named ? naming(text) : text;
        for (auto &journal : journals) {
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
        if (restored) {
            for (const ASCLibraryRecoveryJournal &earlier : interrupted)
                ASCLibraryRecovery::close(earlier, QStringLiteral("previous-placements-restored"));
        }
        co_return result;
    }
    for (const auto &journal : journals)
        ASCLibraryRecovery::close(journal, QStringLiteral("verified"));
    for (const ASCLibraryRecoveryJournal &earlier : interrupted)
        ASCLibraryRecovery::finished(earlier);
    if (log) {
        QStringList locales;
        for (const auto &[locale, count] : result.verified)
            locales.append(locale);
        log(QStringLiteral("Verified Watch screenshots and order in %1.").arg(locales.join(QStringLiteral(", "))));
    }
    co_return result;
}

QCoro::Task<Watch::Result> ASCWatchLibraryReplacement::replaceIgnoringEvents(QString versionID,
    std::optional<QString> appID, std::vector<std::pair<QString, std::vector<Watch::File>>> selection,
    std::shared_ptr<ASCLibraryClient> client, ASCAPIClient apiClient, Log log, CancellationToken token)
{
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
    EventHandler forward = [status, progress](Watch::Event event) -> QCoro::Task<> {
        forwardWatchPublishEvent(event, status, progress);
        co_return;
    };
    auto running = replace(std::move(versionID), std::move(appID), std::move(selection), std::move(client),
        std::move(apiClient), std::move(forward), std::move(log), token);
    co_return co_await running;
}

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
