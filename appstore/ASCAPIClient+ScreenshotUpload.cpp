/*
 * Uploads a version's screenshots to App Store Connect by one of two routes and returns how many
 * were verified. Apple Watch images are written to temporary files and handed to the watch
 * replacement, while images for other platforms go through the asset library. On the library route
 * the version, formats, images and language are checked first, then the images are sorted into
 * groups, capped, and published one group after another. The first group that fails ends the run,
 * so groups before it stay published and the error carries their count. Helpers at the top turn
 * low-level errors into sentences that name the step, but let cancellations through untouched.
 */
#include "appstore/ASCAPIClient.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryFailure.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCPublishVocabulary.h"
#include "appstore/ASCScreenshotUpload.h"
#include "appstore/ASCWatchLibraryReplacement.h"
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "platform/FileLocations.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"
#include "platform/gui/ASCOpaquePNG.h"

#include <QFile>
#include <QUuid>

namespace {

// The run's log hears every wait, and so does whoever made the library client.
ASCLibraryClient::Log alsoTellingWaits(ASCLibraryClient::Log earlier, ASCAPIClient::Log log)
{
    // With no earlier listener the run's log is returned as it is, and it may itself be empty. The
    // result is therefore empty only when both are.
    if (!earlier)
        return log;
    // Both functions are held by value, because the result is stored in the client's onWait and
    // can be called long after this function has returned.
    return [earlier = std::move(earlier), log = std::move(log)](const QString &line) {
        earlier(line);
        if (log)
            log(line);
    };
}

QString screenshotUploadFailureText(const std::exception_ptr &error)
{
    return ascLibraryFailureText(error);
}

// A group's failure as its line reads: the display type by the name App Store Connect
// shows, the step it stopped at, what happened and what to do. The language is the line's own.
// A group as App Store Connect shows it to people: its display type's name, not its identifier.
QString shownGroupName(const ASCAPIClient::ASCImage &image, const QString &groupID)
{
    // An image whose preset is not known falls back to the group ID, so the line still says which
    // group is meant.
    const auto preset = ArtboardSizePreset::withID(image.presetID);
    return preset ? ascScreenshotDisplayTypeName(*preset) : groupID;
}

// The display size a log line names ("iPhone 6.9″"), as the user picked it.
QString shownDisplaySize(const ASCAPIClient::ASCImage &image, const QString &groupID)
{
    const auto preset = ArtboardSizePreset::withID(image.presetID);
    return preset ? ascDisplaySizeName(*preset) : groupID;
}

std::exception_ptr namingTheGroup(const std::exception_ptr &failure, const QString &step,
    const ASCAPIClient::ASCImage &image, const QString &groupID, const CancellationToken &token)
{
    // The token is checked as well as the error, because a cancelled run can surface as some other
    // failure. Returning the original lets callers still recognise a cancellation instead of
    // showing it as a stopped group.
    if (token.isCancelled() || ascIsCancellation(failure))
        return failure;
    return std::make_exception_ptr(ASCLibraryFailure(
        ascGroupStoppedText(shownGroupName(image, groupID), std::nullopt, step, screenshotUploadFailureText(failure))));
}

// A failure of the reads before any group changes: the step it stopped at and its cause.
// The asset library's own sentences already say what to do and are kept as they are.
std::exception_ptr namingTheStep(const std::exception_ptr &failure, const QString &step, const CancellationToken &token)
{
    // An ASCLibraryFailure is already a finished sentence, so wrapping it again would nest one
    // explanation in another. Other errors, such as a failed request, gain the step's name here.
    if (token.isCancelled() || ascIsCancellation(failure) || failureAs<ASCLibraryFailure>(failure))
        return failure;
    // The added sentence promises that nothing was changed, so this helper fits only steps that
    // run before the first group is published. Failures during publishing go through
    // namingTheGroup instead.
    return std::make_exception_ptr(ASCLibraryFailure(ascGroupStoppedText(QString(), std::nullopt, step,
        screenshotUploadFailureText(failure) + QStringLiteral(" Nothing was changed."))));
}

// Awaits `read`; a failure is thrown as namingTheStep makes it.
template <typename T> QCoro::Task<T> readingForUpload(QCoro::Task<T> read, QString step, CancellationToken token)
{
    // Capturing turns a throw into a value, so the failure can be reworded before it leaves. The
    // arguments are taken by value because this coroutine may still be suspended after the
    // caller's temporaries are gone.
    auto awaiting = captured(std::move(read));
    TaskOutcome<T> outcome = co_await awaiting;
    if (outcome.failure)
        std::rethrow_exception(namingTheStep(outcome.failure, step, token));
    co_return outcome.take();
}

} // namespace

