/*
 * Replaces the Apple Watch screenshots of the chosen languages in one run and then sends their
 * texts. publishAppleWatch() drives it: watchTargets() checks the whole selection,
 * renderWatchBatch() renders one language at a time, the library replacement uploads and places
 * the files, and sendWatchTexts() follows only a replacement without error or cancellation.
 * Exceptions from these steps are captured and turned into the result that recordWatchOutcome()
 * reports. The locale ties the steps together: it names the staging subfolder, the batch and the
 * localization.
 */
#include "appstore/ASCAPIError.h"
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryRecoveryJournal.h"
#include "appstore/ASCPublishRun.h"
#include "appstore/ASCWatchLibraryReplacement.h"
#include "appstore/AppASCSettings.h"
#include "appstore/AppStoreServices.h"
#include "appstore/UploadStagingFolder.h"
#include "appstore/VXExporterASC.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/FileLocations.h"
#include "platform/TaskOutcome.h"
#include "render/export/ExportProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {

using Watch = ASCWatchScreenshotReplacement;

// Caps both the planned total and the batch that is rendered; with two different caps the progress
// could not match its total. 14 artboards count and render as 10.
constexpr std::size_t watchScreenshotsPerLanguage = 10;

// Looks the text up in the translation context VXExporterASC. The comment takes part in the
// lookup, so changing it here alone can lose a translation. Without a translation the source text
// comes back.
QString watchText(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("VXExporterASC", text, comment);
}

// Rethrows to find out the type, so error must hold an exception. A replacement failure and an API
// error bring their own words; another type gets the general description.
QString stopText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Watch::Failure &failure) {
        return failure.message;
    } catch (const ASCAPIError &e) {
        return e.errorDescription();
    } catch (...) {
    }
    return ascErrorDescription(error);
}

// What the export wrote must be a plain file inside the locale's private folder: a link
// or anything outside would have the run read and send bytes it did not render.
void checkStagedFile(const QString &path, const QString &folder)
{
    // cleanPath folds ".." parts, so a path cannot begin with the folder's name and still lead out
    // of it.
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The closing slash matters: without it /tmp/it-2/a.png would pass for a file in /tmp/it.
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    struct stat status {
    };
    // lstat does not follow a link, so a link in the file's place is seen as one and refused.
    if (!cleaned.startsWith(root) || ::lstat(QFile::encodeName(cleaned).constData(), &status) != 0
        || !S_ISREG(status.st_mode))
        throw Watch::Failure(
            watchText("Apple Watch screenshots must be PNG images with supported portrait dimensions."));
}

// The outcome screen, the log's last lines, the counters and the notices of a Watch run.
void recordWatchOutcome(VXExporterASC &sheet, const Watch::Result &result, int total, const QStringList &failures)
{
    const AppStoreServices &services = AppStoreServices::current();
    const int replaced = result.replacedScreenshotCount();
    // Holds after an error or a cancellation too: screenshots replaced before the stop still go
    // into the counters.
    if (replaced >= 1) {
        sheet.state().animatedTally.set(double(services.uploadedDesignsCount ? services.uploadedDesignsCount() : 0));
        if (services.addUploadedDesigns)
            services.addUploadedDesigns(replaced);
    }
    const QString counts = watchText("Verified %1 of %2 Apple Watch screenshots. %3 newly uploaded.",
        "Apple Watch publish outcome. Verified count, planned total, newly uploaded count")
                               .arg(result.verifiedScreenshotCount())
                               .arg(total)
                               .arg(replaced);
    // The counts and the summary share one line; an empty summary is dropped so that no space
    // trails behind the counts.
    QStringList parts { counts, result.summary() };
    parts.removeAll(QString());
    // One line per language whose texts failed; the log alone keeps recovery records' files.
    QStringList lines { parts.join(QLatin1Char(' ')) };
    lines += failures;
    lines.removeAll(QString());
    const QString message = lines.join(QLatin1Char('\n'));
    // Only the outcome screen and the failure notice get this shortened text. The log lines below
    // are taken from lines, which still name the recovery record.
    const QString shown = ascWithoutRecoveryRecord(message);
    // One language with failed texts is enough to make the run incomplete, even when each
    // screenshot was verified.
    const bool success = !result.error && !result.cancelled && failures.isEmpty();
    const QString title = success ? watchText("Done. We're golden.",
                              "Publish success title. Short and celebratory; 'golden' is a light bakery "
                              "pun, adapt for warmth rather than literally")
                                  : watchText("Apple Watch publish incomplete");
    sheet.state().publishOutcome.set(VXExporterASC::PublishOutcome { success, title, shown, replaced });
    for (const QString &line : lines)
        sheet.appendStatus(line);
    if (success) {
        // The bar is filled only on success; after a stop it stays where the run left it.
        sheet.state().publishFraction.set(1.0);
        if (services.postUploadComplete)
            services.postUploadComplete(replaced, sheet.publishVersionString(), QStringLiteral("Apple Watch"));
        AppAnalytics::capture(QStringLiteral("asc_publish_completed"),
            { { QStringLiteral("screenshot_count"), QString::number(replaced) },
                { QStringLiteral("locale_count"), QString::number(result.verified.size()) },
                { QStringLiteral("includes_metadata"),
                    sheet.includesMetadata() ? QStringLiteral("true") : QStringLiteral("false") } });
    } else if (!result.cancelled && services.postUploadFailed) {
        // A cancelled run gets its outcome and log lines but no notice.
        services.postUploadFailed(shown);
    }
}

