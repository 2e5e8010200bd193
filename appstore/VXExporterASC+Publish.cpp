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
#include "canvas/AppStoreMetadataStoring.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "render/ExportProgress.h"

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

bool isNotListedForLocalization(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        const int status = e.status();
        return e.kind() == ASCAPIError::Kind::http && (status == 400 || status == 409 || status == 422) && e.message()
            && e.message()->toLower().contains(QLatin1String("not listed for localization"));
    } catch (...) {
    }
    return false;
}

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

QString plural(int count, const QString &singular)
{
    return QString::number(count) + QLatin1Char(' ') + singular + (count == 1 ? QString() : QStringLiteral("s"));
}

QString localizedNameList(const QStringList &names)
{
    return QLocale().createSeparatedList(names);
}

} // namespace

bool ascIsPublishCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    if (ascIsCancellation(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        return e.kind() == ASCAPIError::Kind::network && e.underlying() && ascIsPublishCancellation(e.underlying());
    } catch (...) {
    }
    return false;
}

void VXExporterASC::setPublishConnection(PublishConnection connection)
{
    m_connection = std::move(connection);
}

bool VXExporterASC::includesImages() const
{
    return uploadMode() != UploadMode::metadata;
}

bool VXExporterASC::includesMetadata() const
{
    return uploadMode() != UploadMode::images;
}

QString VXExporterASC::languageDisplayName(const QString &code)
{
    return LanguageDisplayName::name(code);
}

bool VXExporterASC::localeOrder(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(languageDisplayName(a).toCaseFolded(), languageDisplayName(b).toCaseFolded())
        < 0;
}

bool VXExporterASC::isLocaleSelected(const QString &key) const
{
    return selectedLocaleKeys().contains(key);
}

void VXExporterASC::setLocaleSelected(bool selected, const QString &key)
{
    QSet<QString> keys = selectedLocaleKeys();
    if (selected)
        keys.insert(key);
    else
        keys.remove(key);
    setSelectedLocaleKeys(std::move(keys));
}

std::vector<std::optional<QString>> VXExporterASC::targetLocaleKeys() const
{
    std::vector<std::optional<QString>> keys;
    const QSet<QString> &selected = selectedLocaleKeys();
    // "*BASE*" targets nothing in a document whose artboards are all language variants.
    const auto languages = documentLanguageKeys();
    const bool hasBase = std::find(languages.begin(), languages.end(), std::nullopt) != languages.end();
    if (selected.contains(baseLocaleKey) && hasBase)
        keys.emplace_back(std::nullopt);
    for (const QString &code : nonBaseLanguageKeys()) {
        if (selected.contains(code))
            keys.emplace_back(code);
    }
    return keys;
}

VXExporterASC::PublishLanguage VXExporterASC::publishLanguage(const std::optional<QString> &key) const
{
    PublishLanguage language;
    language.key = key;
    const std::optional<QString> base = baseLanguageCode();
    if (key) {
        language.code = *key;
        language.displayName = languageDisplayName(*key);
    } else {
        language.code = base.value_or(QStringLiteral("en-US"));
        language.displayName = base ? languageDisplayName(*base) : QStringLiteral("Base");
    }
    language.locale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(language.code));
    return language;
}

std::optional<QString> VXExporterASC::baseLanguageCode() const
{
    // The document keeps its source language; the language manager mirrors it in a window.
    if (m_viewModel && m_viewModel->baseLanguageCode())
        return m_viewModel->baseLanguageCode();
    if (m_environment.languageManager)
        return m_environment.languageManager->baseLanguageCode();
    return std::nullopt;
}

ASCAPIClient VXExporterASC::makeClient() const
{
    return m_connection.makeClient ? m_connection.makeClient() : ASCAPIClient::makeDefault(Scheduler::mainThread());
}

ExportPipelinePort VXExporterASC::pipeline() const
{
    return m_connection.pipeline.exportArtboards ? m_connection.pipeline : ExportPipelinePort::forEngine(m_engine);
}

void VXExporterASC::appendStatus(const QString &prefix, const QString &message)
{
    appendStatus(prefix + QStringLiteral(": ") + message);
}

void VXExporterASC::runOnMainActor(std::function<void(VXExporterASC &)> update)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        update(*this);
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        application,
        [this, alive, update = std::move(update)] {
            if (alive.lock())
                update(*this);
        },
        Qt::QueuedConnection);
}

// --- Progress ---

void VXExporterASC::refreshPublishFraction(int extraRendered, int extraUploaded)
{
    if (!includesImages()) {
        setPublishFraction(std::nullopt);
        if (m_dockProgress)
            m_dockProgress(0);
        return;
    }
    const auto part = [](const std::optional<Progress> &progress, int extra) {
        if (!progress || progress->total < 1)
            return 0.0;
        return double(std::min(progress->current + extra, progress->total)) / double(progress->total);
    };
    const double value = 0.3 * part(renderProgress(), extraRendered) + 0.7 * part(uploadProgress(), extraUploaded);
    advancePublishFraction(value);
    if (m_dockProgress)
        m_dockProgress(publishFraction().value_or(0));
}

