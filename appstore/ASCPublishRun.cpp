/*
 * Carries out one publish to App Store Connect: after the start checks it walks the target
 * languages in order, sends each one's texts, renders its artboards into a staging folder and
 * uploads the images. The stages are coroutines that answer true to go on with the next language
 * and false to end the run, which they do for cancellation alone. Other failures in a stage are
 * carried as exception_ptr values, logged and entered in m_tally, so one bad language does not
 * stop the rest. A run that gets past the language loop uncancelled ends with recordOutcome and
 * writeSummary; run() then resets the sheet.
 */
#include "appstore/ASCPublishRun.h"

#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCScreenshotUpload.h"
#include "appstore/AppASCSettings.h"
#include "appstore/AppStoreServices.h"
#include "appstore/UploadStagingFolder.h"
#include "appstore/VXExporterASC.h"
#include "appstore/metadata/AppStoreMetadataField.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/TaskOutcome.h"
#include "render/export/ExportProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Makes the account's bearer token into jwt; its failure is answered, not thrown.
std::exception_ptr madeToken(const AppASCSettings &settings, const QString &accountID, QString &jwt)
{
    try {
        jwt = settings.makeJWT(accountID, AppASCSettings::tokenLifetime);
    } catch (...) {
        return std::current_exception();
    }
    // An empty pointer means the token was made. Callers keep it in the same variable that later
    // holds network failures, so a single test covers both.
    return {};
}

// The step a metadata failure stopped at, and what to do, after the failure's own words.
QString metadataRetryNote(const QString &step)
{
    // Starts with a space because callers append it directly to the failure's description.
    return QLatin1Char(' ') + step + QStringLiteral(" Publish the metadata again once that is resolved.");
}

// Tells the one refusal that preflightAppInfoLocalization can cure from every other failure. The
// pointer must not be null, since rethrowing a null exception_ptr is undefined; callers test it
// first.
bool isNotListedForLocalization(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        const int status = e.status();
        // Status and wording must both fit: a 409 whose message says "Not Listed for Localization"
        // matches through the lower-casing, a 404 with the same words does not. The message may be
        // absent, so it is tested before it is dereferenced.
        return e.kind() == ASCAPIError::Kind::http && (status == 400 || status == 409 || status == 422) && e.message()
            && e.message()->toLower().contains(QLatin1String("not listed for localization"));
    } catch (...) {
    }
    return false;
}

QString appInfoRefusalHint(const QString &locale)
{
    return QStringLiteral("Your API key isn\u2019t authorized to add App Information localizations. Add '%1' under "
                          "App Information \u2192 Localizable Information in App Store Connect, or grant this key "
                          "App Manager access to this app.")
        .arg(locale);
}

// A refusal arrives either as its own error kind or as a plain HTTP error with status 401 or 403;
// both count. As above, the pointer must not be null.
bool isAuthorizationRefusal(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        return e.kind() == ASCAPIError::Kind::unauthorized
            || (e.kind() == ASCAPIError::Kind::http && (e.status() == 401 || e.status() == 403));
    } catch (...) {
    }
    return false;
}