// Gives each size once, so ten artboards of one size make a set of one. The first artboard without
// a supported size throws.
QSet<Watch::Size> watchSizesOf(const VXExporterASC::Artboards &artboards)
{
    QSet<Watch::Size> sizes;
    for (const auto &artboard : artboards) {
        const auto [width, height] = ascPixelSize(*artboard);
        const auto size = Watch::sizeFor(int(width), int(height));
        if (!size)
            throw Watch::Failure(
                watchText("Apple Watch screenshots must be PNG images with supported portrait dimensions."));
        sizes.insert(*size);
    }
    return sizes;
}

} // namespace

// Checks the selection as a whole: each language has a locale of its own, each has at least one
// artboard, and all artboards share one size. The first broken rule throws, so the caller gets a
// complete list or none.
std::vector<ASCPublishRun::WatchTarget> ASCPublishRun::watchTargets() const
{
    std::vector<WatchTarget> targets;
    QSet<QString> seenLocales;
    QSet<Watch::Size> sizes;
    for (const std::optional<QString> &key : m_sheet.targetLocaleKeys()) {
        // No key stands for the base language, and en-US takes its place when that is not set
        // either.
        const QString code = key ? *key : m_sheet.baseLanguageCode().value_or(QStringLiteral("en-US"));
        const std::optional<QString> locale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(code));
        // Two languages on one locale would share a staging folder and replace the same
        // localization's screenshots twice.
        if (!locale || seenLocales.contains(*locale))
            throw Watch::Failure(
                watchText("Each selected language must map to a different App Store Connect localization."));
        seenLocales.insert(*locale);
        Artboards artboards = m_sheet.eligibleArtboards(key, Platform::watchOS);
        if (artboards.empty())
            throw Watch::Failure(
                watchText("Add Apple Watch screenshots for ") + *locale + watchText(" before replacing them."));
        // Every Watch artboard counts, also those past the tenth that never render.
        sizes.unite(watchSizesOf(artboards));
        // artboards is moved from here, so its sizes have to be collected before this line.
        targets.push_back({ key, *locale, std::move(artboards) });
    }
    // Should this call return, the size test below still stops an empty selection, since zero
    // sizes is not one size.
    if (targets.empty())
        (void)Watch::validateSelection({});
    if (sizes.size() != 1) {
        // The sizes are gathered again, this time per language, because the mismatch message needs
        // to know which language has which.
        std::vector<std::pair<QString, QSet<Watch::Size>>> selection;
        for (const WatchTarget &target : targets)
            selection.emplace_back(target.locale, watchSizesOf(target.artboards));
        throw Watch::Failure(Watch::sizeMismatchMessage(selection));
    }
    return targets;
}

