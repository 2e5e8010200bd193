/*
 * Runs a publish from the sheet and reports on it: it works out which languages are sent, builds
 * the client and export pipeline, starts and cancels the run, and words the warnings and
 * summaries. ASCPublishRun does the work inside publishAction, while the callbacks made here bring
 * its progress back to the sheet. Those callbacks may fire on other threads, so they go through
 * runOnMainActor before they touch state. The phase, the render and upload counts and the overall
 * fraction are the shared state; the fraction is derived from the two counts. The cancellation
 * token is kept in d, so cancelPublish can reach a run that is already under way.
 */
#include "appstore/ASCLibraryClient.h"
#include "appstore/ASCLibraryPublisher.h"
#include "appstore/ASCPublishRun.h"
#include "appstore/ASCScreenshotUpload.h"
#include "appstore/AppASCSettings.h"
#include "appstore/AppStoreServices.h"
#include "appstore/UploadStagingFolder.h"
#include "appstore/VXExporterASC.h"
#include "appstore/VXExporterASCPrivate.h"
#include "appstore/metadata/AppStoreMetadataField.h"
#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreDocumentReading.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "model/catalogs/ASCUploadVocabulary.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/AppAnalytics.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/TextOrder.h"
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

// Tells a cancelled publish from a failed one. A null error is not a cancellation.
bool ascIsPublishCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    if (ascIsCancellation(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const ASCAPIError &e) {
        // A cancelled request can arrive wrapped in a network error, so the cause inside is
        // examined by recursion, through as many layers of wrapping as there are.
        return e.kind() == ASCAPIError::Kind::network && e.underlying() && ascIsPublishCancellation(e.underlying());
    } catch (...) {
    }
    return false;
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
    return LanguageDisplayName::capitalisedLanguageName(code);
}

// A strict "comes before" test on the names the user reads, not on the codes, so it can serve as a
// sort predicate.
bool VXExporterASC::localeOrder(const QString &a, const QString &b)
{
    return TextOrder::localizedCaseInsensitiveCompare(languageDisplayName(a), languageDisplayName(b)) < 0;
}

bool VXExporterASC::isLocaleSelected(const QString &key) const
{
    return selectedLocaleKeys().contains(key);
}

void VXExporterASC::setLocaleSelected(bool selected, const QString &key)
{
    // The set is copied, changed and written back through set, because the getter gives only a
    // const reference.
    QSet<QString> keys = selectedLocaleKeys();
    if (selected)
        keys.insert(key);
    else
        keys.remove(key);
    d->selectedLocaleKeys.set(std::move(keys));
}

// Lists what a publish will send, with nullopt standing for the base language. Base comes first
// and the rest follow the order of nonBaseLanguageKeys. A selected code the document no longer has
// is dropped, so the selection may hold more keys than are returned.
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

// Gathers the code, display name and store locale for one target. It reads the whole target list
// as well, so the name can change when other languages are selected.
VXExporterASC::PublishLanguage VXExporterASC::publishLanguage(const std::optional<QString> &key) const
{
    PublishLanguage language;
    language.key = key;
    const std::optional<QString> base = baseLanguageCode();
    // The run's other languages: one of the same name makes both read with their regions.
    QStringList others;
    for (const auto &target : targetLocaleKeys()) {
        if (target)
            others.append(*target);
        else if (base)
            others.append(*base);
    }
    if (key) {
        language.code = *key;
        language.displayName = LanguageDisplayName::capitalisedLanguageName(*key, others);
    } else {
        // Without a known base language the text goes out as en-US, but the user sees "Base" and
        // not a language the document never named.
        language.code = base.value_or(QStringLiteral("en-US"));
        language.displayName
            = base ? LanguageDisplayName::capitalisedLanguageName(*base, others) : QStringLiteral("Base");
    }
    language.locale = LanguageRegistry::appStoreLocale(LanguageRegistry::normalize(language.code));
    return language;
}

std::optional<QString> VXExporterASC::baseLanguageCode() const
{
    // The document keeps its source language; the language manager mirrors it in a window.
    if (d->document && d->document->baseLanguageCode())
        return d->document->baseLanguageCode();
    if (d->environment.languageManager)
        return d->environment.languageManager->baseLanguageCode();
    return std::nullopt;
}

ASCAPIClient VXExporterASC::makeClient() const
{
    // A factory set in the services takes precedence; the default client is made with the main
    // thread's scheduler.
    return d->services.connection.makeClient ? d->services.connection.makeClient()
                                             : ASCAPIClient::makeDefault(Scheduler::mainThread());
}