void VXExporterASC::advanceUploadProgress(int count)
{
    const auto progress = uploadProgress();
    if (count <= 0 || !progress)
        return;
    setUploadProgress(Progress { std::min(progress->current + count, progress->total), progress->total });
    refreshPublishFraction(0, 0);
}

void VXExporterASC::advanceRenderProgress(int renderedCount)
{
    const auto progress = renderProgress();
    if (!progress)
        return;
    setRenderProgress(Progress { std::min(progress->current + renderedCount, progress->total), progress->total });
    refreshPublishFraction(0, 0);
}

void VXExporterASC::setPhaseOnMainActor(const ExportProgress &report, const QString &label)
{
    const int completed = report.completedArtboards;
    const int total = report.totalArtboards;
    runOnMainActor([completed, total, label](VXExporterASC &sheet) {
        sheet.setPublishPhase(PublishPhase::Rendering { label, std::min(completed + 1, total), total });
        sheet.refreshPublishFraction(completed, 0);
    });
}

void VXExporterASC::setRenderingPhase(const ExportProgress &report, const QString &label, int listLength)
{
    const int completed = report.completedArtboards;
    runOnMainActor([completed, label, listLength](VXExporterASC &sheet) {
        sheet.setPublishPhase(PublishPhase::Rendering { label, completed, listLength });
        sheet.refreshPublishFraction(completed, 0);
    });
}

QCoro::Task<> VXExporterASC::applyWatchEvent(
    ASCWatchScreenshotReplacement::Event event, std::shared_ptr<QHash<QString, int>> uploaded)
{
    using Kind = ASCWatchScreenshotReplacement::Event::Kind;
    switch (event.kind) {
    case Kind::clearing:
        setPublishPhase(PublishPhase::Clearing { event.locale });
        break;
    case Kind::uploading: {
        uploaded->insert(event.locale, event.current);
        setPublishPhase(PublishPhase::Uploading { event.locale, event.current, event.total });
        if (const auto progress = uploadProgress()) {
            int sum = 0;
            for (const int count : std::as_const(*uploaded))
                sum += count;
            setUploadProgress(Progress { sum, progress->total });
        }
        refreshPublishFraction(0, 0);
        setPublishFraction(std::min(publishFraction().value_or(0), 0.99));
        if (m_dockProgress)
            m_dockProgress(*publishFraction());
        break;
    }
    case Kind::verifying:
        setPublishPhase(PublishPhase::Verifying { event.locale });
        break;
    case Kind::checking:
        setPublishPhase(PublishPhase::Preparing {});
        break;
    }
    co_return;
}

ASCAPIClient::Log VXExporterASC::uploadStatusCallback(const QString &label)
{
    return [this, label](const QString &message) {
        runOnMainActor([label, message](VXExporterASC &sheet) { sheet.appendStatus(label, message); });
    };
}

ASCAPIClient::UploadProgress VXExporterASC::uploadProgressCallback(
    const QString &label, std::shared_ptr<int> done, std::shared_ptr<int> total)
{
    return [this, label, done, total](int current, int all) {
        runOnMainActor([label, done, total, current, all](VXExporterASC &sheet) {
            *done = current;
            *total = all;
            if (current < all)
                sheet.setPublishPhase(PublishPhase::Uploading { label, std::max(current, 1), all });
            else
                sheet.setPublishPhase(PublishPhase::Processing { label, 0, 0 });
            sheet.refreshPublishFraction(0, current);
        });
    };
}

ASCAPIClient::UploadEvents VXExporterASC::uploadStageCallback(
    const QString &label, std::shared_ptr<int> done, std::shared_ptr<int> total)
{
    return [this, label, done, total](const ASCAPIClient::ReplacePhaseEvent &event) {
        runOnMainActor([label, done, total, event](VXExporterASC &sheet) {
            using Kind = ASCAPIClient::ReplacePhaseEvent::Kind;
            switch (event.kind) {
            case Kind::deletingExisting:
                sheet.setPublishPhase(PublishPhase::Clearing { label });
                break;
            case Kind::uploadingImages:
                sheet.setPublishPhase(PublishPhase::Uploading { label, std::max(*done, 1), *total });
                break;
            case Kind::processingImages:
                sheet.setPublishPhase(PublishPhase::Processing { label, event.ready, event.total });
                break;
            case Kind::verifyingPlacements:
                sheet.setPublishPhase(PublishPhase::Verifying { label });
                break;
            }
        });
    };
}