// The parameters come by value: the coroutine keeps its copies while it is suspended, whereas a
// reference could outlive what it names.
QCoro::Task<std::vector<Watch::File>> ASCPublishRun::renderWatchBatch(WatchTarget target, QString stagingFolder)
{
    // Takes the first ten in the given order, or all of them when there are fewer.
    const Artboards batch(target.artboards.begin(),
        target.artboards.begin() + std::ptrdiff_t(std::min(target.artboards.size(), watchScreenshotsPerLanguage)));
    const int batchSize = int(batch.size());
    // The locale becomes a folder name, so it must be a plain file name before the folder is made.
    // An empty staging path ends in the same exception.
    const QString folder = stagingFolder.isEmpty() ? QString() : stagingFolder + QLatin1Char('/') + target.locale;
    if (folder.isEmpty() || !FileLocations::isPlainFileName(target.locale)
        || !FileLocations::ensurePrivateDirectory(folder))
        throw std::runtime_error("The private folder for the rendered screenshots could not be made.");

    m_sheet.state().publishPhase.set(PublishPhase::Rendering { target.locale, 0, batchSize });
    VXLiveExportPipeline::ExportOptions options;
    options.includeBackground = true;
    options.includeTextAndImages = true;
    options.scale = 1.0;
    options.languageCode = m_sheet.baseLanguageCode();
    // The locale and the count are copied into the callback. The sheet is held as a pointer, so it
    // has to outlive the export.
    options.progress = [sheet = &m_sheet, locale = target.locale, batchSize](
                           const ExportProgress &report) { sheet->setRenderingPhase(report, locale, batchSize); };
    // The context holds the language's artboards past the cap as well, while only the batch is
    // exported.
    options.context = VXLiveExportPipeline::Artboards(target.artboards.begin(), target.artboards.end());
    options.notifyOnCompletion = false;
    options.forceOpaque = true;
    options.cancellation = m_token;
    const ExportPipelinePort port = m_sheet.pipeline();
    auto exporting = port.exportArtboards(VXLiveExportPipeline::Artboards(batch.begin(), batch.end()), folder, options);
    const QStringList paths = co_await exporting;
    // One path per artboard is required; with fewer, the set sent for this language would have
    // gaps.
    if (paths.size() != batchSize)
        throw ASCAPIError::invalidResponse();
    std::vector<Watch::File> files;
    for (const QString &path : paths) {
        // Each path passes the check before fromURL gets it, and the files keep the order of the
        // paths.
        checkStagedFile(path, folder);
        files.push_back(Watch::File::fromURL(path));
    }
    // Moves on by a whole batch once its files have passed the checks: batches of 10 and 3 add 10
    // and then 3.
    if (const auto rendered = m_sheet.renderProgress())
        m_sheet.state().renderProgress.set(Progress { rendered->current + batchSize, rendered->total });
    m_sheet.refreshPublishFraction(0, 0);
    m_sheet.appendStatus(target.locale + QStringLiteral(": Staged and validated ") + QString::number(batchSize)
        + QStringLiteral(" Watch screenshots."));
    co_return files;
}

// Goes through the languages one by one and returns a line for each that failed; a failure does
// not keep the next language from being tried. A cancellation leaves by exception instead, and
// then no list is returned.
QCoro::Task<QStringList> ASCPublishRun::sendWatchTexts(
    QString versionID, std::vector<WatchTarget> targets, std::function<QString()> makeToken)
{
    QStringList failures;
    for (const WatchTarget &target : targets) {
        m_token.throwIfCancelled();
        m_sheet.state().publishPhase.set(PublishPhase::Metadata { target.locale });
        AppStoreMetadataEntry entry;
        // Without a store the entry keeps its default values, and textsToSend decides what to make
        // of it.
        if (const AppStoreMetadataStoring *store = m_sheet.environment().appStoreMetadata)
            entry = store->entry(target.languageKey);
        const AppStoreMetadataEntry prepared
            = AppStoreMetadataText::removingHiddenCharacters(entry).preparedForUpload();
        const auto sent = textsToSend(prepared);
        // Having nothing to send is not a failure: the language is passed over without a log line.
        if (!sent)
            continue;
        const ASCAPIClient::LocalizationTexts &texts = *sent;
        // Tells a failure report how far this language got. It changes right before the request
        // that writes the texts, so an error while the localization is looked up says that no text
        // was sent.
        QString step = QStringLiteral("While preparing the localization; no text was sent.");
        // Awaited at once, so the step it names outlives it.
        auto sending = captured([&]() -> QCoro::Task<> {
            // Asked for once per language and used for both of its requests.
            const QString jwt = makeToken();
            const ASCAPIClient texter = m_sheet.makeClient();
            auto ensuring = texter.ensureVersionLocalization(versionID, target.locale, jwt, m_token);
            const QString localizationID = co_await ensuring;
            step = QStringLiteral("While updating texts; App Store Connect does not show the new texts.");
            auto updating = texter.updateVersionLocalization(localizationID, texts, jwt, m_token);
            co_await updating;
        });
        const std::exception_ptr failure = (co_await sending).failure;
        if (!failure) {
            m_sheet.appendStatus(target.locale + QStringLiteral(": Updated metadata."));
            continue;
        }
        // Tested before the type of the error, so that a cancelled request is not listed as a
        // failed language.
        if (m_token.isCancelled() || ascIsPublishCancellation(failure))
            std::rethrow_exception(failure);
        // An API error is reported together with the step it reached; another exception
        // contributes only its description.
        if (const auto *error = failureAs<ASCAPIError>(failure))
            failures.append(target.locale + QStringLiteral(": ") + reportMetadataFailure(*error, target.locale, step));
        else
            failures.append(target.locale + QStringLiteral(": ") + ascErrorDescription(failure));
    }
    co_return failures;
}

