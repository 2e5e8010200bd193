/*
 * Plans and carries out the replacement of Apple Watch screenshots for a set of locales in one app
 * version. makePlan records the inventory it saw, and publish refuses to go on if a fresh read
 * differs from it. publish then adds missing localizations, skips locales that already match,
 * removes old sets, uploads new ones and verifies the whole version again. The steps share one
 * Result, filled in as they go, so that a failed run can still report what was done. After a
 * failure other than cancellation, reconcile corrects that Result from a last read.
 */
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "platform/TaskOutcome.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Json = nlohmann::json;

QString watchRunText(const char *english)
{
    return QCoreApplication::translate("ASCWatchScreenshotReplacement", english);
}

QString watchRunChangedText()
{
    return watchRunText("The App Store destination changed. Publish again to refresh it.");
}

QString watchRunDescription(const std::exception_ptr &error)
{
    // Rethrowing is how the type behind the exception_ptr is recovered. A Failure already carries
    // text for the user; anything else falls through the empty handler to ascErrorDescription.
    try {
        std::rethrow_exception(error);
    } catch (const Watch::Failure &e) {
        return e.message;
    } catch (...) {
    }
    return ascErrorDescription(error);
}

const Watch::Localization *watchLocalizationOf(const std::vector<Watch::Localization> &list, const QString &locale)
{
    const auto found = std::find_if(list.begin(), list.end(),
        [&](const Watch::Localization &localization) { return localization.locale == locale; });
    // The pointer refers into the caller's vector, so it must not be used after that vector grows
    // or is destroyed. The locale match is exact, without normalization.
    return found == list.end() ? nullptr : &*found;
}

} // namespace

QCoro::Task<Watch::Plan> ASCWatchScreenshotReplacement::makePlan(QString versionID, std::optional<QString> appID,
    std::vector<std::pair<QString, std::vector<File>>> selection, CancellationToken token) const
{
    const auto [size, batches] = validateSelection(selection);
    auto reading = readEditableVersion(versionID, token);
    const Version version = co_await reading;
    // A caller that names an app must get a version belonging to it; without a name, the version's
    // own app is accepted.
    if (appID && *appID != version.appID)
        throw ASCAPIError::invalidResponse();
    auto listing = readInventory(versionID, token);
    std::vector<Localization> inventory = co_await listing;
    std::set<QString> replacing;
    for (const Batch &batch : batches)
        replacing.insert(batch.locale);
    checkOtherLocalesSize(inventory, replacing, size);
    // Migration means that a selected locale holds screenshots of another size than the new ones.
    // Either the set's display type differs, or an image's dimensions map to another size. Empty
    // sets and shots without image data do not trigger it.
    bool migration = false;
    for (const Localization &localization : inventory) {
        if (migration || !replacing.count(localization.locale))
            continue;
        for (const ScreenshotSet &set : localization.sets) {
            if (set.shots.empty())
                continue;
            if (set.displayType != rawValue(size)) {
                migration = true;
                break;
            }
            for (const Shot &shot : set.shots) {
                const auto &image = shot.attributes.imageAsset;
                if (image && sizeFor(int(image->width), int(image->height)) != size) {
                    migration = true;
                    break;
                }
            }
            // The inner break leaves only the shot loop, so this one leaves the set loop; the
            // guard at the top then skips the remaining localizations.
            if (migration)
                break;
        }
    }
    // The inventory is kept as the baseline that prepareLocalizations compares with its own read
    // before it changes anything.
    co_return Plan { versionID, version.appID, size, batches, std::move(inventory), migration };
}

void ASCWatchScreenshotReplacement::announce(const Plan &plan, const LineHandler &onEvent)
{
    if (!onEvent)
        return;
    QStringList locales;
    int total = 0;
    for (const Batch &batch : plan.batches) {
        locales.append(batch.locale);
        total += int(batch.files.size());
    }
    onEvent(QStringLiteral("Watch replacement: app ") + plan.appID + QStringLiteral(", version ") + plan.versionID
        + QStringLiteral(", size ") + rawValue(plan.size) + QStringLiteral(", locales ")
        + locales.join(QStringLiteral(", ")) + QStringLiteral(", ") + QString::number(total)
        + QStringLiteral(" screenshots."));
}

