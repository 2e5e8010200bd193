/*
 * Deletes languages from a document as one undoable step and brings them back. remove() first
 * reads everything the deletion will destroy into a Context, then lets removeLanguages() take it
 * away and registers a step. Running that step calls restoreLocalizations(), which registers
 * redeleteLocalizations(), which registers the restore again, so the two alternate over one
 * shared, read-only Context. Undoing an addition takes the same path with an Addition attached,
 * which decides what texts, settings and shown language are handled besides the variants. The
 * capture must come before the removal, because the queue's work and the active language are gone
 * afterwards.
 */
#include "canvas/undo/LanguageDeletion.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

namespace {

// The code is compared exactly as given, without the trimming that the App Store text keys get.
bool isVariantOf(const VXArtboard &artboard, const QString &code)
{
    return artboard.variation() && artboard.variation()->kind == VXVariationKind::language
        && artboard.variation()->code == code;
}

// Only the length of the three texts counts, so a text of blanks alone still makes an entry worth
// keeping.
bool isEmpty(const AppStoreMetadataEntry &entry)
{
    return entry.description.isEmpty() && entry.promotionalText.isEmpty() && entry.whatsNew.isEmpty();
}

// One language's texts at a time, so the store keeps its fetch source and counts the
// change of just those fields.
void removeEntry(AppStoreMetadataStoring &store, const QString &languageKey)
{
    // The store is asked to remove only a key it holds, so a language without texts causes no
    // write.
    if (store.entries().count(languageKey.trimmed()) > 0)
        store.removeEntry(languageKey.trimmed());
}

void setEntry(AppStoreMetadataStoring &store, const AppStoreMetadataEntry &entry, const QString &languageKey)
{
    store.setEntry(languageKey.trimmed(), entry);
}

// Leaves another shown language alone. Setting no language returns to the source layer, so the
// canvas does not stay on a layer whose variants were just removed.
void deactivate(LanguageLayerManager *manager, const QString &code)
{
    if (manager && manager->activeLanguage() == code)
        LanguageLayerWrites(*manager).setActiveLanguage(std::nullopt);
}

} // namespace

// The number is that of languages with variants, not of codes listed: three codes of which one has
// no variants give "Delete 2 Localizations".
QString LanguageDeletion::actionName(size_t packages)
{
    return packages == 1 ? QStringLiteral("Delete Localization")
                         : QStringLiteral("Delete %1 Localizations").arg(packages);
}

void LanguageDeletion::deleteLocalization(const QStringList &languageCodes,
    const std::shared_ptr<LanguageLayerManager> &languageManager, const CancelTranslations &cancelTranslations,
    const std::shared_ptr<AppStoreMetadataStoring> &metadataStore)
{
    remove(languageCodes, languageManager, cancelTranslations, metadataStore, std::nullopt);
}

void LanguageDeletion::undoAddition(const QStringList &languageCodes,
    const std::shared_ptr<LanguageLayerManager> &languageManager,
    const std::shared_ptr<AppStoreMetadataStoring> &metadataStore, Addition addition)
{
    // The empty hook makes removeLanguages() cancel through the view model's own queue.
    remove(languageCodes, languageManager, {}, metadataStore, std::move(addition));
}