// The placement states that count as coverage when the medium iPhone group is checked after an iOS
// upload. The list is built once and lives for the whole program, so the returned reference stays
// valid.
const QStringList &ascMediumCoverageStates()
{
    static const QStringList states { QStringLiteral("ACTIVE"), QStringLiteral("PARENT_PREPARE_FOR_SUBMISSION"),
        QStringLiteral("PARENT_READY_FOR_REVIEW"), QStringLiteral("PARENT_WAITING_FOR_REVIEW"),
        QStringLiteral("PARENT_IN_REVIEW"), QStringLiteral("PARENT_APPROVED") };
    return states;
}

// Trims each group in place to the number of screenshots its target accepts, keeping the first
// ones in the user's order. With a limit of 10 and 12 chosen, the last 2 are dropped and the log
// says that the first 10 of 12 are uploaded.
void capToPlacementLimit(ASCScreenshotGroups &groups, const ASCAPIClient::Log &log)
{
    for (auto &[groupID, members] : groups) {
        if (members.empty())
            continue;
        // The first member's limit stands for the whole group. The empty check above must come
        // first, as front() on an empty vector is undefined.
        const qint64 limit = members.front().second.maxCount;
        const qint64 count = qint64(members.size());
        // A limit of zero or less means no cap, and a group at or under its limit is left alone.
        // Past this point the limit is at least 1, so front() is still valid after the resize.
        if (limit <= 0 || limit >= count)
            continue;
        members.resize(std::size_t(limit));
        if (log) {
            log(shownDisplaySize(members.front().first, groupID)
                + QStringLiteral(
                    ": App Store Connect accepts %1 screenshots per display. Uploading the first %1 of %2.")
                      .arg(limit)
                      .arg(count));
        }
    }
}

std::shared_ptr<ASCLibraryClient> ASCAPIClient::makeLibraryClient(TokenProvider jwt) const
{
    // A factory set on the API client takes precedence and decides everything about the library
    // client. Otherwise the new client shares this object's session and base address.
    if (libraryClient)
        return libraryClient(std::move(jwt));
    return std::make_shared<ASCLibraryClient>(session, std::move(jwt), Scheduler::mainThread(), base);
}