QCoro::Task<std::vector<Watch::Localization>> ASCWatchScreenshotReplacement::prepareLocalizations(
    Plan plan, std::set<QString> covered, CancellationToken token) const
{
    // A file changed since planning stops the run before anything is sent.
    for (const Batch &batch : plan.batches) {
        for (const File &file : batch.files)
            (void)file.readVerifiedData();
    }
    auto readingVersion = readEditableVersion(plan.versionID, token);
    const Version version = co_await readingVersion;
    if (version.appID != plan.appID)
        throw Failure(watchRunChangedText());
    auto readingInventory = readInventory(plan.versionID, token);
    const std::vector<Localization> before = co_await readingInventory;
    if (before != plan.inventory)
        throw Failure(watchRunChangedText());

    // The working copy keeps the planned sets and gains only the localizations added below, so
    // removeOldSets later checks against what was planned and not against a newer state.
    std::vector<Localization> working = plan.inventory;
    for (const Batch &batch : plan.batches) {
        if (watchLocalizationOf(working, batch.locale))
            continue;
        auto adding = addLocalization(plan.versionID, batch.locale, token);
        const QString id = co_await adding;
        auto rereading = readInventory(plan.versionID, token);
        const std::vector<Localization> after = co_await rereading;
        // The new localization must be listed under both the requested locale and the returned id,
        // and must hold no sets. Otherwise the run would build on an entry it did not create as
        // expected.
        const auto created = std::find_if(after.begin(), after.end(), [&](const Localization &localization) {
            return localization.locale == batch.locale && localization.id == id;
        });
        if (created == after.end() || !created->sets.empty())
            throw ASCAPIError::invalidResponse();
        working.push_back(*created);
    }
    // This read serves only the size check on locales outside the run, since these may have
    // changed while localizations were being added. The working list is what gets returned.
    auto readingAgain = readInventory(plan.versionID, token);
    const std::vector<Localization> prepared = co_await readingAgain;
    checkOtherLocalesSize(prepared, covered, plan.size);
    co_return working;
}

