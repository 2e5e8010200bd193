/*
 * Performs the steps that change a locale's screenshots: removing old sets, reserving and
 * uploading new files, and checking the outcome. An upload reserves a screenshot, reports its id,
 * sends the bytes and commits with the file's checksum. isProcessed and setsMatch judge what the
 * server then lists, the first by ids and state, the second also by order and content. Changes are
 * sent once, and uncertain results are settled by reading again until a deadline.
 */
#include "appstore/ASCJson.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCWatchScreenshotReplacement.h"
#include "platform/TaskOutcome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace {

using Watch = ASCWatchScreenshotReplacement;
using Json = nlohmann::json;

QString watchUploadText(const char *english)
{
    return QCoreApplication::translate("ASCWatchScreenshotReplacement", english);
}

} // namespace

QCoro::Task<QString> ASCWatchScreenshotReplacement::uploadScreenshot(
    File file, QString setID, std::function<void(const QString &id)> onReserved, CancellationToken token) const
{
    // The data is read and verified again here, because the file may have changed since the check
    // at the start of the run.
    const QByteArray data = file.readVerifiedData();
    // The random prefix makes the name unique per upload, even when one file is used twice.
    // findReservedScreenshot relies on it to recognize this reservation.
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-')
        + QFileInfo(file.url).fileName();
    const Json body { { "data",
        { { "type", "appScreenshots" },
            { "attributes", { { "fileName", ASCJson::text(fileName) }, { "fileSize", qint64(data.size()) } } },
            { "relationships",
                { { "appScreenshotSet",
                    { { "data", { { "type", "appScreenshotSets" }, { "id", ASCJson::text(setID) } } } } } } } } } };
    std::optional<Shot> reserved;
    auto posting = captured(
        [&] { return sendForResource(QStringLiteral("POST"), QStringLiteral("/v1/appScreenshots"), body, token); });
    auto posted = co_await posting;
    // An answer that does not decode is no lost answer: it is thrown as it is.
    if (posted) {
        reserved = Shot::fromJson(*posted.value);
    } else {
        // Only transient failures leave open whether the reservation was made. Others are passed
        // on, since searching for it would serve no purpose.
        if (!isTransient(posted.failure))
            std::rethrow_exception(posted.failure);
        // Sent once: a lost answer is found again by its reservation name.
        const QDateTime deadline = now().addMSecs(qint64(verificationTimeout * 1000));
        while (!reserved) {
            token.throwIfCancelled();
            auto finding = captured([&] { return findReservedScreenshot(setID, fileName, token); });
            // An empty find leaves the optional unset just as a failed read does, and both lead to
            // another wait. Posting again instead could leave two reservations in the set.
            std::exception_ptr lookUpFailure = (co_await finding).into(reserved);
            if (reserved)
                break;
            auto waiting = waitToReadAgain(lookUpFailure, deadline, token);
            co_await waiting;
        }
    }
    const QString id = reserved->id;
    // Reported before any bytes are sent, so createdIDs includes this screenshot even if its
    // upload or commit fails.
    if (onReserved)
        onReserved(id);
    const auto operations = reserved->attributes.uploadOperations;
    if (!operations || operations->empty())
        throw ASCAPIError::invalidResponse();
    for (const ASCAPIClient::UploadOperation &operation : *operations) {
        token.throwIfCancelled();
        // Operations are passed on singly, each with the full file data, so that cancellation is
        // noticed between parts.
        std::vector<ASCAPIClient::UploadOperation> one { operation };
        auto uploading = api.performUploadOperations(std::move(one), data, {}, token);
        co_await uploading;
    }
    token.throwIfCancelled();
    // The token is requested only now, after the transfers, so their duration does not use up its
    // lifetime.
    const QString bearer = jwt();
    auto committing = api.commitScreenshot(id, file.checksum, bearer, token);
    co_await committing;
    co_return id;
}

QCoro::Task<std::optional<Watch::Shot>> ASCWatchScreenshotReplacement::findReservedScreenshot(
    QString setID, QString fileName, CancellationToken token) const
{
    auto reading = readShots(setID, token);
    const std::vector<Shot> shots = co_await reading;
    std::optional<Shot> found;
    for (const Shot &shot : shots) {
        if (shot.attributes.fileName != fileName)
            continue;
        // Two shots with the same unique name make the reservation ambiguous, so neither is
        // chosen.
        if (found)
            throw ASCAPIError::invalidResponse();
        found = shot;
    }
    co_return found;
}

void ASCWatchScreenshotReplacement::recordReservedScreenshot(
    const QString &id, const QString &locale, const File &file, Result &result, const LineHandler &onEvent)
{
    result.createdIDs[locale].append(id);
    if (onEvent)
        onEvent(locale + QStringLiteral(": reserved screenshot ") + id + QStringLiteral(", checksum ") + file.checksum
            + QLatin1Char('.'));
}