// --- Start, cancel, finish ---

void VXExporterASC::startPublish()
{
    if (isPublishing())
        return;
    CancellationToken token;
    setPublishTask(token);
    // The run keeps going on its own; the sheet keeps only its cancellation.
    auto run = publishAction(token);
    (void)run;
}

void VXExporterASC::cancelPublish()
{
    setCancelRequested(true);
    appendStatus(QStringLiteral("Cancelling\u2026"));
    if (const auto &task = publishTask())
        task->cancel();
}

void VXExporterASC::finishPublishing()
{
    resetAfterPublish();
}

void VXExporterASC::failLanguage(const QString &displayName, int listSize, int confirmed, PublishTally &tally)
{
    tally.totalUploaded += confirmed;
    tally.notUploadedCount += std::max(listSize - confirmed, 0);
    if (confirmed > 0 && !tally.uploadedLanguages.contains(displayName))
        tally.uploadedLanguages.append(displayName);
    tally.failedLanguages.append(displayName);
    advanceUploadProgress(confirmed);
}

// --- The run ---

QCoro::Task<> VXExporterASC::publishAction(CancellationToken token)
{
    if (isPublishing())
        co_return;
    PublishTally tally;
    tally.startTime = m_clock->wallNow();
    appendStatus(QStringLiteral("Starting publish\u2026"));
    AppASCSettings *asc = m_environment.asc;
    const QString accountID = asc ? asc->activeAccountID().value_or(QString()) : QString();
    if (!asc || !asc->hasCompleteCredentials(accountID)) {
        appendStatus(QStringLiteral(
            "Missing credentials. Add or finish an App Store Connect account in Settings \u203a Integrations."));
        co_return;
    }
    if (!selectedAppID()) {
        appendStatus(QStringLiteral("Select an app (Bundle ID)."));
        co_return;
    }
    if (!selectedVersionID() || publishVersionString().isEmpty()) {
        appendStatus(QStringLiteral("Select a version."));
        co_return;
    }
    if (targetLocaleKeys().empty()) {
        appendStatus(QStringLiteral("Select at least one localization to publish."));
        co_return;
    }
    if (const auto blocker = publishBlocker()) {
        appendStatus(blockerMessage(*blocker));
        co_return;
    }

    if (const auto &cancelPreview = cancelPreviewRender())
        cancelPreview();
    setIsPublishing(true);
    setUploadProgress(std::nullopt);
    setPublishPhase(PublishPhase {});
    setPublishFraction(std::nullopt);
    setCancelRequested(false);
    setPublishOutcome(std::nullopt);
    const Platform platform = publishPlatform();
    const bool images = includesImages();
    const bool metadata = includesMetadata();
    if (images && platform == Platform::watchOS) {
        auto watch = publishAppleWatch(selectedVersionID().value_or(QString()), asc, accountID, token);
        co_await watch;
        finishPublishing();
        co_return;
    }
    int planned = 0;
    for (const auto &key : targetLocaleKeys())
        planned += int(eligibleArtboards(key, platform).size() + creativeAssetTargets(key, platform).size());
    if (images) {
        setUploadProgress(Progress { 0, planned });
        setRenderProgress(Progress { 0, planned });
    } else {
        setUploadProgress(std::nullopt);
        setRenderProgress(std::nullopt);
    }
    refreshPublishFraction(0, 0);

    if (token.isCancelled()) {
        appendStatus(QStringLiteral("Publish cancelled."));
        finishPublishing();
        co_return;
    }
    UploadStagingFolderRemoval staging;
    if (images)
        staging.path = makeUploadStagingFolder();
    const std::vector<std::optional<QString>> keys = targetLocaleKeys();
    for (const auto &key : keys) {
        if (token.isCancelled()) {
            appendStatus(QStringLiteral("Publish cancelled."));
            finishPublishing();
            co_return;
        }
        const PublishLanguage language = publishLanguage(key);
        const QString &name = language.displayName;
        if (!language.locale) {
            appendStatus(name,
                QStringLiteral("Skipping. The locale code '%1' cannot be mapped to an App Store Connect localization.")
                    .arg(language.code));
            continue;
        }
        if (language.locale->compare(language.code, Qt::CaseInsensitive) != 0)
            appendStatus(name, QStringLiteral("Mapped '%1' to '%2'.").arg(language.code, *language.locale));
        if (token.isCancelled()) {
            appendStatus(name, QStringLiteral("Cancelled before metadata."));
            finishPublishing();
            co_return;
        }
        if (metadata) {
            setPublishPhase(PublishPhase::Metadata { language.code });
            auto stage = runMetadataStage(language, accountID, &tally, token);
            const bool goOn = co_await stage;
            if (!goOn) {
                finishPublishing();
                co_return;
            }
        }
        if (!images)
            continue;
        if (token.isCancelled()) {
            appendStatus(name, QStringLiteral("Cancelled before rendering."));
            finishPublishing();
            co_return;
        }
        Artboards list = eligibleArtboards(key, platform);
        const Artboards artwork = creativeAssetTargets(key, platform);
        list.insert(list.end(), artwork.begin(), artwork.end());
        if (list.empty()) {
            appendStatus(QStringLiteral("No eligible artboards for %1 at %2.").arg(name, platformStoreTitle(platform)));
            continue;
        }
        const int count = int(list.size());
        tally.expectedCount += count;
        const QDateTime renderStart = m_clock->wallNow();
        const QString folder
            = staging.path.isEmpty() ? QString() : staging.path + QLatin1Char('/') + uploadFileTag(language.code);
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        appendStatus(name, QStringLiteral("Rendering %1.").arg(plural(count, QStringLiteral("artboard"))));
        setPublishPhase(PublishPhase::Rendering { language.code, 1, count });
        std::vector<ASCAPIClient::ASCImage> rendered;
        std::exception_ptr renderFailure;
        try {
            auto rendering = renderForUpload(list, folder, language.code, token);
            rendered = co_await rendering;
        } catch (...) {
            renderFailure = std::current_exception();
        }
        if (renderFailure) {
            if (ascIsPublishCancellation(renderFailure) || token.isCancelled()) {
                appendStatus(name, QStringLiteral("Cancelled during render."));
                finishPublishing();
                co_return;
            }
            appendStatus(name, QStringLiteral("Upload failed: ") + ascErrorDescription(renderFailure));
            failLanguage(name, count, 0, tally);
            continue;
        }
        advanceRenderProgress(int(rendered.size()));
        auto uploading = runUploadStage(language, count, std::move(rendered), renderStart, accountID, &tally, token);
        const bool goOn = co_await uploading;
        if (!goOn) {
            finishPublishing();
            co_return;
        }
    }
    if (token.isCancelled()) {
        appendStatus(QStringLiteral("Publish cancelled."));
        finishPublishing();
        co_return;
    }
    recordPublishOutcome(tally);
    writePublishSummary(tally);
    finishPublishing();
}