// Only for nouns that take a plain "s": 1 gives "1 image", 0 gives "0 images" and 3 gives "3
// images".
QString plural(int count, const QString &singular)
{
    return QString::number(count) + QLatin1Char(' ') + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// The wait notice writes its line into the sheet's connectionNotice through a plain pointer, so
// the sheet has to outlive this run.
ASCPublishRun::ASCPublishRun(VXExporterASC &sheet, CancellationToken token)
    : m_sheet(sheet)
    , m_token(std::move(token))
    , m_textWait(Scheduler::mainThread(),
          [sheet = &sheet](const std::optional<QString> &line) { sheet->state().connectionNotice.set(line); })
{
}

// Answers nullopt when there is nothing to send, which runMetadataStage takes as "no metadata
// provided". Otherwise an empty field stays unset instead of going out as an empty string: an
// entry with only whatsNew yields texts with whatsNew alone.
std::optional<ASCAPIClient::LocalizationTexts> ASCPublishRun::textsToSend(const AppStoreMetadataEntry &prepared)
{
    if (prepared.description.isEmpty() && prepared.promotionalText.isEmpty() && prepared.whatsNew.isEmpty())
        return std::nullopt;
    ASCAPIClient::LocalizationTexts texts;
    if (!prepared.description.isEmpty())
        texts.description = prepared.description;
    if (!prepared.promotionalText.isEmpty())
        texts.promotionalText = prepared.promotionalText;
    if (!prepared.whatsNew.isEmpty())
        texts.whatsNew = prepared.whatsNew;
    return texts;
}

// Books a language whose render or upload failed, including what was placed before the failure.
// With listSize 5 and held 3, totalUploaded grows by 3 and notUploadedCount by 2, and the language
// stands in both the uploaded and the failed list. With held 0 it is listed as failed only.
void ASCPublishRun::failLanguage(const QString &displayName, int listSize, int held, const QString &cause)
{
    m_uploadFailures.append({ displayName, cause });
    m_tally.totalUploaded += held;
    // Clamped at zero so that a held count above the list size cannot lower the total.
    m_tally.notUploadedCount += std::max(listSize - held, 0);
    if (held > 0 && !m_tally.uploadedLanguages.contains(displayName))
        m_tally.uploadedLanguages.append(displayName);
    m_tally.failedLanguages.append(displayName);
    m_sheet.advanceUploadProgress(held);
}

// --- The run ---

QCoro::Task<> ASCPublishRun::run()
{
    // publish() returns from many places, so the reset sits here, behind all of them. m_started is
    // still false when it returned because another publish was under way or a start check failed;
    // a reset then would disturb the state of that other run.
    auto publishing = publish();
    co_await publishing;
    // The one ending of every run that got past its start checks.
    if (m_started)
        m_sheet.resetAfterPublish();
}

QCoro::Task<> ASCPublishRun::publish()
{
    // Tested before anything is logged or changed, so a second start leaves no trace. Nothing
    // suspends between this test and switchPublishing(true) in beginPublishing, so on one thread
    // no other run can slip in between.
    if (m_sheet.isPublishing())
        co_return;
    m_tally.startTime = m_sheet.clock()->wallNow();
    m_sheet.appendStatus(QStringLiteral("Starting publish\u2026"));
    AppASCSettings *asc = m_sheet.environment().asc;
    // asc may still be null here. passesStartChecks turns that away, and the stages rely on it:
    // they dereference asc without asking again.
    const QString accountID = asc ? asc->activeAccountID().value_or(QString()) : QString();
    if (!passesStartChecks(asc, accountID))
        co_return;
    beginPublishing();
    const Platform platform = m_sheet.publishPlatform();
    const bool images = m_sheet.includesImages();
    const bool metadata = m_sheet.includesMetadata();
    // Kept for runUploadStage, which prepares the store localization itself when no metadata stage
    // has done so.
    m_sendsTexts = metadata;
    // Watch images take a route of their own and leave here, so the language loop, the staging
    // folder and the two summary calls below are not reached. A watchOS run with metadata alone
    // goes through the ordinary loop.
    if (images && platform == Platform::watchOS) {
        auto watch = publishAppleWatch(m_sheet.selectedVersionID().value_or(QString()), asc, accountID);
        co_await watch;
        co_return;
    }
    planProgress(platform, images);
    if (m_token.isCancelled()) {
        m_sheet.appendStatus(QStringLiteral("Publish cancelled."));
        co_return;
    }
    // Declared outside the loop so that it lives until every language has rendered and uploaded. A
    // path that comes back empty is not handled here: renderForUpload throws on it, and the
    // language is booked as failed.
    UploadStagingFolderRemoval staging;
    if (images)
        staging.path = makeUploadStagingFolder();
    // The languages are fixed in a local copy, because the loop suspends at each one and the
    // selection in the sheet must not shift the walk.
    const std::vector<std::optional<QString>> keys = m_sheet.targetLocaleKeys();
    for (const auto &key : keys) {
        if (m_token.isCancelled()) {
            m_sheet.appendStatus(QStringLiteral("Publish cancelled."));
            co_return;
        }
        // On false the stage has already logged its own cancellation line, so the run leaves
        // without another one and without a summary.
        auto publishing = publishLanguage(key, { platform, images, metadata }, accountID, staging.path);
        if (!co_await publishing)
            co_return;
    }
    // Catches a cancellation that came while the last language was finishing and that no stage
    // noticed.
    if (m_token.isCancelled()) {
        m_sheet.appendStatus(QStringLiteral("Publish cancelled."));
        co_return;
    }
    recordOutcome();
    writeSummary();
}

// Reports the first thing that is lacking and stops there, so the user sees one line at a time. It
// must only log: run() does not reset the sheet after a failed check, so any state changed here
// would stay.
bool ASCPublishRun::passesStartChecks(AppASCSettings *asc, const QString &accountID)
{
    if (!asc || !asc->hasCompleteCredentials(accountID)) {
        m_sheet.appendStatus(QStringLiteral(
            "Missing credentials. Add or finish an App Store Connect account in Settings \u203a Integrations."));
        return false;
    }
    if (!m_sheet.selectedAppID()) {
        m_sheet.appendStatus(QStringLiteral("Select an app (Bundle ID)."));
        return false;
    }
    if (!m_sheet.selectedVersionID() || m_sheet.publishVersionString().isEmpty()) {
        m_sheet.appendStatus(QStringLiteral("Select a version."));
        return false;
    }
    if (m_sheet.targetLocaleKeys().empty()) {
        m_sheet.appendStatus(QStringLiteral("Select at least one localization to publish."));
        return false;
    }
    if (const auto blocker = m_sheet.publishBlocker()) {
        m_sheet.appendStatus(m_sheet.blockerMessage(*blocker));
        return false;
    }
    return true;
}

// Clears what an earlier run left in the sheet's state. Once switchPublishing(true) is called the
// sheet counts as busy, and m_started is set directly after it so that run() undoes it.
void ASCPublishRun::beginPublishing()
{
    // The stored function may be empty, hence the test before the call.
    if (const auto &cancelPreview = m_sheet.cancelPreviewRender())
        cancelPreview();
    m_sheet.switchPublishing(true);
    m_started = true;
    m_sheet.state().uploadProgress.set(std::nullopt);
    m_sheet.state().publishPhase.set(PublishPhase {});
    m_sheet.state().publishFraction.set(std::nullopt);
    m_sheet.state().cancelRequested.set(false);
    m_sheet.state().publishOutcome.set(std::nullopt);
}

// Plans the totals over all languages from the same two lists that uploadList joins: two languages
// with 5 artboards and 1 creative asset each give 12, shown as 0 of 12. A run without images
// clears both counters instead of showing 0 of 0.
void ASCPublishRun::planProgress(Platform platform, bool images)
{
    int planned = 0;
    for (const auto &key : m_sheet.targetLocaleKeys())
        planned += int(
            m_sheet.eligibleArtboards(key, platform).size() + m_sheet.creativeAssetTargets(key, platform).size());
    if (images) {
        m_sheet.state().uploadProgress.set(Progress { 0, planned });
        m_sheet.state().renderProgress.set(Progress { 0, planned });
    } else {
        m_sheet.state().uploadProgress.set(std::nullopt);
        m_sheet.state().renderProgress.set(std::nullopt);
    }
    m_sheet.refreshPublishFraction(0, 0);
}

QCoro::Task<bool> ASCPublishRun::publishLanguage(
    std::optional<QString> key, RunKind kind, QString accountID, QString stagingPath)
{
    const Platform platform = kind.platform;
    const PublishLanguage language = m_sheet.publishLanguage(key);
    const QString &name = language.displayName;
    // A code without a store locale is skipped with true: it is logged, but neither ends the run
    // nor counts as a failure.
    if (!language.locale) {
        m_sheet.appendStatus(name,
            QStringLiteral("Skipping. The locale code '%1' cannot be mapped to an App Store Connect localization.")
                .arg(language.code));
        co_return true;
    }
    // Case alone is not worth a line: code "en-us" with locale "en-US" stays silent, "de" with
    // "de-DE" is logged.
    if (language.locale->compare(language.code, Qt::CaseInsensitive) != 0)
        m_sheet.appendStatus(name, QStringLiteral("Mapped '%1' to '%2'.").arg(language.code, *language.locale));
    if (m_token.isCancelled()) {
        m_sheet.appendStatus(name, QStringLiteral("Cancelled before metadata."));
        co_return false;
    }
    if (kind.metadata) {
        m_sheet.state().publishPhase.set(PublishPhase::Metadata { language.code });
        // Texts go before images. The stage answers true even when the texts failed, so the
        // screenshots are still sent.
        auto stage = runMetadataStage(language, accountID);
        if (!co_await stage)
            co_return false;
    }
    if (!kind.images)
        co_return true;
    if (m_token.isCancelled()) {
        m_sheet.appendStatus(name, QStringLiteral("Cancelled before rendering."));
        co_return false;
    }
    // Call this once per language, since uploadList also enters missing screenshots in the tally.
    // That has happened even if the list comes back empty and the language ends below.
    const Artboards list = uploadList(key, platform, name);
    if (list.empty()) {
        m_sheet.appendStatus(
            QStringLiteral("No eligible artboards for %1 at %2.").arg(name, m_sheet.platformStoreTitle(platform)));
        co_return true;
    }
    auto rendering = renderAndUpload(language, list, stagingPath, accountID);
    co_return co_await rendering;
}

ASCPublishRun::Artboards ASCPublishRun::uploadList(
    const std::optional<QString> &key, Platform platform, const QString &name)
{
    Artboards list = m_sheet.eligibleArtboards(key, platform);
    const Artboards artwork = m_sheet.creativeAssetTargets(key, platform);
    list.insert(list.end(), artwork.begin(), artwork.end());
    // The form holds a language short of screenshots back; one that became so during the
    // run counts what it lacks as not uploaded, so that the outcome does not call it done.
    if (const Artboards missing = m_sheet.missingScreenshots(key, platform); !missing.empty()) {
        QStringList titles;
        for (const auto &artboard : missing)
            titles.append(artboard->displayTitle());
        m_sheet.appendStatus(name,
            QStringLiteral("Missing %1: %2.")
                .arg(plural(int(missing.size()), QStringLiteral("screenshot")), titles.join(QStringLiteral(", "))));
        // Counted apart from the returned list, whose size renderAndUpload adds itself: 6 listed
        // and 2 missing raise expectedCount by 8 in all and notUploadedCount by 2 here.
        m_tally.expectedCount += int(missing.size());
        m_tally.notUploadedCount += int(missing.size());
        m_tally.failedLanguages.append(name);
    }
    return list;
}

// The parameters are taken by value because the coroutine suspends: a reference parameter would
// not be kept alive in its frame. The name below refers to the frame's own copy of language and
// stays valid across each co_await.
QCoro::Task<bool> ASCPublishRun::renderAndUpload(
    PublishLanguage language, Artboards list, QString stagingPath, QString accountID)
{
    const QString &name = language.displayName;
    const int count = int(list.size());
    m_tally.expectedCount += count;
    const QDateTime renderStart = m_sheet.clock()->wallNow();
    // Each language gets its own subfolder. Without a staging path the folder stays empty, as
    // joining would otherwise give a path at the root of the file system.
    const QString folder
        = stagingPath.isEmpty() ? QString() : stagingPath + QLatin1Char('/') + uploadFileTag(language.code);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    m_sheet.appendStatus(name, QStringLiteral("Rendering %1.").arg(plural(count, QStringLiteral("artboard"))));
    m_sheet.state().publishPhase.set(PublishPhase::Rendering { language.code, 1, count });
    std::vector<ASCAPIClient::ASCImage> rendered;
    auto rendering = captured([&] { return renderForUpload(list, folder, language.code); });
    std::exception_ptr renderFailure = (co_await rendering).into(rendered);
    if (renderFailure) {
        // The token is asked as well, because a render broken off by a cancellation may surface as
        // some other error and should still be told as cancelled.
        if (ascIsPublishCancellation(renderFailure) || m_token.isCancelled()) {
            m_sheet.appendStatus(name, QStringLiteral("Cancelled during render."));
            co_return false;
        }
        const QString cause = ascErrorDescription(renderFailure);
        m_sheet.appendStatus(name, QStringLiteral("Upload failed: ") + cause);
        // Nothing was placed yet, so the whole list counts as not uploaded.
        failLanguage(name, count, 0, cause);
        co_return true;
    }
    m_sheet.advanceRenderProgress(int(rendered.size()));
    // count goes along beside the images because fewer files than artboards may come back: 6
    // listed and 5 rendered leave 1 not uploaded, even if all 5 are placed.
    auto uploading = runUploadStage(language, count, std::move(rendered), renderStart, accountID);
    co_return co_await uploading;
}

// --- Metadata ---

ASCAPIClient ASCPublishRun::textsClient(const QString &name)
{
    ASCAPIClient client = m_sheet.makeClient();
    // The callback holds this, so a client made here must not be used after the run is gone.
    client.onAskedWait = [this, name](double seconds) {
        const auto words = [](double remaining) {
            return QStringLiteral(
                "App Store Connect limits how often it is asked: Glimmet sends the texts again in %1.")
                .arg(ASCLibraryClient::spanText(remaining));
        };
        // The log gets the wait once, at its full length. The notice gets the wording as a
        // function of the time remaining and the moment the wait ends, so its line can count down:
        // at now() 100 a wait of 30 seconds ends at 130.
        m_sheet.appendStatus(name, words(seconds));
        m_textWait.show(words, m_textWait.now() + seconds, true);
    };
    return client;
}

// Makes a token, ensures the version's localization, then updates the texts. One failure variable
// runs through all of it, and each step is taken only while it is null. Every ordinary failure
// adds one entry to metadataFailures and one to metadataFailureCauses, which keeps the two lists
// in step.
QCoro::Task<bool> ASCPublishRun::runMetadataStage(PublishLanguage language, QString accountID)
{
    // The line of a wait goes with the stage, however it ends.
    const struct TextWaitEnd {
        ASCWaitNotice &notice;
        ~TextWaitEnd() { notice.stop(true); }
    } textWaitEnd { m_textWait };
    const QString name = language.displayName;
    const QString locale = language.locale.value_or(QString());
    const QString versionID = m_sheet.selectedVersionID().value_or(QString());
    m_sheet.state().publishPhase.set(PublishPhase::Metadata { language.code });
    const AppStoreMetadataEntry prepared
        = AppStoreMetadataText::removingHiddenCharacters(m_sheet.metadataEntry(language)).preparedForUpload();
    // Judged after the cleaning, so a text that is empty once its hidden characters are gone
    // counts as not provided.
    const auto sent = textsToSend(prepared);
    QString jwt;
    QString localizationID;
    std::exception_ptr failure = madeToken(*m_sheet.environment().asc, accountID, jwt);
    // Where a failure stopped: named in its line with what it means for the texts.
    QString step = QStringLiteral("While preparing the localization; no text was sent.");
    if (!failure) {
        const ASCAPIClient client = textsClient(name);
        auto ensuring = captured([&] { return client.ensureVersionLocalization(versionID, locale, jwt, m_token); });
        failure = (co_await ensuring).into(localizationID);
    }
    // The failure is held as a value because this second attempt has to await, which C++ does not
    // allow inside a catch block. The preflight ends by ensuring the version localization again,
    // so its result fills localizationID, and a failure of its own replaces the first one.
    if (failure && isNotListedForLocalization(failure)) {
        failure = nullptr;
        auto preflight = captured([&] { return preflightAppInfoLocalization(language, jwt); });
        failure = (co_await preflight).into(localizationID);
        if (failure && isAuthorizationRefusal(failure)) {
            m_sheet.appendStatus(name, appInfoRefusalHint(locale));
        }
    }
    // A language without texts has no texts that failed, whatever became of its localization.
    if (!sent && !ascIsPublishCancellation(failure)) {
        m_sheet.appendStatus(name, QStringLiteral("No metadata provided. Skipping metadata update."));
        co_return true;
    }
    if (!failure) {
        for (const QString &cut : m_sheet.cutTexts(language))
            m_sheet.appendStatus(name, cut);
        // The dereference relies on the branch above having returned for a language without texts,
        // which needs ascIsPublishCancellation to answer false for a null failure.
        const ASCAPIClient::LocalizationTexts &texts = *sent;
        const ASCAPIClient client = textsClient(name);
        // A lost answer is read back by the client: a failure here means the texts are not shown.
        step = QStringLiteral("While updating texts; App Store Connect does not show the new texts.");
        auto updating = captured([&] { return client.updateVersionLocalization(localizationID, texts, jwt, m_token); });
        failure = (co_await updating).failure;
        if (!failure) {
            m_sheet.appendStatus(name, QStringLiteral("Updated metadata."));
            m_tally.metadataUpdated.append(name);
            co_return true;
        }
    }
    if (ascIsPublishCancellation(failure)) {
        m_sheet.appendStatus(name, QStringLiteral("Cancelled during metadata."));
        co_return false;
    }
    // Never null here, since success has returned above. It is rethrown only to sort it by type:
    // an ASCAPIError may name rejected characters, which reportMetadataFailure handles; anything
    // else gets the general line.
    try {
        std::rethrow_exception(failure);
    } catch (const ASCAPIError &error) {
        m_tally.metadataFailures.append({ name, reportMetadataFailure(error, name, step) });
        m_tally.metadataFailureCauses.append(ascFailureCause(failure));
    } catch (...) {
        const QString description = ascErrorDescription(failure);
        m_sheet.appendStatus(name, QStringLiteral("Metadata update failed: ") + description + metadataRetryNote(step));
        m_tally.metadataFailures.append({ name, description });
        m_tally.metadataFailureCauses.append(ascFailureCause(failure));
    }
    co_return true;
}

// Follows the IDs from the version to its app and on to the app's information record, adds the
// locale there if it is absent, then tries the version localization again and answers its ID.
// Nothing is caught here: both callers wrap the call in captured.
QCoro::Task<QString> ASCPublishRun::preflightAppInfoLocalization(PublishLanguage language, QString jwt)
{
    m_sheet.appendStatus(
        language.displayName, QStringLiteral("Preflight: ensuring App Information localization\u2026"));
    const QString locale = language.locale.value_or(QString());
    const QString versionID = m_sheet.selectedVersionID().value_or(QString());
    const ASCAPIClient client = m_sheet.makeClient();
    auto appFinding = client.appIDForVersion(versionID, jwt, m_token);
    const QString appID = co_await appFinding;
    auto infoFinding = client.appInfoID(appID, jwt, m_token);
    const QString appInfoID = co_await infoFinding;
    auto localesReading = client.appInfoLocales(appInfoID, jwt, m_token);
    const QStringList locales = co_await localesReading;
    // Compared without regard to case, so that a listed "pt-BR" is found for "pt-br" and no second
    // localization is requested.
    const bool listed = std::any_of(
        locales.begin(), locales.end(), [&](const QString &present) { return present.toLower() == locale.toLower(); });
    if (!listed) {
        auto creating = client.createAppInfoLocalization(appInfoID, locale, jwt, m_token);
        co_await creating;
    }
    const ASCAPIClient again = textsClient(language.displayName);
    auto ensuring = again.ensureVersionLocalization(versionID, locale, jwt, m_token);
    co_return co_await ensuring;
}

// Takes the same path as the start of runMetadataStage but drops the localization's ID, as the
// upload is given the version and locale instead. No failure is passed on, not even a
// cancellation: the upload gets the same token and meets it itself. Only an authorization refusal
// earns a line, because the user can act on it.
QCoro::Task<> ASCPublishRun::prepareLocalization(PublishLanguage language, QString jwt)
{
    const QString versionID = m_sheet.selectedVersionID().value_or(QString());
    const QString locale = language.locale.value_or(QString());
    const ASCAPIClient client = textsClient(language.displayName);
    auto ensuring = captured([&] { return client.ensureVersionLocalization(versionID, locale, jwt, m_token); });
    std::exception_ptr failure = (co_await ensuring).failure;
    if (!failure || !isNotListedForLocalization(failure))
        co_return;
    auto preflight = captured([&] { return preflightAppInfoLocalization(language, jwt); });
    failure = (co_await preflight).failure;
    if (failure && isAuthorizationRefusal(failure))
        m_sheet.appendStatus(language.displayName, appInfoRefusalHint(locale));
}

// Logs the failure and returns the shorter text that the tally keeps. For rejected characters the
// log line adds how to remove them, and step is not used; otherwise the line ends with step and
// the retry note.
QString ASCPublishRun::reportMetadataFailure(const ASCAPIError &error, const QString &label, const QString &step)
{
    // The metadata editors flag what is remembered.
    const std::optional<QString> rejected = AppStoreMetadataRejectionMemory::shared().rememberRejections(error);
    if (!rejected) {
        const QString text = error.errorDescription();
        m_sheet.appendStatus(label, QStringLiteral("Metadata update failed: ") + text + metadataRetryNote(step));
        return text;
    }
    m_sheet.appendStatus(label,
        *rejected
            + QStringLiteral(" Remove those characters in the sidebar under App Information \u203a App Store "
                             "Connect and publish again. The editor now flags them."));
    return *rejected;
}

// --- Render and upload ---

QCoro::Task<std::vector<ASCAPIClient::ASCImage>> ASCPublishRun::renderForUpload(
    Artboards artboards, QString folder, QString label)
{
    // mkpath also succeeds for a folder that exists, so repeating the caller's attempt costs
    // nothing, and this is the place where its failure is noticed.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("The private folder for the rendered screenshots could not be made.");
    VXLiveExportPipeline::Artboards list(artboards.begin(), artboards.end());
    VXLiveExportPipeline::ExportOptions options;
    options.includeBackground = true;
    options.includeTextAndImages = true;
    // This is the sheet's base language, not the one being published, which arrives here only
    // through the artboards and the label for progress.
    options.languageCode = m_sheet.baseLanguageCode();
    options.scale = 1.0;
    options.progress
        = [sheet = &m_sheet, label](const ExportProgress &report) { sheet->setPhaseOnMainActor(report, label); };
    options.context = list;
    options.notifyOnCompletion = false;
    // App Store Connect refuses screenshots that carry an alpha channel.
    options.forceOpaque = true;
    options.cancellation = m_token;
    const ExportPipelinePort port = m_sheet.pipeline();
    auto exporting = port.exportArtboards(list, folder, options);
    const QStringList paths = co_await exporting;
    std::vector<ASCAPIClient::ASCImage> images;
    // Files are paired with artboards by position, so the export must return them in list order.
    // The index is clamped: with 3 artboards a fourth path is paired with the last one. Testing
    // for an empty list keeps size() - 1 from wrapping around.
    for (qsizetype i = 0; i < paths.size() && !artboards.empty(); ++i) {
        const VXArtboard &artboard = *artboards[std::min(std::size_t(i), artboards.size() - 1)];
        QFile file(paths[i]);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("The rendered screenshot \u201c%1\u201d could not be read.")
                                         .arg(QFileInfo(paths[i]).fileName())
                                         .toStdString());
        // The bytes are read into memory here, so the upload no longer depends on the staged file.
        images.push_back(ascImageForArtboard(artboard, QFileInfo(paths[i]).fileName(), file.readAll()));
    }
    co_return images;
}