QCoro::Task<> ASCWatchScreenshotReplacement::replaceBatch(
    Batch batch, QString localizationID, Size size, Result &result, LineHandler onEvent, CancellationToken token) const
{
    auto checking = readWatchSets(localizationID, token);
    const std::vector<ScreenshotSet> left = co_await checking;
    // Old sets must be gone before a new one is created, because setsMatch accepts a localization
    // only when it holds exactly one set.
    if (!left.empty())
        throw ASCAPIError::invalidResponse();
    auto creating = createScreenshotSet(localizationID, size, token);
    const QString setID = co_await creating;
    // Recorded before any upload, so a later failure still leaves the id of the created set in the
    // result.
    result.createdSetIDs[batch.locale] = setID;
    if (onEvent)
        onEvent(batch.locale + QStringLiteral(": created Watch set ") + setID + QStringLiteral(" (") + rawValue(size)
            + QStringLiteral(")."));

    QStringList uploaded;
    for (const File &file : batch.files) {
        const QString locale = batch.locale;
        // Locale and file are copied into the callback, but the result is held by reference and
        // must outlive the upload. Awaiting the upload inside this loop ensures that.
        std::function<void(const QString &)> onReserved = [&result, locale, file, onEvent](const QString &id) {
            recordReservedScreenshot(id, locale, file, result, onEvent);
        };
        auto uploading = uploadScreenshot(file, setID, onReserved, token);
        // Files go up one after another, so the ids are in file order. The ordering request and
        // the final comparison both depend on this.
        uploaded.append(co_await uploading);
    }

    // The clock starts after the last upload, so upload time does not count. The timeout is in
    // seconds: a value of 2 becomes 2000 milliseconds.
    const QDateTime processingDeadline = now().addMSecs(qint64(processingTimeout * 1000));
    for (;;) {
        token.throwIfCancelled();
        bool processed = false;
        auto probing = captured([&] { return isProcessed(setID, batch.locale, uploaded, token); });
        // A failed probe is not thrown here but handed to waitToReadAgain. The loop itself ends
        // only on success or an exception, so giving up at the deadline is up to that call.
        const std::exception_ptr probeFailure = (co_await probing).into(processed);
        if (processed)
            break;
        auto waiting = waitToReadAgain(probeFailure, processingDeadline, token);
        co_await waiting;
    }

    // Sends the complete id list in file order: files a and b uploaded as A and B give [A, B],
    // whatever order the set listed them in before.
    Json order = Json::array();
    for (const QString &id : uploaded)
        order.push_back({ { "type", "appScreenshots" }, { "id", ASCJson::text(id) } });
    const Json orderBody { { "data", order } };
    auto ordering = send(QStringLiteral("PATCH"),
        QStringLiteral("/v1/appScreenshotSets/") + setID + QStringLiteral("/relationships/appScreenshots"), orderBody,
        token);
    (void)co_await ordering;

    const QDateTime verificationDeadline = now().addMSecs(qint64(verificationTimeout * 1000));
    for (;;) {
        token.throwIfCancelled();
        auto reading = captured([&] { return readWatchSets(localizationID, token); });
        const auto read = co_await reading;
        // A read that still shows the old order, or a shot without its checksum, does not match
        // and leads to another read. The locale counts as verified only once a read matches in
        // full.
        if (read && setsMatch(*read.value, batch.files, size, uploaded)) {
            result.verified[batch.locale] = int(batch.files.size());
            co_return;
        }
        auto waiting = waitToReadAgain(read.failure, verificationDeadline, token);
        co_await waiting;
    }
}

QCoro::Task<> ASCWatchScreenshotReplacement::verifyFinal(
    Plan plan, std::set<QString> covered, Result &result, CancellationToken token) const
{
    auto finalReading = readInventory(plan.versionID, token);
    const std::vector<Localization> finalInventory = co_await finalReading;
    for (const Batch &batch : plan.batches) {
        const Localization *localization = watchLocalizationOf(finalInventory, batch.locale);
        // Locales left unchanged have no created ids, so they are checked by display type, count,
        // state and checksum alone.
        std::optional<QStringList> expected;
        if (const auto found = result.createdIDs.find(batch.locale); found != result.createdIDs.end())
            expected = found->second;
        if (!localization || !setsMatch(localization->sets, batch.files, plan.size, expected)) {
            // The locale was marked verified earlier in the run, so the mark is withdrawn before
            // throwing.
            result.verified.erase(batch.locale);
            throw Failure(watchRunText("Final Apple Watch screenshot verification failed for %1.").arg(batch.locale));
        }
    }
    checkOtherLocalesSize(finalInventory, covered, plan.size);
}