void LanguageDeletion::remove(const QStringList &languageCodes,
    const std::shared_ptr<LanguageLayerManager> &languageManager, const CancelTranslations &cancelTranslations,
    const std::shared_ptr<AppStoreMetadataStoring> &metadataStore, std::optional<Addition> addition)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || languageCodes.isEmpty())
        return;
    // Filled in here while still mutable; from the registration on it is shared as const, so undo
    // and redo can run repeatedly from the same data.
    auto context = std::make_shared<Context>();
    context->languageCodes = languageCodes;
    for (const QString &code : languageCodes) {
        if (metadataStore) {
            const auto &entries = metadataStore->entries();
            const auto it = entries.find(code.trimmed());
            // Texts an addition made come back with it even while still empty.
            const bool kept
                = addition ? addition->madeMetadata.contains(code) : it != entries.end() && !isEmpty(it->second);
            // For a plain deletion an entry with no text is dropped for good, while for an
            // addition the list of made texts decides instead of the content.
            if (it != entries.end() && kept)
                context->metadata.emplace_back(code, it->second);
        }
        Package package { code, {}, {}, {}, {}, {}, {} };
        // The queue has to be read now, since removeLanguages() cancels this work. Batches go to
        // the context rather than the package, so a language without variants keeps its batches
        // too.
        if (const auto &queue = viewModel->translationQueue()) {
            package.waiting = queue->artboardWork(code);
            for (auto &batch : queue->batchWork(code))
                context->batches.push_back(std::move(batch));
        }
        for (const auto &artboard : viewModel->artboards()) {
            // The three vectors grow together, and index i means the same variant in each of them.
            // A variant without a parent stores a null id, which matches no base later and leaves
            // findBaseArtboard() to go by place and name.
            if (isVariantOf(*artboard, code)) {
                package.variantSnapshots.push_back(makeSnapshot(*artboard));
                package.variantIDs.push_back(artboard->id());
                package.baseIDs.push_back(artboard->parentID().value_or(QUuid()));
            }
        }
        // No variants means no package, but texts and batches collected above stay in the context.
        if (package.variantSnapshots.empty())
            continue;
        // Settings are stored as raw strings. A cloud configuration id that does not parse becomes
        // a null QUuid and is left out, so undo does not write it back.
        const auto stored = TranslationSettingsReads(*viewModel).storedTranslationSettings(code);
        if (stored.engine)
            package.engineOverride = translationEngineFromRawValue(*stored.engine);
        if (stored.cloudConfigID) {
            const QUuid id = QUuid::fromString(*stored.cloudConfigID);
            if (!id.isNull())
                package.cloudConfigOverrideID = id;
        }
        // Kept in raw form beside the parsed overrides, so that a redone addition gets back
        // exactly what was stored, unset values included.
        if (addition)
            context->settingsAdded.insert(code, stored);
        context->packages.push_back(std::move(package));
    }
    // When none of the listed languages has a variant, nothing is removed and no step is
    // registered.
    if (context->packages.empty())
        return;
    // Read before the removal, which may switch the canvas back to the source layer; the list
    // order likewise still includes the variants here.
    context->previousActiveLanguage = languageManager ? languageManager->activeLanguage() : std::nullopt;
    context->order = UndoViewModelBridge(*viewModel).listOrder();
    context->languageManager = languageManager;
    context->metadataStore = metadataStore;
    context->addition = std::move(addition);
    removeLanguages(*context, cancelTranslations);
    std::shared_ptr<const Context> shared = context;
    m_coordinator.registerStep(
        actionName(shared->packages.size()),
        [shared](UndoCoordinator &c, VXCanvasViewModel &) { LanguageDeletion(c).restoreLocalizations(shared); },
        approximateBytes(*shared));
}

// Runs for the first deletion and for each redo. It walks the listed codes, not the packages, so
// languages without variants lose their work and texts as well.
void LanguageDeletion::removeLanguages(const Context &context, const CancelTranslations &cancelTranslations)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    UndoViewModelBridge bridge(*viewModel);
    const auto &addition = context.addition;
    for (const QString &code : context.languageCodes) {
        // Without a hook of its own, the window's queue stops the language's work, also
        // what an undo queued again.
        if (cancelTranslations)
            cancelTranslations(code);
        else if (const auto &queue = viewModel->translationQueue())
            queue->cancel(code);
        // The work is cancelled before the variants go, so the queue is not left translating for
        // artboards that no longer exist.
        bridge.removeVariants(code);
        deactivate(context.languageManager.get(), code);
        // Undoing an addition spares texts that were there before it: adding "de" and "fr" when
        // "de" already had an entry removes only the one for "fr".
        if (context.metadataStore && (!addition || addition->madeMetadata.contains(code)))
            removeEntry(*context.metadataStore, code);
        if (addition) {
            // A code missing from the hash yields a default value, so settings without an engine
            // or configuration are written back.
            const auto before = addition->settingsBefore.value(code);
            TranslationSettingsWrites(*viewModel).restoreTranslationSettings(before.engine, before.cloudConfigID, code);
        }
    }
    // Done after the loop, when all listed languages are gone. The earlier language is shown again
    // only if the document still has it; with none recorded, deactivate() has already done what is
    // needed.
    const auto &manager = context.languageManager;
    if (addition && addition->activeBefore && manager && manager->activeLanguage() != addition->activeBefore
        && LanguageLayerManager::languageCodes(viewModel->artboards()).contains(*addition->activeBefore))
        LanguageLayerWrites(*manager).setActiveLanguage(addition->activeBefore);
}