QCoro::Task<int> ASCAPIClient::uploadScreenshots(QString jwt, QString versionID, QString language, QString platform,
    std::vector<ASCImage> images, Log log, UploadProgress progress, UploadEvents events, CancellationToken token,
    TokenProvider tokenProvider, std::shared_ptr<UploadCounts> counts) const
{
    // The platform is compared in upper case, so "watch_os" takes the watch route too. The
    // arguments are moved only inside this branch and remain usable below it.
    if (platform.toUpper() != QLatin1String("WATCH_OS")) {
        auto uploading = uploadScreenshotsToAssetLibrary(std::move(jwt), std::move(versionID), std::move(language),
            std::move(platform), std::move(images), std::move(log), std::move(progress), std::move(events), token,
            std::move(tokenProvider), std::move(counts));
        co_return co_await uploading;
    }
    using Watch = ASCWatchScreenshotReplacement;
    // Private to the user, as the screenshots are unpublished work.
    const QString folder = FileLocations::privateWorkingFolder(
        QStringLiteral("GlimmetWatch-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // An empty path is how a folder that could not be made is reported. Going on would place the
    // files at the root of the file system.
    if (folder.isEmpty())
        throw ASCLibraryFailure(QStringLiteral("The folder for the Apple Watch screenshots could not be made."));
    std::vector<Watch::File> files;
    try {
        for (std::size_t i = 0; i < images.size(); ++i) {
            // Files are named by position, so the first image becomes "0.png" and the second
            // "1.png". That rules out name clashes within the folder.
            const QString path = folder + QLatin1Char('/') + QString::number(i) + QStringLiteral(".png");
            QFile file(path);
            // NewOnly refuses a file that already exists, a short write counts as a failure, and
            // the flush brings out errors that buffering would otherwise hide until later.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                || file.write(images[i].data) != images[i].data.size() || !file.flush())
                throw Watch::Failure(QStringLiteral("The Apple Watch screenshot could not be written."));
            file.close();
            files.push_back(Watch::File::fromURL(path));
        }
    } catch (...) {
        // Files already written are removed before the original error is passed on, so a failure
        // at the third image does not leave the first two behind.
        removeTemporaryUploadFile(folder);
        throw;
    }
    // Without a provider the token given at the start is used for the whole run. It is copied into
    // the lambda, which the client may call much later.
    const TokenProvider provider = tokenProvider ? tokenProvider : TokenProvider([jwt] { return jwt; });
    const std::shared_ptr<ASCLibraryClient> client = makeLibraryClient(provider);
    // Set before the replacement starts, so that its first wait is heard as well.
    client->onWait = alsoTellingWaits(client->onWait, log);
    std::vector<std::pair<QString, std::vector<Watch::File>>> selection;
    selection.emplace_back(language, std::move(files));
    std::function<void(const QString &, ASCUploadStage)> status;
    if (events) {
        status = [events](const QString &label, ASCUploadStage) {
            ReplacePhaseEvent event;
            event.kind = ReplacePhaseEvent::Kind::deletingExisting;
            event.displayType = label;
            events(event);
        };
    }
    std::optional<QString> noAppID;
    auto replacing = ASCWatchLibraryReplacement::replaceForwardingEvents(
        versionID, noAppID, std::move(selection), client, *this, log, status, progress, token);
    const Watch::Result result = co_await replacing;
    // Stored before the cancellation and error checks below, so the caller learns how many
    // screenshots were placed even when this coroutine throws.
    if (counts)
        counts->placed = result.verifiedScreenshotCount();
    if (log)
        log(result.summary());
    // The replacement works from the files in this folder, so it is removed only once that has
    // ended.
    removeTemporaryUploadFile(folder);
    // Cancellation is tested before the error, so a result that carries both is reported as
    // cancelled and not as a failure.
    if (result.cancelled)
        throw CancellationError();
    if (result.error)
        throw Watch::Failure(result.summary());
    co_return result.verifiedScreenshotCount();
}

QCoro::Task<int> ASCAPIClient::uploadScreenshotsToAssetLibrary(QString jwt, QString versionID, QString language,
    QString platform, std::vector<ASCImage> images, Log log, UploadProgress progress, UploadEvents events,
    CancellationToken token, TokenProvider tokenProvider, std::shared_ptr<UploadCounts> counts) const
{
    // From here on counts is never null, which is why the group loop can add to it without a
    // check.
    if (!counts)
        counts = std::make_shared<UploadCounts>();
    const TokenProvider provider = tokenProvider ? tokenProvider : TokenProvider([jwt] { return jwt; });
    const std::shared_ptr<ASCLibraryClient> client = makeLibraryClient(provider);
    client->onWait = alsoTellingWaits(client->onWait, log);
    // The version is read first because its app ID is needed later to find the asset library. A
    // failure here ends the run before any image is looked at.
    auto checking = readingForUpload(
        client->fetchVersion(versionID, platform, token), QStringLiteral("checking the version"), token);
    const ASCLibraryClient::VersionInfo version = co_await checking;
    auto loading
        = readingForUpload(client->loadCatalog(token), QStringLiteral("reading the screenshot formats"), token);
    const ASCLibraryCatalog catalog = co_await loading;

    // Everything is checked before anything changes on App Store Connect.
    const QString platformID = ascPlatformID(platform);
    if (images.empty())
        throw ASCLibraryFailure(QStringLiteral("Choose screenshots to upload."));
    ASCScreenshotGroups groups;
    for (const ASCImage &image : images) {
        // The sizes are optional, and this test is what makes the dereferences below valid. A zero
        // passes it, as only a missing value is caught here.
        if (image.assetPurpose != QLatin1String("screenshot") || !image.width || !image.height)
            throw ASCLibraryFailure(
                QStringLiteral("Only artboards intended as screenshots can enter screenshot upload."));
        ASCOpaquePNG::validate(image.data, *image.width, *image.height);
        const auto displayClass = ascDisplayClassID(image.presetID);
        const ASCLibraryCatalog::Target target = catalog.resolveTarget(
            QStringLiteral("APP_SCREENSHOT"), displayClass, platformID, *image.width, *image.height, image.data.size());
        // The resolved target decides the group, and members are appended in the order they were
        // chosen. The cap and the publisher both rely on that order.
        groups[target.groupID].emplace_back(image, target);
    }
    // Must run before the total is counted. With groups of 12 and 3 and a limit of 10, the total
    // is 13, so progress can reach its end; counting first would give 15.
    capToPlacementLimit(groups, log);
    int total = 0;
    for (const auto &[groupID, members] : groups)
        total += int(members.size());
    const auto locale = ascLocaleMapping(language).locale;
    if (!locale)
        throw ASCLibraryFailure(QStringLiteral("This language is not supported by App Store Connect."));

    auto finding = readingForUpload(
        client->assetLibraryID(version.appID, token), QStringLiteral("finding the asset library"), token);
    const QString libraryID = co_await finding;
    // The token is asked for here and not taken from the start of the run, since the reads above
    // may have taken long enough for an earlier one to expire.
    const QString bearer = provider();
    auto ensuring = readingForUpload(ensureVersionLocalization(versionID, *locale, bearer, token),
        QStringLiteral("preparing the localization"), token);
    const QString localizationID = co_await ensuring;

    // Shared because the progress callbacks keep their own reference to it. It grows by whole
    // groups, and only after a group's publish has succeeded.
    const auto verified = std::make_shared<int>(0);
    std::exception_ptr failure;
    // The map's order is the ascending order of the group IDs.
    for (const auto &[groupID, members] : groups) {
        ASCLibraryPublisher publisher(client);
        // Awaited at once, so the group and the publisher it names outlive it. The group's
        // bindings are named again, as a lambda cannot capture a structured binding itself.
        auto publishingTheGroup = captured([&, &groupID = groupID, &members = members]() -> QCoro::Task<> {
            // The step is kept up to date because it names the point of failure if something
            // throws. The publisher is declared outside the lambda so that its step and heldCount
            // can be read afterwards.
            publisher.step = QStringLiteral("checking the version");
            // The version is read again for each group, as its state may have changed while
            // earlier groups were uploading.
            auto rechecking = client->fetchVersion(versionID, platform, token);
            (void)co_await rechecking;
            // The budget counts the retries allowed after a stall that was rolled back. With a
            // limit of 2, the first two attempts ask for a rollback on a stall and the third does
            // not, so at most three attempts are made. A publisher that does not place while
            // processing gets 0 and never asks for one.
            int budget = publisher.placesWhileProcessing ? std::max(publisher.stallRetryLimit, 0) : 0;
            ASCLibraryPublisher::Request request;
            for (const auto &[image, target] : members) {
                // Images and targets are parallel lists: entry i of one belongs to entry i of the
                // other, so both are filled in the same pass.
                request.images.push_back(image);
                request.targets.push_back(target);
            }
            request.libraryID = libraryID;
            request.localizationID = localizationID;
            // A last look at the version just before existing placements are replaced; if the read
            // throws, the hook fails with it. It captures by value, so it does not depend on this
            // frame.
            request.beforeReplacing = [client, versionID, platform](CancellationToken check) -> QCoro::Task<> {
                auto again = client->fetchVersion(versionID, platform, check);
                (void)co_await again;
            };
            request.log = log;
            if (progress) {
                // The publisher counts within its group, while the caller wants the whole run.
                // With groups of 4 and 3, the second group's 2 is reported as 6 of 7. The group's
                // own total is ignored.
                request.onStaged = [progress, verified, total](int done, int) { progress(*verified + done, total); };
            }
            request.onEvent = events;
            if (const auto preset = ArtboardSizePreset::withID(members.front().first.presetID))
                request.displayName = ascDisplaySizeName(*preset);
            request.locale = *locale;
            request.rollBackStalls = budget != 0;
            while (true) {
                try {
                    // Each attempt gets its own copy, because publish consumes what it is given
                    // and the original is needed again after a stall.
                    ASCLibraryPublisher::Request attempt = request;
                    auto publishing = publisher.publish(std::move(attempt), token);
                    (void)co_await publishing;
                    break;
                } catch (const ASCLibraryPublisher::RolledBackStall &stall) {
                    --budget;
                    // A cancellation that arrived during the stalled attempt ends the run here,
                    // before a retry is announced.
                    token.throwIfCancelled();
                    if (log) {
                        log(QStringLiteral("Apple left %1 image(s) unprocessed after %2s. The previous placements were "
                                           "restored. Trying again with fresh transfers for the stalled images\u2026")
                                .arg(stall.pending)
                                .arg(stall.elapsed));
                    }
                    // Once the budget is used up, the next attempt no longer asks for a rollback.
                    request.rollBackStalls = budget >= 1;
                }
            }
            *verified += int(members.size());
            if (log) {
                log(QStringLiteral("Verified %1 screenshot(s) in %2 for %3.")
                        .arg(members.size())
                        .arg(groupID, *locale));
            }
        });
        // The failure is taken as a value, so that the held count and the step can be recorded
        // before deciding what to throw.
        const std::exception_ptr unplaced = (co_await publishingTheGroup).failure;
        // Added whether the group succeeded or not, so placements held by a failed group are
        // counted too. This is separate from the verified count that is returned.
        counts->placed += publisher.heldCount;
        if (unplaced) {
            failure = namingTheGroup(unplaced, publisher.step, members.front().first, groupID, token);
            // Later groups are not attempted after a failure.
            break;
        }
    }
    if (failure) {
        // With nothing verified the failure is thrown as it is. If a first group of 4 succeeded
        // and the second failed, the caller gets a partial failure carrying 4 and the reason.
        if (*verified == 0)
            std::rethrow_exception(failure);
        throw ASCPartialUploadFailure(*verified, ascErrorDescription(failure));
    }

    if (platform.toUpper() == QLatin1String("IOS")) {
        std::optional<std::vector<ASCLibraryClient::Placement>> medium;
        // This check only informs the user. The uploads are already verified, so any error in the
        // read, even a cancellation, becomes a log line and does not fail the run.
        try {
            std::optional<QString> type = QStringLiteral("APP_SCREENSHOT");
            std::optional<QString> group = QStringLiteral("IPHONE_DYNAMIC_ISLAND_MEDIUM_PROFILE");
            auto reading = client->placements(localizationID, type, group, token);
            medium = co_await reading;
        } catch (...) {
            medium.reset();
        }
        if (!medium) {
            if (log)
                log(QStringLiteral(
                    "Uploads verified. Required medium coverage could not be refreshed; check App Store Connect."));
        } else if (log) {
            // A placement counts only if it has an image and its state is in the list above. One
            // such placement is enough, and an empty list means that coverage is missing.
            const bool covered = std::any_of(medium->begin(), medium->end(), [](const auto &placement) {
                return placement.imageID && ascMediumCoverageStates().contains(placement.state);
            });
            log(covered ? QStringLiteral("Required medium iPhone screenshots: confirmed in App Store Connect for %1.")
                              .arg(*locale)
                        : QStringLiteral("Required medium iPhone screenshots are still missing for %1. Optional "
                                         "uploads do not satisfy this requirement.")
                              .arg(*locale));
        }
    }
    co_return *verified;
}