// --- Metadata ---

QCoro::Task<bool> VXExporterASC::runMetadataStage(
    PublishLanguage language, QString accountID, PublishTally *tally, CancellationToken token)
{
    const QString name = language.displayName;
    const QString locale = language.locale.value_or(QString());
    const QString versionID = selectedVersionID().value_or(QString());
    setPublishPhase(PublishPhase::Metadata { language.code });
    std::exception_ptr failure;
    QString jwt;
    QString localizationID;
    try {
        jwt = m_environment.asc->makeJWT(accountID, AppASCSettings::tokenLifetime);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        const ASCAPIClient client = makeClient();
        try {
            auto ensuring = client.ensureVersionLocalization(versionID, locale, jwt, token);
            localizationID = co_await ensuring;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure && isNotListedForLocalization(failure)) {
        failure = nullptr;
        try {
            auto preflight = preflightAppInfoLocalization(language, jwt, token);
            localizationID = co_await preflight;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && isAuthorizationRefusal(failure)) {
            appendStatus(name,
                QStringLiteral("Your API key isn\u2019t authorized to add App Information localizations. Add '%1' "
                               "under App Information \u2192 Localizable Information in App Store Connect, or grant "
                               "this key App Manager access to this app.")
                    .arg(locale));
        }
    }
    if (!failure) {
        const AppStoreMetadataEntry prepared = metadataEntry(language).preparedForUpload();
        for (const QString &cut : cutTexts(language))
            appendStatus(name, cut);
        if (prepared.description.isEmpty() && prepared.promotionalText.isEmpty() && prepared.whatsNew.isEmpty()) {
            appendStatus(name, QStringLiteral("No metadata provided. Skipping metadata update."));
            co_return true;
        }
        // An empty text is left out, so App Store Connect keeps what it has.
        ASCAPIClient::LocalizationTexts texts;
        if (!prepared.description.isEmpty())
            texts.description = prepared.description;
        if (!prepared.promotionalText.isEmpty())
            texts.promotionalText = prepared.promotionalText;
        if (!prepared.whatsNew.isEmpty())
            texts.whatsNew = prepared.whatsNew;
        const ASCAPIClient client = makeClient();
        try {
            auto updating = client.updateVersionLocalization(localizationID, texts, jwt, token);
            co_await updating;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            appendStatus(name, QStringLiteral("Updated metadata."));
            tally->metadataUpdated.append(name);
            co_return true;
        }
    }
    if (ascIsPublishCancellation(failure)) {
        appendStatus(name, QStringLiteral("Cancelled during metadata."));
        co_return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ASCAPIError &error) {
        tally->metadataFailures.append({ name, reportMetadataFailure(error, name) });
    } catch (...) {
        const QString description = ascErrorDescription(failure);
        appendStatus(name, QStringLiteral("Metadata update failed: ") + description);
        tally->metadataFailures.append({ name, description });
    }
    co_return true;
}

QCoro::Task<QString> VXExporterASC::preflightAppInfoLocalization(
    PublishLanguage language, QString jwt, CancellationToken token)
{
    appendStatus(language.displayName, QStringLiteral("Preflight: ensuring App Information localization\u2026"));
    const QString locale = language.locale.value_or(QString());
    const QString versionID = selectedVersionID().value_or(QString());
    const ASCAPIClient client = makeClient();
    auto appFinding = client.appIDForVersion(versionID, jwt, token);
    const QString appID = co_await appFinding;
    auto infoFinding = client.appInfoID(appID, jwt, token);
    const QString appInfoID = co_await infoFinding;
    auto localesReading = client.appInfoLocales(appInfoID, jwt, token);
    const QStringList locales = co_await localesReading;
    const bool listed = std::any_of(
        locales.begin(), locales.end(), [&](const QString &present) { return present.toLower() == locale.toLower(); });
    if (!listed) {
        auto creating = client.createAppInfoLocalization(appInfoID, locale, jwt, token);
        co_await creating;
    }
    const ASCAPIClient again = makeClient();
    auto ensuring = again.ensureVersionLocalization(versionID, locale, jwt, token);
    co_return co_await ensuring;
}

AppStoreMetadataEntry VXExporterASC::metadataEntry(const PublishLanguage &language) const
{
    const AppStoreMetadataStoring *store = m_environment.appStoreMetadata;
    if (!store)
        return {};
    const QString trimmed = language.key ? language.key->trimmed() : QString();
    const QString lookup = trimmed.isEmpty() ? AppStoreMetadataStoring::baseKey : trimmed;
    const auto found = store->entries().find(lookup);
    return found != store->entries().end() ? found->second : AppStoreMetadataEntry {};
}

QStringList VXExporterASC::cutTexts(const PublishLanguage &language) const
{
    QStringList sentences;
    const AppStoreMetadataEntry entry = metadataEntry(language);
    for (const AppStoreMetadataField field : AppStoreMetadataFields::all) {
        const int limit = AppStoreMetadataFields::limit(field);
        const QString composed = AppStoreMetadataFields::text(entry, field).normalized(QString::NormalizationForm_C);
        if (AppStoreMetadataFields::characterCount(composed) > limit)
            sentences.append(QStringLiteral("%1 (%2) will be cut to %3 characters.")
                                 .arg(AppStoreMetadataFields::title(field), language.displayName)
                                 .arg(limit));
    }
    return sentences;
}

QStringList VXExporterASC::cutTexts() const
{
    QStringList sentences;
    if (!includesMetadata())
        return sentences;
    for (const auto &key : targetLocaleKeys())
        sentences += cutTexts(publishLanguage(key));
    return sentences;
}

QString VXExporterASC::reportMetadataFailure(const ASCAPIError &error, const QString &label)
{
    std::vector<AppStoreMetadataText::Rejection> rejections;
    if (error.kind() == ASCAPIError::Kind::http)
        rejections = AppStoreMetadataText::rejections(error.message().value_or(QString()));
    if (rejections.empty()) {
        const QString text = error.errorDescription();
        appendStatus(label, QStringLiteral("Metadata update failed: ") + text);
        return text;
    }
    QStringList all;
    QStringList sentences;
    for (const AppStoreMetadataText::Rejection &rejection : rejections) {
        all += rejection.characters;
        sentences.append(QStringLiteral("App Store Connect rejected %1 in %2.")
                             .arg(AppStoreMetadataText::describeCharacters(rejection.characters),
                                 AppStoreMetadataText::fieldName(rejection.field)));
    }
    // The metadata editors flag what is remembered.
    AppStoreMetadataRejectionMemory::shared().remember(all);
    const QString text = sentences.join(QLatin1Char(' '));
    appendStatus(label,
        text
            + QStringLiteral(" Remove those characters in Settings \u203a App Store Metadata and publish again. The "
                             "editor now flags them."));
    return text;
}

// --- Render and upload ---

QCoro::Task<std::vector<ASCAPIClient::ASCImage>> VXExporterASC::renderForUpload(
    Artboards artboards, QString folder, QString label, CancellationToken token)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw std::runtime_error("The private folder for the rendered screenshots could not be made.");
    VXLiveExportPipeline::Artboards list(artboards.begin(), artboards.end());
    VXLiveExportPipeline::ExportOptions options;
    options.includeBackground = true;
    options.includeTextAndImages = true;
    options.languageCode = baseLanguageCode();
    options.scale = 1.0;
    options.progress = [this, label](const ExportProgress &report) { setPhaseOnMainActor(report, label); };
    options.context = list;
    options.notifyOnCompletion = false;
    options.forceOpaque = true;
    options.cancellation = token;
    const ExportPipelinePort port = pipeline();
    auto exporting = port.exportArtboards(list, folder, options);
    const QStringList paths = co_await exporting;
    std::vector<ASCAPIClient::ASCImage> images;
    for (qsizetype i = 0; i < paths.size() && !artboards.empty(); ++i) {
        const VXArtboard &artboard = *artboards[std::min(std::size_t(i), artboards.size() - 1)];
        QFile file(paths[i]);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("The rendered screenshot \u201c%1\u201d could not be read.")
                                         .arg(QFileInfo(paths[i]).fileName())
                                         .toStdString());
        images.push_back(ascImageForArtboard(artboard, QFileInfo(paths[i]).fileName(), file.readAll()));
    }
    co_return images;
}