ASCAPIClient VXExporterASC::makeClientTellingOutages()
{
    ASCAPIClient client = makeClient();
    // Copied before libraryClient is replaced below. The new factory calls this copy, so it
    // reaches the earlier factory and not itself.
    const ASCAPIClient plain = client;
    client.libraryClient = [this, plain](ASCAPIClient::TokenProvider jwt) {
        std::shared_ptr<ASCLibraryClient> library = plain.makeLibraryClient(std::move(jwt));
        // A publish waits out what the store asks for as long as it keeps trying through an
        // outage; a longer ask stops the step with words that say so.
        library->longestWait = ASCLibraryClient::outageWindow();
        library->onConnection = [this](const std::optional<QString> &notice) {
            // The notice is passed on as it is, so an empty optional clears the one on show.
            runOnMainActor([notice](VXExporterASC &sheet) { sheet.state().connectionNotice.set(notice); });
        };
        return library;
    };
    return client;
}

ExportPipelinePort VXExporterASC::pipeline() const
{
    // The exportArtboards function tells whether a pipeline was supplied; if it is unset, one is
    // built for the sheet's engine.
    return d->services.connection.pipeline.exportArtboards ? d->services.connection.pipeline
                                                           : ExportPipelinePort::forEngine(d->engine);
}

void VXExporterASC::appendStatus(const QString &prefix, const QString &message)
{
    appendStatus(prefix + QStringLiteral(": ") + message);
}

// Runs the update at once on the main thread, or when there is no application object. From another
// thread it is queued and the caller does not wait, so values the update needs must be captured by
// copy.
void VXExporterASC::runOnMainActor(std::function<void(VXExporterASC &)> update)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        update(*this);
        return;
    }
    // The sheet may be gone by the time the queued call is delivered. The weak pointer is tested
    // at that point, and the update is dropped if the sheet's flag has expired.
    const std::weak_ptr<bool> alive = d->alive;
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
    // A metadata-only publish has no image counts to measure, so the fraction is unset and the
    // dock progress goes to zero.
    if (!includesImages()) {
        d->publishFraction.set(std::nullopt);
        if (d->dockProgress)
            d->dockProgress(0);
        return;
    }
    const auto part = [](const std::optional<Progress> &progress, int extra) {
        // A missing or empty count adds nothing, which also avoids dividing by zero. The extra is
        // added to the stored count for this estimate only and is capped at the total.
        if (!progress || progress->total < 1)
            return 0.0;
        return double(std::min(progress->current + extra, progress->total)) / double(progress->total);
    };
    // Rendering weighs 30 percent and uploading 70. With 5 of 10 rendered and 2 of 10 uploaded the
    // value is 0.15 + 0.14 = 0.29.
    const double value = 0.3 * part(renderProgress(), extraRendered) + 0.7 * part(uploadProgress(), extraUploaded);
    // The estimate goes through this function so that the bar does not move backwards when a count
    // is corrected downwards.
    advancePublishFraction(value);
    if (d->dockProgress)
        d->dockProgress(publishFraction().value_or(0));
}

void VXExporterASC::advanceUploadProgress(int count)
{
    const auto progress = uploadProgress();
    if (count <= 0 || !progress)
        return;
    // Unlike the extras given to refreshPublishFraction, this raises the stored count, so the same
    // images must not be passed as an extra afterwards.
    d->uploadProgress.set(Progress { std::min(progress->current + count, progress->total), progress->total });
    refreshPublishFraction(0, 0);
}

void VXExporterASC::advanceRenderProgress(int renderedCount)
{
    const auto progress = renderProgress();
    if (!progress)
        return;
    d->renderProgress.set(Progress { std::min(progress->current + renderedCount, progress->total), progress->total });
    refreshPublishFraction(0, 0);
}

void VXExporterASC::setPhaseOnMainActor(const ExportProgress &report, const QString &label)
{
    // The numbers are copied out because the report is a reference and the closure may run after
    // this call has returned.
    const int completed = report.completedArtboards;
    const int total = report.totalArtboards;
    runOnMainActor([completed, total, label](VXExporterASC &sheet) {
        // Shows the artboard being worked on, not the number finished: 3 of 10 done reads as 4,
        // and 10 of 10 stays at 10.
        sheet.state().publishPhase.set(PublishPhase::Rendering { label, std::min(completed + 1, total), total });
        sheet.refreshPublishFraction(completed, 0);
    });
}