// Rebuilds in dependent order: settings, variants with their content, list order, texts, batches,
// and last the language shown.
void LanguageDeletion::restoreLocalizations(const std::shared_ptr<const Context> &context)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    UndoViewModelBridge bridge(*viewModel);
    for (const Package &package : context->packages) {
        // An addition writes the raw settings it left, even unset ones; a deletion writes only the
        // overrides it found. Either way they are in place before requeue() queues work for the
        // language.
        if (context->addition) {
            const auto added = context->settingsAdded.value(package.languageCode);
            TranslationSettingsWrites(*viewModel)
                .restoreTranslationSettings(added.engine, added.cloudConfigID, package.languageCode);
        }
        if (package.engineOverride && !context->addition)
            TranslationSettingsWrites(*viewModel).setTranslationEngine(*package.engineOverride, package.languageCode);
        if (package.cloudConfigOverrideID && !context->addition)
            TranslationSettingsWrites(*viewModel)
                .setTranslationCloudConfigID(package.cloudConfigOverrideID, package.languageCode);
        for (size_t i = 0; i < package.variantSnapshots.size(); ++i) {
            const ArtboardUndoSnapshot &snapshot = package.variantSnapshots[i];
            // The base is looked up anew at each undo, since it may have been removed or replaced
            // meanwhile. Without one this variant is skipped and the others still come back.
            const auto baseID = findBaseArtboard(snapshot, package.baseIDs.at(i));
            if (!baseID)
                continue; // the variant is lost
            std::optional<QUuid> id;
            // The old id is passed only while no artboard uses it, which keeps ids unique.
            if (i < package.variantIDs.size() && !viewModel->artboard(package.variantIDs[i]))
                id = package.variantIDs[i];
            bridge.ensureLanguageVariant(*baseID, package.languageCode, id);
            // The variant is found by base and language rather than by id, because the old id may
            // not have been available. The snapshot fills it before it is published and before
            // requeue() compares it with its base.
            for (const auto &artboard : viewModel->artboards()) {
                if (artboard->parentID() == *baseID && isVariantOf(*artboard, package.languageCode)) {
                    restoreSnapshot(snapshot, *artboard);
                    m_coordinator.syncAndPublishAlways(*artboard);
                    requeue(package, *baseID, *artboard, context->addition.has_value());
                    break;
                }
            }
        }
    }
    // Waits until all variants exist, since an artboard not yet made could not be put in its
    // place.
    bridge.restoreListOrder(context->order);
    if (context->metadataStore) {
        for (const auto &[code, entry] : context->metadata)
            setEntry(*context->metadataStore, entry, code);
    }
    // After the texts they fill in; a language already asking again keeps its own batch.
    if (const auto &queue = viewModel->translationQueue()) {
        for (const auto &batch : context->batches)
            (void)queue->enqueueBatch(batch.languageCode, batch.sourceLanguage, batch.strings, batch.engineOverride,
                batch.label, batch.apply);
    }
    // The shown language changes only if it was among the languages rebuilt here; otherwise the
    // deletion had not touched it. It has to follow the variants that make up its layer.
    const auto &previous = context->previousActiveLanguage;
    if (previous && context->languageManager
        && std::ranges::any_of(context->packages, [&](const Package &p) { return p.languageCode == *previous; })
        && context->languageManager->activeLanguage() != previous)
        LanguageLayerWrites(*context->languageManager).setActiveLanguage(previous);
    m_coordinator.registerStep(
        actionName(context->packages.size()),
        [context](UndoCoordinator &c, VXCanvasViewModel &) { LanguageDeletion(c).redeleteLocalizations(context); },
        approximateBytes(*context));
}