QCoro::Task<bool> VXExporterASC::runUploadStage(PublishLanguage language, int listSize,
    std::vector<ASCAPIClient::ASCImage> images, QDateTime renderStart, QString accountID, PublishTally *tally,
    CancellationToken token)
{
    const QString name = language.displayName;
    const int renderedCount = int(images.size());
    const qint64 seconds = std::max<qint64>(renderStart.msecsTo(m_clock->wallNow()) / 1000, 0);
    appendStatus(
        name, QStringLiteral("Rendered %1 in %2s.").arg(plural(renderedCount, QStringLiteral("image"))).arg(seconds));
    if (token.isCancelled()) {
        appendStatus(name, QStringLiteral("Cancelled before upload."));
        co_return false;
    }
    AppASCSettings *asc = m_environment.asc;
    QString jwt;
    std::exception_ptr failure;
    try {
        jwt = asc->makeJWT(accountID, AppASCSettings::tokenLifetime);
    } catch (...) {
        failure = std::current_exception();
    }
    int confirmed = 0;
    const QString versionID = selectedVersionID().value_or(QString());
    const QString locale
        = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(language.code)).value_or(QString());
    if (!failure) {
        appendStatus(name, QStringLiteral("Uploading %1.").arg(plural(renderedCount, QStringLiteral("image"))));
        setPublishPhase(PublishPhase::Uploading { language.code, 1, renderedCount });
        std::vector<ASCAPIClient::ASCImage> screenshots;
        std::vector<std::pair<ASCAPIClient::ASCImage, AssetPurpose>> artwork;
        for (ASCAPIClient::ASCImage &image : images) {
            const auto purpose = image.assetPurpose ? AssetPurpose::fromRawValue(*image.assetPurpose) : std::nullopt;
            if (purpose && *purpose != AssetPurpose(AssetPurpose::screenshot))
                artwork.emplace_back(std::move(image), *purpose);
            else
                screenshots.push_back(std::move(image));
        }
        if (!screenshots.empty()) {
            const ASCAPIClient client = makeClient();
            const auto done = std::make_shared<int>(0);
            const auto total = std::make_shared<int>(int(screenshots.size()));
            try {
                auto uploading = client.uploadScreenshots(jwt, versionID, locale, rawValue(publishPlatform()),
                    std::move(screenshots), uploadStatusCallback(name),
                    uploadProgressCallback(language.code, done, total), uploadStageCallback(language.code, done, total),
                    token, asc->makeDefaultJWT(accountID));
                confirmed = co_await uploading;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const ASCPartialUploadFailure &partial) {
                    confirmed += partial.verifiedCount;
                } catch (...) {
                }
            }
        }
        for (auto &[image, purpose] : artwork) {
            if (failure)
                break;
            setPublishPhase(PublishPhase::Uploading { language.code, 1, 1 });
            const ASCAPIClient client = makeClient();
            const std::shared_ptr<ASCLibraryClient> library = client.makeLibraryClient(asc->makeDefaultJWT(accountID));
            library->onWait = [this, name](const QString &message) { appendStatus(name, message); };
            try {
                auto uploading = uploadImagesToAssetLibrary(
                    image, purpose, versionID, locale, client, library,
                    [this, name](const QString &message) { appendStatus(name, message); }, token);
                co_await uploading;
                ++confirmed;
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        if (ascIsPublishCancellation(failure)) {
            appendStatus(name, QStringLiteral("Cancelled during upload."));
            co_return false;
        }
        failLanguage(name, listSize, confirmed, *tally);
        appendStatus(name, QStringLiteral("Upload failed: ") + ascErrorDescription(failure));
        co_return true;
    }
    tally->totalUploaded += confirmed;
    tally->notUploadedCount += std::max(listSize - confirmed, 0);
    if (confirmed > 0 && !tally->uploadedLanguages.contains(name))
        tally->uploadedLanguages.append(name);
    // A language that placed fewer than it sent is affected although nothing failed.
    if (confirmed < listSize && !tally->failedLanguages.contains(name))
        tally->failedLanguages.append(name);
    advanceUploadProgress(listSize);
    // The images App Store Connect holds now, not those sent: a capped group places fewer.
    appendStatus(
        QStringLiteral("\U0001F389 Uploaded %1 to %2 (%3, %4).")
            .arg(plural(confirmed, QStringLiteral("image")), publishVersionString(), platformDisplayName(), name));
    co_return true;
}

