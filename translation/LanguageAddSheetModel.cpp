/*
 * Offers the languages a project can still gain, tracks the ticked ones under a chosen engine, and
 * carries out the add. Availability sits in a shared block that asynchronous answers reach through
 * weak pointers, so an answer arriving after the model is gone changes nothing. loadAvailability
 * fills that block, the pack download and its polling update it, and row() joins it with the ticks
 * and the canvas into a snapshot that works out its own status. Adding stores the engine per
 * language, adds the language, then queues its store texts, whose translations are written back by
 * index.
 */
#include "translation/LanguageAddSheetModel.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/LanguageLayerOperations.h"
#include "canvas/undo/LocalizationEdits.h"
#include "canvas/undo/ScreenImageOperations.h"
#include "canvas/undo/TranslationSettingsOperations.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"
#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"
#include "platform/TextOrder.h"

#include <algorithm>

namespace {

// The key under which two spellings of one language count as the same: the App Store locale if
// there is one, otherwise the normalized code, in lower case either way.
QString existingKeyOf(const QString &code)
{
    return LanguageRegistry::appStoreLocale(code).value_or(LanguageRegistry::normalize(code)).toLower();
}

QString cleanedMetadataText(QString text)
{
    // The pair has to go first: replacing lone carriage returns before it would turn "a\r\nb" into
    // two line breaks, and so a blank line, instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.trimmed();
}

} // namespace

// Every cloud config maps to the one openAI engine; which config is meant travels separately
// through configID().
TranslationEngine LanguageAddSheetModel::ModelSelection::translationEngine() const
{
    switch (kind) {
    case Kind::apple:
        return TranslationEngine::apple;
    case Kind::cloud:
        return TranslationEngine::openAI;
    case Kind::manual:
        break;
    }
    return TranslationEngine::manual;
}

// Empty for the other kinds, so a null cloudConfigID is not passed on as if it were a real config.
std::optional<QUuid> LanguageAddSheetModel::ModelSelection::configID() const
{
    return kind == Kind::cloud ? std::optional<QUuid>(cloudConfigID) : std::nullopt;
}

LanguageAddSheetModel::LanguageAddSheetModel(Services services)
    : m_services(std::move(services))
{
}

QString LanguageAddSheetModel::displayName(const QString &code)
{
    // The language alone: "pt-BR" and "pt-PT" both read Portuguese, as the list shows
    // the code beside the name. Without a name, the whole code upper-cased.
    const QString language = code.section(QLatin1Char('-'), 0, 0);
    const QString name = language.isEmpty() ? QString() : LanguageDisplayName::capitalisedLanguageName(language);
    // A name that is just the upper-cased language counts as no name. If "xx-yy" got "XX" back,
    // the whole "XX-YY" is shown, so the region is not lost.
    return name.isEmpty() || name == language.toUpper() ? code.toUpper() : name;
}

// Compares App Store locales rather than raw codes, so different spellings of one locale match. A
// code without such a locale is never the source, not even when both sides lack one.
bool LanguageAddSheetModel::isSourceLanguage(const QString &code) const
{
    const auto &base = m_services.languageManager ? m_services.languageManager->baseLanguageCode() : std::nullopt;
    if (!base)
        return false;
    const auto a = LanguageRegistry::appStoreLocale(code);
    const auto b = LanguageRegistry::appStoreLocale(*base);
    return a && b && *a == *b;
}

QStringList LanguageAddSheetModel::candidateCodes() const
{
    QStringList codes;
    for (const QString &code : LanguageRegistry::appStoreLanguageCodes()) {
        if (!isSourceLanguage(code))
            codes.append(code);
    }
    // Names alone would leave "pt-BR" and "pt-PT" in no fixed order, since both read Portuguese;
    // the code breaks the tie.
    std::sort(codes.begin(), codes.end(), [](const QString &a, const QString &b) {
        const int byName = TextOrder::localizedCaseInsensitiveCompare(displayName(a), displayName(b));
        return byName != 0 ? byName < 0 : TextOrder::localizedCaseInsensitiveCompare(a, b) < 0;
    });
    return codes;
}

// Matches either the name or the code, ignoring case and outer spaces: " PT " becomes "pt" and
// finds "pt-BR" by its code, though "portuguese" does not contain it. A blank query keeps the
// whole list.
QStringList LanguageAddSheetModel::filteredCodes(const QStringList &codes) const
{
    const QString wanted = m_query.trimmed().toLower();
    if (wanted.isEmpty())
        return codes;
    QStringList kept;
    for (const QString &code : codes) {
        if (displayName(code).toLower().contains(wanted) || code.toLower().contains(wanted))
            kept.append(code);
    }
    return kept;
}