QCoro::Task<bool> ASCWatchScreenshotReplacement::isProcessed(
    QString setID, QString locale, QStringList expectedIDs, CancellationToken token) const
{
    auto reading = readShots(setID, token);
    const std::vector<Shot> shots = co_await reading;
    for (const Shot &shot : shots) {
        // Failure is looked for before the ids are compared, so one failed shot stops the check
        // even while the listing is incomplete.
        if (shot.deliveryState() == QLatin1String("FAILED"))
            throw Failure(
                watchUploadText("App Store Connect could not process the Apple Watch screenshots for %1.").arg(locale));
    }
    QSet<QString> listed;
    for (const Shot &shot : shots)
        listed.insert(shot.id);
    // Compared as sets, so order does not matter yet: B, A satisfies A, B, while a missing or
    // extra id means not processed. The order is fixed by a later request.
    if (listed != QSet<QString>(expectedIDs.begin(), expectedIDs.end()))
        co_return false;
    co_return std::all_of(
        shots.begin(), shots.end(), [](const Shot &shot) { return shot.deliveryState() == QLatin1String("COMPLETE"); });
}

bool ASCWatchScreenshotReplacement::setsMatch(const std::vector<ScreenshotSet> &sets, const std::vector<File> &files,
    Size size, const std::optional<QStringList> &expectedIDs)
{
    if (sets.size() != 1)
        return false;
    const ScreenshotSet &set = sets.front();
    if (set.displayType != rawValue(size) || set.shots.size() != files.size())
        return false;
    if (expectedIDs) {
        // Unlike isProcessed, this compares lists, so the same ids in another order do not match.
        QStringList ids;
        for (const Shot &shot : set.shots)
            ids.append(shot.id);
        if (ids != *expectedIDs)
            return false;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Shot &shot = set.shots[i];
        // Shots and files are paired by position. Only the server's checksum is lowercased, so the
        // file's checksum must already be lowercase for a match.
        if (shot.deliveryState() != QLatin1String("COMPLETE") || !shot.attributes.sourceFileChecksum
            || shot.attributes.sourceFileChecksum->toLower() != files[i].checksum)
            return false;
    }
    return true;
}

QCoro::Task<> ASCWatchScreenshotReplacement::removeOldSets(QString locale, std::vector<Localization> localizations,
    Plan plan, std::set<QString> replacing, Result &result, LineHandler onEvent, CancellationToken token) const
{
    const auto planned = std::find_if(localizations.begin(), localizations.end(),
        [&](const Localization &localization) { return localization.locale == locale; });
    if (planned == localizations.end())
        throw ASCAPIError::invalidResponse();
    const QString localizationID = planned->id;
    const std::vector<ScreenshotSet> plannedSets = planned->sets;
    // The inventory is read again right before deleting, so a change made since planning, or while
    // earlier locales were handled, stops the removal.
    auto reading = readInventory(plan.versionID, token);
    const std::vector<Localization> fresh = co_await reading;
    const auto current = std::find_if(fresh.begin(), fresh.end(), [&](const Localization &localization) {
        return localization.id == localizationID && localization.locale == locale;
    });
    // Sets whose display type does not map to a known size block the removal, so nothing is
    // deleted that the run cannot classify.
    const bool knownTypes = std::all_of(plannedSets.begin(), plannedSets.end(),
        [](const ScreenshotSet &set) { return bool(sizeFromRawValue(set.displayType)); });
    if (current == fresh.end() || current->sets != plannedSets || !replacing.count(locale) || !knownTypes)
        throw Failure(watchUploadText("The App Store destination changed. Publish again to refresh it."));
    checkOtherLocalesSize(fresh, replacing, plan.size);

    for (const ScreenshotSet &set : plannedSets) {
        token.throwIfCancelled();
        // Marked before the request goes out, because a delete whose answer is lost may still have
        // taken effect.
        result.cleared.insert(locale);
        if (onEvent)
            onEvent(locale + QStringLiteral(": removing Watch set ") + set.id + QStringLiteral(" (") + set.displayType
                + QStringLiteral(")."));
        auto deleting = captured([&] {
            return send(
                QStringLiteral("DELETE"), QStringLiteral("/v1/appScreenshotSets/") + set.id, std::nullopt, token);
        });
        std::exception_ptr failure = (co_await deleting).failure;
        // Already gone counts as removed.
        if (failure && !ascIsNotFound(failure))
            std::rethrow_exception(failure);
    }

    QSet<QString> plannedIDs;
    for (const ScreenshotSet &set : plannedSets)
        plannedIDs.insert(set.id);
    const QDateTime deadline = now().addMSecs(qint64(clearingTimeout * 1000));
    // Deletion may show up late in listings, so the run waits for an empty one. With no planned
    // sets the loop above does nothing, yet this read still confirms that none exist.
    for (;;) {
        token.throwIfCancelled();
        // Whether every planned set is gone; awaited at once, so the sets it names outlive it.
        auto listing = captured([&]() -> QCoro::Task<bool> {
            auto reading = readWatchSets(localizationID, token);
            const std::vector<ScreenshotSet> left = co_await reading;
            if (left.empty())
                co_return true;
            for (const ScreenshotSet &set : left) {
                // A planned set still listed is only a reason to wait, but an unknown id means
                // that something else added a set. With X planned, [X] gives another read and [X,
                // Y] raises the failure.
                if (!plannedIDs.contains(set.id))
                    throw Failure(watchUploadText("Another Apple Watch screenshot set appeared during publishing. "
                                                  "Publish again to refresh it."));
            }
            co_return false;
        });
        bool cleared = false;
        // That failure is captured too and reaches waitToReadAgain like a read error; it is not
        // thrown directly from this loop.
        const std::exception_ptr failure = (co_await listing).into(cleared);
        if (cleared)
            co_return;
        auto waiting = waitToReadAgain(failure, deadline, token);
        co_await waiting;
    }
}