QCoro::Task<bool> ASCPublishRun::runUploadStage(PublishLanguage language, int listSize,
    std::vector<ASCAPIClient::ASCImage> images, QDateTime renderStart, QString accountID)
{
    const QString name = language.displayName;
    const int renderedCount = int(images.size());
    // Whole seconds, cut off: 2900 ms reads as 2s. The wall clock can be set back during a render,
    // so a negative span is shown as 0.
    const qint64 seconds = std::max<qint64>(renderStart.msecsTo(m_sheet.clock()->wallNow()) / 1000, 0);
    m_sheet.appendStatus(
        name, QStringLiteral("Rendered %1 in %2s.").arg(plural(renderedCount, QStringLiteral("image"))).arg(seconds));
    if (m_token.isCancelled()) {
        m_sheet.appendStatus(name, QStringLiteral("Cancelled before upload."));
        co_return false;
    }
    AppASCSettings *asc = m_sheet.environment().asc;
    QString jwt;
    std::exception_ptr failure = madeToken(*asc, accountID, jwt);
    // What App Store Connect holds of the language's images after its upload, whatever its
    // ending: what the outcome, the log and the counters count.
    int held = 0;
    const QString versionID = m_sheet.selectedVersionID().value_or(QString());
    const QString locale
        = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(language.code)).value_or(QString());
    // A run without texts prepares the localization as the texts' stage does: a language new
    // to the store is listed in App Information before its screenshots go. What fails here is
    // left to the upload, which names it at its step.
    if (!failure && !m_sendsTexts) {
        auto preparing = prepareLocalization(language, jwt);
        co_await preparing;
    }
    if (!failure) {
        m_sheet.appendStatus(name, QStringLiteral("Uploading %1.").arg(plural(renderedCount, QStringLiteral("image"))));
        m_sheet.state().publishPhase.set(PublishPhase::Uploading { language.code, 1, renderedCount });
        std::vector<ASCAPIClient::ASCImage> screenshots;
        std::vector<std::pair<ASCAPIClient::ASCImage, AssetPurpose>> artwork;
        for (ASCAPIClient::ASCImage &image : images) {
            // An image without a purpose, or with one that is not recognised, goes with the
            // screenshots. Only a known purpose other than screenshot sends it to the asset
            // library. The images are moved out, so the vector must not be read after this loop.
            const auto purpose = image.assetPurpose ? AssetPurpose::fromRawValue(*image.assetPurpose) : std::nullopt;
            if (purpose && *purpose != AssetPurpose(AssetPurpose::screenshot))
                artwork.emplace_back(std::move(image), *purpose);
            else
                screenshots.push_back(std::move(image));
        }
        if (!screenshots.empty()) {
            const ASCAPIClient client = m_sheet.makeClientTellingOutages();
            // done and total are shared so that the progress and stage callbacks work on the same
            // numbers. total is taken before the screenshots are moved into the call.
            const auto done = std::make_shared<int>(0);
            const auto total = std::make_shared<int>(int(screenshots.size()));
            const auto counts = std::make_shared<ASCAPIClient::UploadCounts>();
            auto uploading = captured([&] {
                return client.uploadScreenshots(jwt, versionID, locale, m_sheet.rawValue(m_sheet.publishPlatform()),
                    std::move(screenshots), m_sheet.uploadStatusCallback(name),
                    m_sheet.uploadProgressCallback(language.code, done, total),
                    m_sheet.uploadStageCallback(language.code, done, total), m_token, asc->makeDefaultJWT(accountID),
                    counts);
            });
            failure = (co_await uploading).failure;
            // Read whether or not the upload failed, which is why counts is shared and not a
            // return value: if 3 of 5 were placed before an error, held is 3.
            held = counts->placed;
        }
        // Artwork follows the screenshots one image at a time and stops at the first failure, also
        // one from the screenshots. With 4 screenshots placed and the second of 2 artworks
        // failing, held is 5 and failLanguage books 1 as not uploaded.
        for (auto &[image, purpose] : artwork) {
            if (failure)
                break;
            m_sheet.state().publishPhase.set(PublishPhase::Uploading { language.code, 1, 1 });
            const ASCAPIClient client = m_sheet.makeClientTellingOutages();
            const std::shared_ptr<ASCLibraryClient> library = client.makeLibraryClient(asc->makeDefaultJWT(accountID));
            library->onWait = [sheet = &m_sheet, name](const QString &message) { sheet->appendStatus(name, message); };
            auto uploading = captured(uploadImagesToAssetLibrary(
                image, purpose, versionID, locale, client, library,
                [sheet = &m_sheet, name](const QString &message) { sheet->appendStatus(name, message); }, m_token));
            failure = (co_await uploading).failure;
            if (!failure)
                ++held;
        }
    }
    if (failure) {
        // Tested before failLanguage so that a cancelled language is not listed as failed.
        // publish() then leaves before the outcome is recorded.
        if (ascIsPublishCancellation(failure)) {
            m_sheet.appendStatus(name, QStringLiteral("Cancelled during upload."));
            co_return false;
        }
        const QString cause = ascErrorDescription(failure);
        failLanguage(name, listSize, held, cause);
        m_sheet.appendStatus(name, QStringLiteral("Upload failed: ") + cause);
        co_return true;
    }
    // Success can still be partial: with listSize 6 and held 4, 4 count as uploaded and 2 as not,
    // and the language is entered in both lists.
    m_tally.totalUploaded += held;
    m_tally.notUploadedCount += std::max(listSize - held, 0);
    if (held > 0 && !m_tally.uploadedLanguages.contains(name))
        m_tally.uploadedLanguages.append(name);
    // A language that placed fewer than it sent is affected although nothing failed.
    if (held < listSize && !m_tally.failedLanguages.contains(name))
        m_tally.failedLanguages.append(name);
    // The language is finished even if fewer images were placed, so progress moves by the whole
    // list. Moving by held would leave the total from planProgress unreached.
    m_sheet.advanceUploadProgress(listSize);
    // The images App Store Connect holds now, not those sent: a capped group places fewer.
    m_sheet.appendStatus(QStringLiteral("\U0001F389 Uploaded %1 to %2 (%3, %4).")
                             .arg(plural(held, QStringLiteral("image")), m_sheet.publishVersionString(),
                                 m_sheet.platformDisplayName(), name));
    co_return true;
}