// --- Outcome and summary ---

QString VXExporterASC::durationText(double seconds)
{
    const qint64 rounded = std::max<qint64>(std::llround(seconds), 0);
    if (rounded < 60)
        return QStringLiteral("%1 sec").arg(rounded);
    return QStringLiteral("%1 min %2 sec").arg(rounded / 60).arg(rounded % 60);
}

QString VXExporterASC::publishScopeText() const
{
    const auto keys = targetLocaleKeys();
    if (keys.empty())
        return QStringLiteral("no localizations");
    if (keys.size() == 1)
        return keys.front() ? languageDisplayName(*keys.front()) : QStringLiteral("source language only");
    const auto variants = LanguageLayerManager::languageCodes(allArtboards()).size();
    if (variants != 0 && std::size_t(variants) == keys.size())
        return QStringLiteral("all localizations (%1)").arg(keys.size());
    return QStringLiteral("%1 localizations").arg(keys.size());
}

void VXExporterASC::recordPublishOutcome(const PublishTally &tally)
{
    const AppStoreServices &services = AppStoreServices::current();
    const QString device = platformDisplayName();
    const QString version = publishVersionString();
    QStringList failureLines;
    QStringList failedNames;
    for (const auto &[name, text] : tally.metadataFailures) {
        failureLines.append(name + QStringLiteral(": ") + text);
        failedNames.append(name);
    }
    const QString failures = failureLines.join(QLatin1Char(' '));
    const QString successTitle = QCoreApplication::translate("VXExporterASC", "Done. We're golden.",
        "Publish success title. Short and celebratory; 'golden' is a light bakery pun, adapt for warmth rather than "
        "literally");
    const auto postFailed = [&](const QString &body) {
        if (services.postUploadFailed)
            services.postUploadFailed(body);
    };
    if (includesImages()) {
        if (tally.totalUploaded > 0) {
            setAnimatedTally(double(services.uploadedDesignsCount ? services.uploadedDesignsCount() : 0));
            if (services.addUploadedDesigns)
                services.addUploadedDesigns(tally.totalUploaded);
        }
        PublishOutcome outcome;
        bool succeeded = false;
        if (tally.expectedCount == 0) {
            outcome = { false, QStringLiteral("Nothing uploaded"),
                QStringLiteral("There were no eligible artboards for %1 at %2.")
                    .arg(publishScopeText(), platformStoreTitle()),
                0 };
        } else if (tally.expectedCount < 0 || tally.notUploadedCount != 0) {
            QString affected;
            if (!tally.failedLanguages.isEmpty()) {
                affected = QStringLiteral(" Affected locales: ")
                    + tally.failedLanguages.mid(0, 5).join(QStringLiteral(", "))
                    + (tally.failedLanguages.size() >= 6 ? QStringLiteral(" \u2026") : QString()) + QLatin1Char('.');
            }
            outcome = { false, QStringLiteral("Upload not finished"),
                QStringLiteral("Placed %1 of %2 screenshots in App Store Connect.%3 Transferred images may still be in "
                               "Asset Library. Review the Status Log for processing details and retry.")
                    .arg(tally.totalUploaded)
                    .arg(tally.expectedCount)
                    .arg(affected),
                tally.totalUploaded };
            setPublishOutcome(outcome);
            postFailed(QStringLiteral("Placed %1 of %2 screenshots. Some replacements did not finish.")
                           .arg(tally.totalUploaded)
                           .arg(tally.expectedCount));
        } else {
            succeeded = true;
            const int languages = int(tally.uploadedLanguages.size());
            const double elapsed = double(tally.startTime.msecsTo(m_clock->wallNow())) / 1000.0;
            outcome = { true, successTitle,
                QStringLiteral("%1/%2 successful \u2022 %3 \u2022 %4 \u2022 %5")
                    .arg(tally.totalUploaded)
                    .arg(tally.expectedCount)
                    .arg(durationText(elapsed), plural(languages, QStringLiteral("localization")), device),
                tally.totalUploaded };
            setPublishOutcome(outcome);
            if (services.postUploadComplete)
                services.postUploadComplete(tally.totalUploaded, version, device);
            AppAnalytics::capture(QStringLiteral("asc_publish_completed"),
                { { QStringLiteral("screenshot_count"), QString::number(tally.totalUploaded) },
                    { QStringLiteral("locale_count"), QString::number(languages) },
                    { QStringLiteral("includes_metadata"), QStringLiteral("false") } });
            AppAnalytics::capture(QStringLiteral("Export.completed"),
                { { QStringLiteral("artboard_count"), QString::number(tally.totalUploaded) },
                    { QStringLiteral("includeBackground"), QStringLiteral("true") },
                    { QStringLiteral("destination"), QStringLiteral("asc") } });
        }
        setPublishOutcome(outcome);
        if (includesMetadata() && !tally.metadataFailures.isEmpty()) {
            if (succeeded) {
                outcome.title = QStringLiteral("Uploaded, but metadata was rejected");
                outcome.message = QStringLiteral("%1/%2 images uploaded. %3 See the Status Log for details.")
                                      .arg(tally.totalUploaded)
                                      .arg(tally.expectedCount)
                                      .arg(failures);
            } else {
                outcome.message += QLatin1Char(' ') + failures;
            }
            outcome.success = false;
            setPublishOutcome(outcome);
            postFailed(QStringLiteral("App Store Connect rejected metadata for %1.")
                           .arg(failedNames.join(QStringLiteral(", "))));
        }
        return;
    }
    if (!tally.metadataFailures.isEmpty()) {
        if (!tally.metadataUpdated.isEmpty()) {
            setPublishOutcome(PublishOutcome { false, QStringLiteral("Some metadata was rejected"),
                QStringLiteral("Updated metadata for %1. %2 See the Status Log for details.")
                    .arg(localizedNameList(tally.metadataUpdated), failures),
                0 });
        } else {
            setPublishOutcome(PublishOutcome { false, QStringLiteral("Metadata rejected"),
                failures + QStringLiteral(" See the Status Log for details."), 0 });
        }
        postFailed(
            QStringLiteral("App Store Connect rejected metadata for %1.").arg(failedNames.join(QStringLiteral(", "))));
        return;
    }
    if (!tally.metadataUpdated.isEmpty()) {
        setPublishOutcome(PublishOutcome { true, successTitle,
            QStringLiteral("Updated metadata for %1.").arg(localizedNameList(tally.metadataUpdated)), 0 });
        if (services.postMetadataPublished)
            services.postMetadataPublished(tally.metadataUpdated.size(), version);
        AppAnalytics::capture(QStringLiteral("asc_publish_completed"),
            { { QStringLiteral("screenshot_count"), QStringLiteral("0") },
                { QStringLiteral("locale_count"), QString::number(tally.metadataUpdated.size()) },
                { QStringLiteral("includes_metadata"), QStringLiteral("true") } });
        return;
    }
    setPublishOutcome(PublishOutcome { false, QStringLiteral("Nothing updated"),
        QStringLiteral("No metadata was updated for %1. Provide metadata in Settings \u203a App Store Metadata and try "
                       "again.")
            .arg(publishScopeText()),
        0 });
}