QStringList LanguageAddSheetModel::visibleCodes() const
{
    // The candidates come sorted by name, ties by code, and the filter keeps their order.
    return filteredCodes(candidateCodes());
}

// Read from the artboards on each call, so it follows the canvas without a cache to refresh.
// Several artboards of one language collapse into one key, and variations of another kind are
// skipped.
QSet<QString> LanguageAddSheetModel::existingLanguageCodes() const
{
    QSet<QString> codes;
    if (!m_services.viewModel)
        return codes;
    for (const auto &artboard : m_services.viewModel->artboards()) {
        if (artboard->variation() && artboard->variation()->kind == VXVariationKind::language)
            codes.insert(existingKeyOf(artboard->variation()->code));
    }
    return codes;
}

bool LanguageAddSheetModel::isAlreadyAdded(const QString &code) const
{
    // Both sides must pass through existingKeyOf; a raw code could miss an artboard that spells
    // the same language differently.
    return existingLanguageCodes().contains(existingKeyOf(code));
}

void LanguageAddSheetModel::toggleSelection(const QString &code)
{
    if (isAlreadyAdded(code))
        return;
    const QString key = code.toLower();
    // remove() reports whether the key was there, so one lookup decides between unticking and
    // ticking.
    if (!m_selected.remove(key))
        m_selected.insert(key);
}