// result, total and failures live outside the captured work, so that whatever was reached before a
// stop can still be reported.
QCoro::Task<> ASCPublishRun::publishAppleWatch(QString versionID, AppASCSettings *settings, QString accountID)
{
    UploadStagingFolderRemoval staging;
    // Declared ahead of the captured work, staging also outlives the batches whose files lie in
    // its folder. An empty path is caught later, in renderWatchBatch.
    staging.path = makeUploadStagingFolder();
    Watch::Result result;
    int total = 0;
    QStringList failures;
    // Asks the settings for a token at each call, so a long run does not depend on the lifetime of
    // its first one. Null settings throw only when a token is asked for. The pointer is kept as it
    // is, so the settings have to outlive the run.
    const std::function<QString()> makeToken = [settings, accountID] {
        if (!settings)
            throw ASCAPIError::missingCredentials();
        return settings->makeJWT(accountID, AppASCSettings::tokenLifetime);
    };

    // Awaited at once, so the run's locals it names outlive it.
    auto publishing = captured([&]() -> QCoro::Task<> {
        // Every language is checked before anything renders or is sent.
        const std::vector<WatchTarget> targets = watchTargets();
        // Adds up the capped counts: 12 and 3 artboards give 10 + 3 = 13. If watchTargets throws,
        // total stays 0.
        for (const WatchTarget &target : targets)
            total += int(std::min(target.artboards.size(), watchScreenshotsPerLanguage));
        m_sheet.state().renderProgress.set(Progress { 0, total });
        m_sheet.state().uploadProgress.set(Progress { 0, total });

        // Rendering is finished for the whole selection before the library client is made, so a
        // failed render ends the run before a replacement starts.
        std::vector<std::pair<QString, std::vector<Watch::File>>> batches;
        for (const WatchTarget &target : targets) {
            m_token.throwIfCancelled();
            auto rendering = renderWatchBatch(target, staging.path);
            batches.emplace_back(target.locale, co_await rendering);
        }

        m_sheet.state().publishPhase.set(PublishPhase::Preparing {});
        const ASCAPIClient client = m_sheet.makeClientTellingOutages();
        const std::shared_ptr<ASCLibraryClient> library = client.makeLibraryClient(makeToken);
        library->onWait = [sheet = &m_sheet](const QString &line) { sheet->appendStatus(line); };
        // The event callback holds its own share of this table, so the counts carry over from one
        // event to the next for as long as the callback lives.
        const auto uploaded = std::make_shared<QHash<QString, int>>();
        // batches is moved away here, while targets stays whole because the texts need it
        // afterwards.
        auto replacing = ASCWatchLibraryReplacement::replace(
            versionID, m_sheet.selectedAppID(), std::move(batches), library, client,
            [sheet = &m_sheet, uploaded](
                Watch::Event event) { return sheet->applyWatchEvent(std::move(event), uploaded); },
            [sheet = &m_sheet](const QString &line) { sheet->appendStatus(line); }, m_token);
        result = co_await replacing;

        // replace can report a stop in its result without throwing, so both flags are tested here
        // before texts are sent.
        if (!result.error && !result.cancelled && m_sheet.includesMetadata()) {
            auto sending = sendWatchTexts(versionID, targets, makeToken);
            failures = co_await sending;
        }
    });
    const std::exception_ptr stop = (co_await publishing).failure;

    // If the exception came from the texts, result still holds what replace returned, and those
    // screenshots are counted. If it came earlier, result is as it was constructed.
    if (stop) {
        if (m_token.isCancelled() || ascIsPublishCancellation(stop)) {
            // The flag also keeps recordWatchOutcome from sending a failure notice.
            result.cancelled = true;
            result.error = watchText("Publishing was cancelled. Some screenshot changes may already have completed.");
        } else {
            result.error = stopText(stop);
        }
    }
    recordWatchOutcome(m_sheet, result, total, failures);
}