void VXExporterASC::setRenderingPhase(const ExportProgress &report, const QString &label, int listLength)
{
    const int completed = report.completedArtboards;
    runOnMainActor([completed, label, listLength](VXExporterASC &sheet) {
        // Here the finished count is shown as it is, against the length of the caller's list and
        // not the report's own total.
        sheet.state().publishPhase.set(PublishPhase::Rendering { label, completed, listLength });
        sheet.refreshPublishFraction(completed, 0);
    });
}

// Applies one step of the watch screenshot replacement. The shared hash holds the latest count for
// each locale and has to be the same one for the whole replacement.
QCoro::Task<> VXExporterASC::applyWatchEvent(
    ASCWatchScreenshotReplacement::Event event, std::shared_ptr<QHash<QString, int>> uploaded)
{
    using Kind = ASCWatchScreenshotReplacement::Event::Kind;
    switch (event.kind) {
    case Kind::clearing:
        d->publishPhase.set(PublishPhase::Clearing { event.locale });
        break;
    case Kind::uploading: {
        // An event carries a running count for its locale, so it replaces the old entry. With en
        // at 3 and de at 2 the sum is 5; when en reports 4 it becomes 6, not 9.
        uploaded->insert(event.locale, event.current);
        d->publishPhase.set(PublishPhase::Uploading { event.locale, event.current, event.total });
        if (const auto progress = uploadProgress()) {
            int sum = 0;
            for (const int count : std::as_const(*uploaded))
                sum += count;
            d->uploadProgress.set(Progress { sum, progress->total });
        }
        refreshPublishFraction(0, 0);
        // Also guarantees a value: the refresh unsets the fraction when no images are included,
        // and the dock call below dereferences it.
        d->publishFraction.set(std::min(publishFraction().value_or(0), 0.99));
        if (d->dockProgress)
            d->dockProgress(*publishFraction());
        break;
    }
    case Kind::verifying:
        d->publishPhase.set(PublishPhase::Verifying { event.locale });
        break;
    case Kind::checking:
        d->publishPhase.set(PublishPhase::Preparing {});
        break;
    }
    // Nothing is awaited; this makes the function a coroutine, as its return type requires.
    co_return;
}

ASCAPIClient::Log VXExporterASC::uploadStatusCallback(const QString &label)
{
    return [this, label](const QString &message) {
        runOnMainActor([label, message](VXExporterASC &sheet) { sheet.appendStatus(label, message); });
    };
}

// The two shared counters are written here and read by uploadStageCallback, so both callbacks for
// one upload need the same pair. They are changed inside the main-thread update, together with the
// phase.
ASCAPIClient::UploadProgress VXExporterASC::uploadProgressCallback(
    const QString &label, std::shared_ptr<int> done, std::shared_ptr<int> total)
{
    return [this, label, done, total](int current, int all) {
        runOnMainActor([label, done, total, current, all](VXExporterASC &sheet) {
            *done = current;
            *total = all;
            // The first image shows as 1 even before it is done. Once the count reaches the total,
            // the phase moves on to processing, with no processing counts known yet.
            if (current < all)
                sheet.state().publishPhase.set(PublishPhase::Uploading { label, std::max(current, 1), all });
            else
                sheet.state().publishPhase.set(PublishPhase::Processing { label, 0, 0 });
            // The current count is added on top of the stored upload progress without changing it:
            // 10 of 40 stored and 3 current is measured as 13 of 40.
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
                sheet.state().publishPhase.set(PublishPhase::Clearing { label });
                break;
            case Kind::uploadingImages:
                // Takes its numbers from the last progress report, because this event is not read
                // for any here.
                sheet.state().publishPhase.set(PublishPhase::Uploading { label, std::max(*done, 1), *total });
                break;
            case Kind::processingImages:
                sheet.state().publishPhase.set(PublishPhase::Processing { label, event.ready, event.total });
                break;
            case Kind::verifyingPlacements:
                sheet.state().publishPhase.set(PublishPhase::Verifying { label });
                break;
            }
        });
    };
}

// --- Start, cancel, finish ---

void VXExporterASC::startPublish()
{
    // A second start during a run is ignored; it would replace the token and leave the first run
    // out of reach of cancelPublish.
    if (isPublishing())
        return;
    CancellationToken token;
    // Stored before the run starts. A QCoro task begins executing as soon as it is called, so a
    // cancel during its first steps must already find the token.
    d->publishTask.replace(token);
    // The run keeps going on its own; the sheet keeps only its cancellation.
    auto run = publishAction(token);
    (void)run;
}