QCoro::Task<> ASCWatchScreenshotReplacement::reconcile(Plan plan, Result &result, CancellationToken token) const
{
    std::vector<Localization> current;
    bool reconciled = true;
    try {
        auto reconciling = readInventory(plan.versionID, token);
        current = co_await reconciling;
    } catch (...) {
        reconciled = false;
    }
    // A failed read keeps what the run knew; its own error is dropped.
    if (!reconciled)
        co_return;
    for (const Batch &batch : plan.batches) {
        // Picks the ids a match must show: those created in this run, otherwise those of the
        // planned first set. If a locale had planned shots X and Y and nothing was uploaded, only
        // [X, Y] in that order counts. With neither source, ids are not compared.
        std::optional<QStringList> expected;
        if (const auto found = result.createdIDs.find(batch.locale); found != result.createdIDs.end()) {
            expected = found->second;
        } else if (const Localization *planned = watchLocalizationOf(plan.inventory, batch.locale);
                   planned && !planned->sets.empty()) {
            QStringList ids;
            for (const Shot &shot : planned->sets.front().shots)
                ids.append(shot.id);
            expected = ids;
        }
        const Localization *localization = watchLocalizationOf(current, batch.locale);
        if (localization && setsMatch(localization->sets, batch.files, plan.size, expected)) {
            result.verified[batch.locale] = int(batch.files.size());
            // A locale that matches without any created id still holds its earlier screenshots, so
            // it is reported as unchanged.
            if (!result.createdIDs.count(batch.locale))
                result.unchanged.insert(batch.locale);
        } else {
            result.verified.erase(batch.locale);
        }
    }
}

QCoro::Task<Watch::Result> ASCWatchScreenshotReplacement::publish(
    Plan plan, LineHandler onEvent, CancellationToken token) const
{
    Result result;
    // Holds every planned locale, including those that turn out to match already, so the size
    // checks treat them all as part of the run.
    std::set<QString> covered;
    for (const Batch &batch : plan.batches)
        covered.insert(batch.locale);
    // Awaited at once, so the result and the plan it names outlive it.
    auto publishing = captured([&]() -> QCoro::Task<> {
        announce(plan, onEvent);
        auto preparing = prepareLocalizations(plan, covered, token);
        std::vector<Localization> working = co_await preparing;

        for (const Batch &batch : plan.batches) {
            const Localization *localization = watchLocalizationOf(working, batch.locale);
            // No ids exist yet to compare, so matching content is enough. Such a locale is neither
            // cleared nor uploaded again.
            if (localization && setsMatch(localization->sets, batch.files, plan.size, std::nullopt)) {
                result.verified[batch.locale] = int(batch.files.size());
                result.unchanged.insert(batch.locale);
            }
        }
        std::vector<Batch> pending;
        for (const Batch &batch : plan.batches) {
            if (!result.verified.count(batch.locale))
                pending.push_back(batch);
        }

        // With migration, all pending locales are cleared before the first new set is created:
        // remove en, remove fr, fill en, fill fr. Without it each locale is cleared just before
        // its own refill, so fewer are empty at one time.
        if (plan.migration) {
            for (const Batch &batch : pending) {
                auto removing = removeOldSets(batch.locale, working, plan, covered, result, onEvent, token);
                co_await removing;
            }
        }
        for (const Batch &batch : pending) {
            token.throwIfCancelled();
            if (!plan.migration) {
                auto removing = removeOldSets(batch.locale, working, plan, covered, result, onEvent, token);
                co_await removing;
            }
            // The lookup cannot be null here, because prepareLocalizations returns an entry for
            // each batch locale, adding those that were missing.
            auto replacing = replaceBatch(
                batch, watchLocalizationOf(working, batch.locale)->id, plan.size, result, onEvent, token);
            co_await replacing;
        }
        auto verifying = verifyFinal(plan, covered, result, token);
        co_await verifying;
    });
    // The failure is held as a value because reconcile has to be awaited, and C++ does not allow
    // co_await inside a catch handler.
    const std::exception_ptr failure = (co_await publishing).failure;
    if (!failure)
        co_return result;

    // Any failure that arrives once the token is cancelled is reported as a cancellation.
    // Reconciling is skipped, so the result shows only what the run itself recorded.
    if (ascIsCancellation(failure) || token.isCancelled()) {
        result.cancelled = true;
        result.error = watchRunText("Publishing was cancelled. Some screenshot changes may already have completed.");
        co_return result;
    }
    // The error stays set even if reconcile then finds each locale in place, so callers can see
    // both an error and verified locales.
    result.error = watchRunDescription(failure);
    auto reconciling = reconcile(plan, result, token);
    co_await reconciling;
    co_return result;
}