// Reads "Add Localizations" for none, "Add 1 Localization" for one and "Add 3 Localizations" for
// three.
QString LanguageAddSheetModel::addButtonTitle() const
{
    const auto n = m_selected.size();
    if (n == 0)
        return QStringLiteral("Add Localizations");
    return QStringLiteral("Add %1 Localization%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

bool LanguageAddSheetModel::canAdd() const
{
    return !m_selected.isEmpty() && !isAPIKeyMissing();
}

void LanguageAddSheetModel::setSelectedModel(const ModelSelection &selection)
{
    // Choosing the current engine again must not cost the user the ticks.
    if (selection == m_selectedModel)
        return;
    m_selectedModel = selection;
    // Which rows are enabled depends on the engine, so a tick made under the old one could sit on
    // a row that is disabled under the new one.
    m_selected.clear();
}

void LanguageAddSheetModel::applyDefaultModelSelection()
{
    const auto &settings = m_services.settings;
    // Without a translator on the device, starting there would grey out every language.
    const bool onDevice = m_services.onDevice && m_services.onDevice->exists();
    // This fallback stands when the default engine is unset or "apple", and also when it is
    // "openAI" but no cloud config exists.
    ModelSelection chosen = onDevice ? ModelSelection::apple() : ModelSelection::manual();
    // The named default config wins; without one, the first in the list is taken.
    if (settings.defaultEngine == QLatin1String("openAI")) {
        if (settings.defaultCloudConfigID)
            chosen = ModelSelection::cloud(*settings.defaultCloudConfigID);
        else if (!settings.cloudConfigs.empty())
            chosen = ModelSelection::cloud(settings.cloudConfigs.front().id);
    } else if (settings.defaultEngine == QLatin1String("manual")) {
        chosen = ModelSelection::manual();
    }
    // The default is where the sheet starts, not a choice that empties anything.
    m_selectedModel = chosen;
}

// Looks the config up by id on each call and returns a copy. Empty when another engine is chosen
// or no config in the settings has that id.
std::optional<CloudModelConfig> LanguageAddSheetModel::selectedCloudConfig() const
{
    if (m_selectedModel.kind != ModelSelection::Kind::cloud)
        return std::nullopt;
    for (const auto &config : m_services.settings.cloudConfigs) {
        if (config.id == m_selectedModel.cloudConfigID)
            return config;
    }
    return std::nullopt;
}

bool LanguageAddSheetModel::isAPIKeyMissing() const
{
    const auto config = selectedCloudConfig();
    if (!config)
        return false;
    // An absent callback counts as no key. Testing it first also matters because calling an empty
    // std::function throws.
    return !m_services.settings.hasAPIKey || !m_services.settings.hasAPIKey(config->id);
}

// The on-device engine needs its pack installed, so a row whose pack is merely downloadable stays
// disabled until the download is through. A manual row is blocked only by being added already.
bool LanguageAddSheetModel::Row::isDisabled() const
{
    if (isAlreadyAdded)
        return true;
    switch (selectedModel.kind) {
    case ModelSelection::Kind::cloud:
        return !isCloudAvailable;
    case ModelSelection::Kind::apple:
        return !isAppleAvailable || appleStatus == PackStatus::downloadable;
    case ModelSelection::Kind::manual:
        break;
    }
    return false;
}

// The order of the checks is the priority. A downloadable pack that is being fetched reads as
// downloading, not download, and an added language reads as added whatever else holds.
LanguageAddSheetModel::RowStatus LanguageAddSheetModel::Row::status() const
{
    using Kind = ModelSelection::Kind;
    if (isAlreadyAdded)
        return RowStatus::added;
    if ((selectedModel.kind == Kind::cloud && !isCloudAvailable)
        || (selectedModel.kind == Kind::apple && !isAppleAvailable))
        return RowStatus::cloudOnly;
    // A running download shows under any engine.
    if (isDownloading)
        return RowStatus::downloading;
    if (selectedModel.kind == Kind::apple && appleStatus == PackStatus::downloadable && hasDownload)
        return RowStatus::download;
    return RowStatus::ready;
}

// Takes a snapshot, so a row must be built again after a change. Pack data is looked up by
// lower-cased language family, cloud data by the full lower-cased code; several regional codes of
// one family therefore share a pack status and its download.
LanguageAddSheetModel::Row LanguageAddSheetModel::row(const QString &code) const
{
    const QString family = LanguageRegistry::familyCode(code).toLower();
    const auto &availability = *m_availability;
    Row row;
    row.code = code;
    row.displayName = displayName(code);
    row.isSelected = m_selected.contains(code.toLower());
    row.isAlreadyAdded = isAlreadyAdded(code);
    row.isAppleAvailable = availability.appleAvailableCodes.contains(family);
    row.isCloudAvailable = availability.cloudAvailableCodes.contains(code.toLower());
    // A family without a reported status leaves appleStatus empty, which differs from a status
    // saying it is unsupported.
    const auto status = availability.appleStatusMap.constFind(family);
    if (status != availability.appleStatusMap.cend())
        row.appleStatus = *status;
    row.isDownloading = availability.downloadingFamilies.contains(family);
    row.hasDownload = row.appleStatus == PackStatus::downloadable;
    row.selectedModel = m_selectedModel;
    return row;
}

void LanguageAddSheetModel::setOnChange(std::function<void()> onChange)
{
    // Kept in the shared block rather than in the model, since the asynchronous answers hold only
    // that block.
    m_availability->onChange = std::move(onChange);
}

// The project's base language if it has one, otherwise the system language, so pack statuses can
// be asked for before a base is set.
std::optional<QString> LanguageAddSheetModel::availabilitySource() const
{
    if (m_services.languageManager && m_services.languageManager->baseLanguageCode())
        return m_services.languageManager->baseLanguageCode();
    return LanguageRegistry::systemLanguageCode();
}

// The cloud languages are known at once but are published together with the pack statuses, so
// listeners see one complete change. Listeners hear twice: when loading starts and when the answer
// is in.
void LanguageAddSheetModel::loadAvailability()
{
    m_availability->isLoading = true;
    m_availability->changed();
    const auto source = availabilitySource();
    QSet<QString> cloud;
    for (const QString &code : LanguageRegistry::availableLanguages(true, source))
        cloud.insert(code.toLower());
    const std::weak_ptr<Availability> weak = m_availability;
    auto finish = [weak, cloud](const QHash<QString, PackStatus> &statuses) {
        const auto availability = weak.lock();
        if (!availability)
            return;
        // Cleared first, so that a second run drops families the new answer no longer contains.
        availability->appleStatusMap.clear();
        availability->appleAvailableCodes.clear();
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            availability->appleStatusMap.insert(it.key().toLower(), it.value());
            // An unsupported family keeps its entry in the status map but does not count as
            // available.
            if (it.value() != PackStatus::unsupported)
                availability->appleAvailableCodes.insert(it.key().toLower());
        }
        availability->cloudAvailableCodes = cloud;
        availability->isLoading = false;
        availability->changed();
    };
    // Without a status source the run still finishes, with no packs: the cloud languages appear
    // and isLoading falls.
    if (!m_services.packStatuses) {
        finish({});
        return;
    }
    (void)m_services.packStatuses->applePackStatuses(source).then(std::move(finish));
}

// Marks the family as downloading, asks the translator for the pack, then polls until the pack is
// reported installed. Codes of the same family all show the download.
void LanguageAddSheetModel::startPackDownload(const QString &code)
{
    if (!m_services.onDevice)
        return;
    const auto base = m_services.languageManager ? m_services.languageManager->baseLanguageCode() : std::nullopt;
    const QString sourceFamily = LanguageRegistry::sourceFamilyCode(base);
    const QString targetFamily = LanguageRegistry::familyCode(code);
    const QString family = targetFamily.toLower();
    // Marked before prepare() is called, so the callback finds the entry to remove however soon it
    // comes.
    m_availability->downloadingFamilies.insert(family);
    m_availability->pendingDownloadFamily = family;
    m_availability->changed();
    const std::weak_ptr<Availability> weak = m_availability;
    const auto source = availabilitySource();
    // The callback gets its own copy of the services instead of the model, which may be gone by
    // the time it runs.
    Services services = m_services;
    m_services.onDevice->prepare(sourceFamily, targetFamily, CancellationToken(),
        [weak, services, source, family](OnDeviceTranslation::Outcome outcome) {
            const auto availability = weak.lock();
            if (!availability)
                return;
            // A refused or failed download is dropped silently: the row offers it again.
            if (outcome.kind != OnDeviceTranslation::Outcome::Kind::done) {
                availability->downloadingFamilies.remove(family);
                availability->changed();
                return;
            }
            // A finished request is not yet taken as an installed pack; the first check, attempt
            // 0, follows at once.
            awaitPackInstallation(weak, services, source, family, 0);
        });
}

// Asks for the status once and schedules itself again while the pack is not installed. It is
// static and holds the state weakly, so closing the sheet ends the chain at the next answer. The
// family arrives lower-cased, as the maps expect.
void LanguageAddSheetModel::awaitPackInstallation(std::weak_ptr<Availability> availability, Services services,
    std::optional<QString> source, QString family, int attempt)
{
    const auto statuses = services.packStatuses;
    if (!statuses)
        return;
    (void)statuses->applePackStatus(source, family)
        .then([availability, services, source, family, attempt](PackStatus status) {
            const auto held = availability.lock();
            if (!held)
                return;
            // Installed: the row is enabled without a full reload, as the status and the available
            // set are updated right here, before listeners are told.
            if (status == PackStatus::installed) {
                services.packStatuses->clearApplePackStatusCache();
                held->appleStatusMap.insert(family, PackStatus::installed);
                held->appleAvailableCodes.insert(family);
                held->downloadingFamilies.remove(family);
                held->polls.erase(family);
                held->changed();
                return;
            }
            // Attempts run from 0 to 599, with 599 waits of 2 seconds between them, so polling
            // gives up after about 20 minutes. Without a scheduler it stops after the first check.
            // Either way the row leaves the downloading state.
            if (attempt + 1 >= packPollAttempts || !services.scheduler) {
                held->downloadingFamilies.remove(family);
                held->polls.erase(family);
                held->changed();
                return;
            }
            // One handle per family, each replacing that of the poll before. It belongs to the
            // shared block and goes when that does.
            held->polls[family]
                = services.scheduler->schedule(packPollInterval, [availability, services, source, family, attempt] {
                      awaitPackInstallation(availability, services, source, family, attempt + 1);
                  });
        });
}

// Adds every ticked language as one undoable step where the canvas has a coordinator, or directly
// where it has none. Afterwards it applies the linked screenshots folder and closes the sheet.
void LanguageAddSheetModel::addSelectedLanguages()
{
    // A set has no fixed order. Sorting makes the order of adding repeatable and settles which
    // language ends up active.
    QStringList codes(m_selected.begin(), m_selected.end());
    std::sort(codes.begin(), codes.end());
    const auto &viewModel = m_services.viewModel;
    const bool translate = m_selectedModel.kind != ModelSelection::Kind::manual;
    const auto add = [&] {
        for (const QString &code : codes) {
            if (viewModel) {
                // Engine and config are stored for the code first, so they are in place when
                // addLanguage runs with its translate flag.
                TranslationSettingsOperations(*viewModel)
                    .setTranslationEngine(m_selectedModel.translationEngine(), code);
                TranslationSettingsOperations(*viewModel).setTranslationCloudConfigID(m_selectedModel.configID(), code);
                if (m_services.languageManager)
                    LanguageLayerOperations(*m_services.languageManager).addLanguage(code, *viewModel, translate);
            }
            // Texts already kept for the code (a language removed and added again) stay.
            if (m_services.metadata && !m_services.metadata->entries().contains(code))
                m_services.metadata->setEntry(code, AppStoreMetadataEntry {});
            // Comes after the entry is created, and finds its fields empty or still holding the
            // kept texts.
            if (translate)
                translateMetadata(code);
        }
        // The last code in sorted order becomes active: for "de", "fr" and "ja" that is "ja".
        if (!codes.isEmpty() && m_services.languageManager)
            LanguageLayerOperations(*m_services.languageManager).setActiveLanguage(codes.back());
    };
    // One step, as every way of adding a language is.
    if (const auto coordinator = viewModel ? viewModel->undoCoordinator() : nullptr)
        LocalizationEdits(*coordinator).addLanguages(codes, m_services.languageManager, m_services.metadata, add);
    else
        add();
    if (viewModel && viewModel->screenshotFolderBinding())
        ScreenImageOperations(*viewModel).applyLinkedScreenshotsFolder(std::nullopt, false);
    // Kept last, as nothing of the model is used after the sheet is told to close.
    if (m_services.onClose)
        m_services.onClose();
}

// Queues the base language's three store texts as one batch for the code. Does nothing without a
// store, a queue or a base entry.
void LanguageAddSheetModel::translateMetadata(const QString &code)
{
    if (!m_services.metadata || !m_services.translationQueue)
        return;
    const auto &entries = m_services.metadata->entries();
    const auto base = entries.find(AppStoreMetadataStoring::baseKey);
    if (base == entries.end())
        return;
    // Texts kept for the language (added again) stay: only its empty fields are translated.
    const auto kept = entries.find(code);
    // Yields an empty string for a field that already has text, so its place in the batch is kept
    // while nothing is sent for it.
    const auto wanted = [&](const QString &source, QString AppStoreMetadataEntry::*field) {
        return kept == entries.end() || (kept->second.*field).trimmed().isEmpty() ? source : QString();
    };
    // The order is a contract with applyTranslatedMetadata, which reads results by index. With a
    // kept description the batch is an empty string, the promotional text and the news, so the
    // news stays at index 2.
    const QStringList texts { wanted(base->second.description, &AppStoreMetadataEntry::description),
        wanted(base->second.promotionalText, &AppStoreMetadataEntry::promotionalText),
        wanted(base->second.whatsNew, &AppStoreMetadataEntry::whatsNew) };
    // Nothing to translate, either because the base texts are blank or because each has a kept
    // counterpart.
    if (std::all_of(texts.begin(), texts.end(), [](const QString &text) { return text.trimmed().isEmpty(); }))
        return;
    const std::optional<QString> source
        = m_services.languageManager ? m_services.languageManager->baseLanguageCode() : std::nullopt;
    // The store outlives the sheet; the results arrive after it closed.
    const std::weak_ptr<AppStoreMetadataStoring> store = m_services.metadata;
    (void)m_services.translationQueue->enqueueBatch(
        code, source, texts, std::nullopt, QStringLiteral("Metadata"), [store, code](const QStringList &translations) {
            if (const auto metadata = store.lock()) {
                // The sheet's own model may be gone, so a temporary one is made. The store is the
                // only service applyTranslatedMetadata uses.
                LanguageAddSheetModel::Services services;
                services.metadata = metadata;
                LanguageAddSheetModel(std::move(services)).applyTranslatedMetadata(translations, code);
            }
        });
}

// Fills the blank fields of the code's entry from the batch and writes the entry back whole,
// creating it if it is missing.
void LanguageAddSheetModel::applyTranslatedMetadata(const QStringList &translations, const QString &code)
{
    if (!m_services.metadata)
        return;
    const auto &entries = m_services.metadata->entries();
    const auto found = entries.find(code);
    AppStoreMetadataEntry entry = found == entries.end() ? AppStoreMetadataEntry {} : found->second;
    // These point into the local copy and must keep the order in which translateMetadata listed
    // the texts.
    QString *fields[] = { &entry.description, &entry.promotionalText, &entry.whatsNew };
    // A field the user filled while the batch ran keeps the user's text.
    for (qsizetype i = 0; i < 3; ++i) {
        // A short result list or a blank translation leaves its field as it is.
        if (i < translations.size() && !translations[i].trimmed().isEmpty() && fields[i]->trimmed().isEmpty())
            *fields[i] = cleanedMetadataText(translations[i]);
    }
    m_services.metadata->setEntry(code, entry);
}