// Only asks the run to stop. The flag and status line change at once, while the state is cleared
// when the run itself winds down.
void VXExporterASC::cancelPublish()
{
    d->cancelRequested.set(true);
    appendStatus(QStringLiteral("Cancelling\u2026"));
    if (const auto &task = publishTask())
        task->cancel();
}

// --- The run ---

QCoro::Task<> VXExporterASC::publishAction(CancellationToken token)
{
    // The run object lives in this coroutine's frame and so lasts until the await below has
    // finished. It works on this sheet by reference.
    ASCPublishRun run(*this, std::move(token));
    auto running = run.run();
    co_await running;
}

namespace {

// Gives one sentence, or none if the text is clean. cutTextsTitle relies on that to tell these
// sentences from the ones about length.
QStringList hiddenCharacterTexts(
    const QString &text, AppStoreMetadataField field, const VXExporterASC::PublishLanguage &language)
{
    // App Store Connect refuses them; the run sends the text without them.
    const QString described = AppStoreMetadataText::describeHiddenCharacters(text);
    if (described.isEmpty())
        return {};
    return { QStringLiteral("Hidden characters (%1) will be removed from %2 (%3).")
                 .arg(described, AppStoreMetadataFields::title(field), language.displayName) };
}

} // namespace

// Returns a copy, and an empty entry when there is no store or nothing is saved for the language.
AppStoreMetadataEntry VXExporterASC::metadataEntry(const PublishLanguage &language) const
{
    const AppStoreMetadataStoring *store = d->environment.appStoreMetadata;
    if (!store)
        return {};
    const QString trimmed = language.key ? language.key->trimmed() : QString();
    // A missing or blank key looks up the base entry.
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
        // Counted in composed form, so an e followed by a combining accent is measured as a single
        // letter. A text exactly at the limit gets no warning.
        const QString composed = AppStoreMetadataFields::text(entry, field).normalized(QString::NormalizationForm_C);
        if (AppStoreMetadataFields::characterCount(composed) > limit)
            sentences.append(QStringLiteral("%1 (%2) will be cut to %3 characters.")
                                 .arg(AppStoreMetadataFields::title(field), language.displayName)
                                 .arg(limit));
        // Checked on the text as stored, not the composed copy. One field can therefore yield two
        // sentences, one for length and one for hidden characters.
        sentences += hiddenCharacterTexts(AppStoreMetadataFields::text(entry, field), field, language);
    }
    return sentences;
}

// Sums up the warnings of cutTexts in one line, and is empty when there are none.
QString VXExporterASC::cutTextsTitle() const
{
    const auto sentences = cutTexts();
    qsizetype cleaned = 0;
    if (includesMetadata()) {
        for (const auto &key : targetLocaleKeys()) {
            const AppStoreMetadataEntry entry = metadataEntry(publishLanguage(key));
            for (const AppStoreMetadataField field : AppStoreMetadataFields::all)
                cleaned += AppStoreMetadataText::hiddenCharacters(AppStoreMetadataFields::text(entry, field)).empty()
                    ? 0
                    : 1;
        }
    }
    // The sentences are not labelled by kind, so the length warnings are what remains after the
    // hidden-character ones. With 5 sentences and 2 cleaned texts, 3 are cut. Another kind of
    // sentence in cutTexts would be counted as a cut.
    const qsizetype cut = sentences.size() - cleaned;
    QStringList parts;
    if (cut > 0)
        parts.append(cut == 1 ? QStringLiteral("1 text will be cut to App Store Connect's limit")
                              : QStringLiteral("%1 texts will be cut to App Store Connect's limits").arg(cut));
    if (cleaned > 0)
        parts.append(cleaned == 1 ? QStringLiteral("hidden characters will be removed from 1 text")
                                  : QStringLiteral("hidden characters will be removed from %1 texts").arg(cleaned));
    QString title = parts.join(QStringLiteral("; "));
    // Needed when the title starts with "hidden"; a leading digit is unchanged. The empty check
    // comes first because there would be no character to index.
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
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

// --- Outcome and summary ---

QString VXExporterASC::durationText(double seconds)
{
    // Rounded before the split into minutes, so 59.6 reads "1 min 0 sec" and not "60 sec". A
    // negative time becomes 0.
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
    // Decided by number: the wording "all" is used when there are as many targets as language
    // codes found on the artboards.
    if (variants != 0 && std::size_t(variants) == keys.size())
        return QStringLiteral("all localizations (%1)").arg(keys.size());
    return QStringLiteral("%1 localizations").arg(keys.size());
}