// Reuses the first capture without reading the document again, so the following undo restores the
// same state. The caller's cancel hook is not kept, hence the empty one.
void LanguageDeletion::redeleteLocalizations(const std::shared_ptr<const Context> &context)
{
    if (!m_coordinator.viewModel())
        return;
    removeLanguages(*context, {});
    m_coordinator.registerStep(
        actionName(context->packages.size()),
        [context](UndoCoordinator &c, VXCanvasViewModel &) { LanguageDeletion(c).restoreLocalizations(context); },
        approximateBytes(*context));
}

// Gathers the text blocks to ask for in an optional set: an empty set means nothing to send, and
// no set at all means the whole artboard. Stale blocks {A, B} with waiting blocks {B, C} send {A,
// B, C}.
void LanguageDeletion::requeue(const Package &package, const QUuid &baseID, const VXArtboard &variant, bool addition)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto base = viewModel ? viewModel->artboard(baseID) : nullptr;
    const auto &queue = viewModel ? viewModel->translationQueue() : nullptr;
    if (!base || !queue)
        return;
    std::optional<QSet<QUuid>> blocks = std::optional(QSet<QUuid> {});
    if (!addition) {
        // A text the variant was made without asking for stays unasked.
        blocks = StaleTranslations(*viewModel).blockIDsToSendAgain(*base, variant);
    }
    const auto waiting
        = std::ranges::find(package.waiting, baseID, &TranslationEnqueuing::QueuedArtboardWork::baseArtboardID);
    // Waiting work without a block list was for the whole artboard, so the set is given up instead
    // of being narrowed to the stale blocks.
    if (waiting != package.waiting.end()) {
        if (waiting->textBlockIDs)
            blocks->unite(*waiting->textBlockIDs);
        else
            blocks.reset();
    }
    // The queue refuses a language translated by hand.
    if (!blocks || !blocks->isEmpty())
        queue->enqueueArtboard(baseID, package.languageCode, blocks);
}

// An estimate, not an exact size: ids, snapshots and text characters are counted, while waiting
// artboard work and settings are not. A text of 100 characters adds 200 bytes, as a QChar takes
// two.
qsizetype LanguageDeletion::approximateBytes(const Context &context)
{
    qsizetype bytes = context.order.size() * qsizetype(sizeof(QUuid));
    for (const Package &package : context.packages) {
        bytes += qsizetype((package.variantIDs.size() + package.baseIDs.size()) * sizeof(QUuid));
        // The leading colons reach the free function for snapshots, which this method's own name
        // would otherwise hide.
        for (const ArtboardUndoSnapshot &snapshot : package.variantSnapshots)
            bytes += ::approximateBytes(snapshot);
    }
    for (const auto &[code, entry] : context.metadata)
        bytes += (entry.description.size() + entry.promotionalText.size() + entry.whatsNew.size())
            * qsizetype(sizeof(QChar));
    for (const auto &batch : context.batches) {
        for (const QString &text : batch.strings)
            bytes += text.size() * qsizetype(sizeof(QChar));
    }
    return bytes;
}

std::optional<QUuid> LanguageDeletion::findBaseArtboard(
    const ArtboardUndoSnapshot &snapshot, const std::optional<QUuid> &baseID) const
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return std::nullopt;
    // Only artboards without any variation qualify, so a variant can never be taken for a base.
    std::vector<std::shared_ptr<VXArtboard>> bases;
    for (const auto &artboard : viewModel->artboards()) {
        if (!artboard->variation())
            bases.push_back(artboard);
    }
    // Places and names need not be unique, nor stay as they were; the base itself is sure.
    if (baseID && std::ranges::any_of(bases, [&](const auto &base) { return base->id() == *baseID; }))
        return baseID;
    // Two unset places compare equal here, which is acceptable only because the preset must match
    // too. The last loop has no such second test, so it runs only when the snapshot has a place.
    for (const auto &base : bases) {
        if (base->sequenceIndex() == snapshot.sequenceIndex && base->sizePresetID() == snapshot.sizePresetID)
            return base->id();
    }
    for (const auto &base : bases) {
        if (base->name() == snapshot.name)
            return base->id();
    }
    if (snapshot.sequenceIndex) {
        for (const auto &base : bases) {
            if (base->sequenceIndex() == snapshot.sequenceIndex)
                return base->id();
        }
    }
    return std::nullopt;
}