void VXExporterASC::writePublishSummary(const PublishTally &tally)
{
    if (includesMetadata() && !tally.metadataFailures.isEmpty()) {
        QStringList names;
        for (const auto &[name, text] : tally.metadataFailures)
            names.append(name);
        appendStatus(QStringLiteral("\u26A0\uFE0F Metadata was not updated for %1. See the lines above for what App "
                                    "Store Connect said.")
                         .arg(names.join(QStringLiteral(", "))));
    }
    // "Done" only when something was placed, or when the run had only texts to send.
    const bool screenshotsExpected = includesImages() && tally.expectedCount >= 1;
    if (tally.totalUploaded >= 1) {
        appendStatus(QStringLiteral("\u2705 Done! Uploaded %1 in %2.")
                         .arg(plural(tally.totalUploaded, QStringLiteral("total artboard")),
                             localizedNameList(tally.uploadedLanguages)));
        return;
    }
    if (includesMetadata() && !tally.metadataUpdated.isEmpty()) {
        const QString updated = QStringLiteral("Updated metadata in %1.").arg(localizedNameList(tally.metadataUpdated));
        appendStatus(screenshotsExpected ? updated : QStringLiteral("\u2705 Done! ") + updated);
    }
    if (screenshotsExpected) {
        appendStatus(QStringLiteral("No new screenshot placements were confirmed. Transferred images may still be in "
                                    "Asset Library; review the processing details above before retrying."));
    } else if (!includesMetadata() || tally.metadataUpdated.isEmpty()) {
        appendStatus(QStringLiteral("Nothing uploaded. Adjust Locale or add eligible artboards."));
    }
}
