/*
 * Carries out the provider and source-language changes asked for from a language row, and times
 * the shimmer of its title. A change first captures the state it is about to alter, then writes
 * the settings, queues translations again and registers its undo step last, because the step must
 * know which work was queued. Running a step registers its inverse, so undo and redo hand the same
 * kind of record back and forth. Steps refer to the view model and the queue weakly and do nothing
 * once the view model is gone. Without a queue the settings still change, but nothing is
 * translated.
 */
#include "translation/LanguageLayerRowModel.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/LanguageDisplayName.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/undo/LanguageLayerOperations.h"
#include "canvas/undo/TranslationSettingsOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/VariantOperations.h"
#include "model/core/LanguageRegistry.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <cmath>

// The upper bound is applied first, then the floor: 0 draws as 0.06, 0.5 stays 0.5 and 1.4 draws
// as a full ring.
double TranslationProgressRing::shownFraction(double fraction)
{
    return std::max(std::min(fraction, 1.0), 0.06);
}

// Rounds down, so 0.999 is announced as 99 and 100 is kept for finished work. The small addition
// absorbs binary rounding: 0.29 * 100 comes out just under 29 and would otherwise be announced as
// 28. A negative fraction gives 0.
int TranslationProgressRing::announcedPercent(double fraction)
{
    return fraction >= 0 ? int(std::floor(std::min(fraction, 1.0) * 100.0 + 1e-9)) : 0;
}

LanguageLayerRowModel::LanguageLayerRowModel(Services services)
    : m_services(std::move(services))
{
}

QSet<QString> LanguageLayerRowModel::targetLanguageCodes(
    const QSet<std::optional<QString>> &selection, const QString &rowLanguage)
{
    QSet<QString> codes;
    for (const auto &code : selection) {
        if (code)
            codes.insert(*code);
    }
    // Absent entries were dropped above, so the source row does not count towards a selection of
    // several: the source row plus "fr" still acts on "fr" alone. A row outside the selection acts
    // on itself and leaves the selected languages untouched.
    if (codes.size() > 1 && codes.contains(rowLanguage))
        return codes;
    return { rowLanguage };
}

QString LanguageLayerRowModel::providerDescription(
    TranslationEngine engine, const std::optional<CloudModelConfig> &config)
{
    if (engine == TranslationEngine::apple)
        return QStringLiteral(
            "Runs locally on your Mac using Apple’s models. Fast and private — no text leaves your device.");
    // A missing config or a blank name falls back to "Cloud". Trimming decides just whether the
    // name is blank; a usable name is shown as it was stored, while the model below is shown
    // trimmed.
    const QString name = config && !config->name.trimmed().isEmpty() ? config->name : QStringLiteral("Cloud");
    const QString model = config ? config->model.trimmed() : QString();
    QString first = QStringLiteral("Uses your ") + name + QStringLiteral(" account");
    if (!model.isEmpty())
        first += QStringLiteral(" — ") + model;
    first += QLatin1Char('.');
    return first + QStringLiteral(" Usage is billed by your provider.")
        + QStringLiteral(" Text is sent securely to the provider; check their privacy policy for details.");
}

QString LanguageLayerRowModel::providerUndoName(qsizetype count)
{
    return count == 1 ? QStringLiteral("Change Translation Provider")
                      : QStringLiteral("Change %1 Translation Providers").arg(count);
}

// Must run before the change it is meant to undo, as it reads the settings and translations that
// stand now. The three trailing members start empty; the callers fill in the waiting work, the
// batches and what the undo left.
std::vector<LanguageLayerRowModel::ProviderEntry> LanguageLayerRowModel::providerSnapshot(
    const QStringList &codes) const
{
    std::vector<ProviderEntry> snapshot;
    for (const QString &code : codes) {
        const auto stored = TranslationSettingsReads(*m_services.viewModel).storedTranslationSettings(code);
        snapshot.push_back({ code, stored.engine, stored.cloudConfigID,
            TranslationEdits(*m_services.viewModel).capture(code), {}, {}, {} });
    }
    return snapshot;
}

// Returns the requests the queue accepted, so that an undo can withdraw exactly those. An artboard
// without a variant in the language is skipped rather than given one.
LanguageLayerRowModel::QueuedWork LanguageLayerRowModel::retranslate(const QString &code, bool onlyOutOfDate)
{
    QueuedWork queued;
    if (!m_services.translationQueue)
        return queued;
    for (const auto &artboard : m_services.viewModel->artboards()) {
        if (artboard->variation())
            continue;
        const auto variants = VariantReads(*m_services.viewModel).languageVariants(artboard->id());
        const auto variant = std::find_if(variants.begin(), variants.end(),
            [&](const auto &candidate) { return candidate->variation()->code == code; });
        if (variant == variants.end())
            continue;
        // A text the variant was made without asking for stays unasked.
        const QSet<QUuid> declined = StaleTranslations(*m_services.viewModel).declinedBlockIDs(*artboard, **variant);
        // No set means the request carries no block restriction; an engaged set names the blocks
        // to translate. The two must stay distinct, since an empty set here means there is nothing
        // to ask.
        std::optional<QSet<QUuid>> blocks;
        if (onlyOutOfDate) {
            blocks = StaleTranslations::outOfDateBlockIDs(*artboard, **variant);
        } else if (!declined.isEmpty()) {
            // Declined texts can be left out only by naming the others, so the set starts with
            // every block of the artboard. With blocks A, B and C and B declined, the request
            // names A and C.
            blocks = QSet<QUuid> {};
            for (const VXTextBlock &block : artboard->textBlocks())
                blocks->insert(block.id);
        }
        if (blocks) {
            // Applies to both ways of filling the set, so an out-of-date text that was declined is
            // dropped too. If nothing remains, the artboard is skipped and no request is made.
            blocks->subtract(declined);
            if (blocks->isEmpty())
                continue;
        }
        if (auto work = m_services.translationQueue->enqueueArtboardWork(artboard->id(), code, blocks))
            queued.push_back(std::move(*work));
    }
    return queued;
}

void LanguageLayerRowModel::changeProvider(
    const QSet<QString> &targets, TranslationEngine engine, const std::optional<QUuid> &configID)
{
    if (!m_services.viewModel)
        return;
    // A set has no fixed order; sorting makes the snapshot, and with it the order in which work is
    // queued, the same on each run.
    QStringList codes(targets.begin(), targets.end());
    std::sort(codes.begin(), codes.end());
    auto snapshot = providerSnapshot(codes);
    const auto &queue = m_services.translationQueue;
    // Pending work has to be read before the loop below cancels it, or the snapshot would have
    // nothing for the undo to queue again.
    if (queue) {
        for (auto &entry : snapshot) {
            entry.waiting = queue->artboardWork(entry.code);
            entry.batches = queue->batchWork(entry.code);
        }
    }
    QueuedWork queued;
    QueuedBatches queuedBatches;
    // For each language the order matters: old work is cancelled first so that it does not go on
    // under the former provider, then both settings are written, and the new requests follow so
    // that they are made under the new provider.
    for (const auto &entry : snapshot) {
        const QString &code = entry.code;
        if (queue)
            queue->cancel(code);
        TranslationSettingsOperations(*m_services.viewModel).setTranslationEngine(engine, code);
        TranslationSettingsOperations(*m_services.viewModel).setTranslationCloudConfigID(configID, code);
        // Manual translation queues nothing. The stopped work and batches stay in the snapshot, so
        // undoing the change can still bring them back.
        if (engine != TranslationEngine::manual) {
            auto work = retranslate(code);
            queued.insert(queued.end(), work.begin(), work.end());
            if (queue) {
                auto batches = requeueBatches(*queue, entry.batches);
                queuedBatches.insert(queuedBatches.end(), batches.begin(), batches.end());
            }
        }
    }
    registerProviderUndo(std::move(snapshot), std::move(queued), std::move(queuedBatches));
}

// Returns copies of the accepted batches carrying their new job IDs, since the old IDs no longer
// identify anything to withdraw. A batch the queue turns down is left out, so a later undo does
// not touch the job that took its place.
LanguageLayerRowModel::QueuedBatches LanguageLayerRowModel::requeueBatches(
    TranslationEnqueuing &queue, const QueuedBatches &batches)
{
    QueuedBatches queued;
    for (const auto &batch : batches) {
        // A language already asking again keeps its own batch.
        if (const auto id = queue.enqueueBatch(batch.languageCode, batch.sourceLanguage, batch.strings,
                batch.engineOverride, batch.label, batch.apply)) {
            queued.push_back(batch);
            queued.back().jobID = *id;
        }
    }
    return queued;
}

// The snapshot is what the step will restore, and the two queued lists are what it will withdraw.
// They are moved into the closure, so the name, which needs the snapshot's size, is worked out
// beforehand.
void LanguageLayerRowModel::registerProviderUndo(
    std::vector<ProviderEntry> snapshot, QueuedWork queued, QueuedBatches queuedBatches, bool translatesAgain)
{
    const auto coordinator = m_services.viewModel->undoCoordinator();
    // Weak references keep a step on the undo stack from holding the view model or the queue alive
    // after the document is done with them.
    const std::weak_ptr<VXCanvasViewModel> weakViewModel = m_services.viewModel;
    const std::weak_ptr<TranslationEnqueuing> weakQueue = m_services.translationQueue;
    const QString name = providerUndoName(qsizetype(snapshot.size()));
    coordinator->registerUndoStep(name,
        [weakViewModel, weakQueue, snapshot = std::move(snapshot), queued = std::move(queued),
            queuedBatches = std::move(queuedBatches), translatesAgain] {
            const auto viewModel = weakViewModel.lock();
            if (!viewModel)
                return;
            restoreProviders({ viewModel, {}, weakQueue.lock(), {} }, snapshot, queued, queuedBatches, translatesAgain);
        });
}

// Serves both undo and redo, with `translatesAgain` telling them apart. It is static because the
// row that made the change may no longer exist when the step runs; a temporary model built from
// the services stands in for it.
void LanguageLayerRowModel::restoreProviders(const Services &services, const std::vector<ProviderEntry> &snapshot,
    const QueuedWork &queued, const QueuedBatches &queuedBatches, bool translatesAgain)
{
    LanguageLayerRowModel row(services);
    QStringList codes;
    for (const auto &entry : snapshot)
        codes.append(entry.code);
    // Taken before anything is withdrawn or restored, so it records the state this step is
    // leaving, which is what the opposite step must return to.
    auto inverse = row.providerSnapshot(codes);
    const auto &queue = services.translationQueue;
    // Only what the change queued goes; work queued since, or before it, stays.
    if (queue) {
        for (const auto &work : queued)
            queue->withdraw(work);
        // The step's batches still unanswered are what the step undoing this one asks for again.
        for (auto &entry : inverse) {
            for (const auto &batch : queue->batchWork(entry.code)) {
                if (std::ranges::find(queuedBatches, batch.jobID, &TranslationEnqueuing::QueuedBatchWork::jobID)
                    != queuedBatches.end())
                    entry.batches.push_back(batch);
            }
        }
        for (const auto &batch : queuedBatches)
            queue->withdrawBatch(batch.jobID);
    }
    QueuedBatches requeuedBatches;
    // Settings go back before the work is queued, so the requests run under the restored provider.
    for (const auto &entry : snapshot) {
        TranslationSettingsOperations(*services.viewModel)
            .restoreTranslationSettings(entry.engine, entry.cloudConfigID, entry.code);
        // Made again, the change keeps the translations that arrived after its undo.
        TranslationEdits(*services.viewModel)
            .restore(entry.translations, translatesAgain ? &entry.leftByUndo : nullptr);
        if (queue) {
            // These requests are not recorded for the next step, so a redo does not withdraw them.
            // If one is answered in the meantime, the comparison with what the undo left shows it.
            for (const auto &work : entry.waiting)
                queue->enqueueArtboard(work.baseArtboardID, work.languageCode, work.textBlockIDs);
            auto batches = requeueBatches(*queue, entry.batches);
            requeuedBatches.insert(requeuedBatches.end(), batches.begin(), batches.end());
        }
    }
    // Captured after the restoring loop, because it must hold the translations as the undo left
    // them and not as it found them. The redo compares against it to tell which ones have changed
    // since.
    if (!translatesAgain) {
        for (auto &entry : inverse)
            entry.leftByUndo = TranslationEdits(*services.viewModel).capture(entry.code);
    }
    // The change made again: what its undo left without a translation is translated by the
    // provider now; the translations there stay, and the next undo takes the work back.
    QueuedWork requeued;
    if (translatesAgain) {
        for (const QString &code : codes) {
            auto work = row.retranslate(code, true);
            requeued.insert(requeued.end(), work.begin(), work.end());
        }
    }
    // The flag flips each time: a change registers an undo, the undo registers a redo, and the
    // redo registers an undo again.
    row.registerProviderUndo(std::move(inverse), std::move(requeued), std::move(requeuedBatches), !translatesAgain);
}

// Compares families and not exact codes, so regional variants of the new source language are
// included. The codes come back as the variants store them, without duplicates and sorted, which
// keeps the question's wording stable.
QStringList LanguageLayerRowModel::localizationsRemovedBySource(const QString &code) const
{
    if (!m_services.viewModel)
        return {};
    const QString family = LanguageRegistry::sourceFamilyCode(code);
    QSet<QString> removed;
    for (const auto &variant : LanguageLayerManager::variantLanguageCodes(m_services.viewModel->artboards())) {
        if (variant && LanguageRegistry::familyCode(*variant) == family)
            removed.insert(*variant);
    }
    QStringList sorted(removed.begin(), removed.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool LanguageLayerRowModel::isSourceLanguage(const QString &code) const
{
    // With no view model or no source set, no language counts as the source, so any choice goes
    // through as a change.
    const auto current = m_services.viewModel ? m_services.viewModel->baseLanguageCode() : std::nullopt;
    if (!current)
        return false;
    const QString chosen = LanguageRegistry::sourceLanguageCode(code);
    const QString set = LanguageRegistry::normalize(*current);
    if (set == chosen)
        return true;
    // Codes that differ after normalizing may still map to one App Store locale and then count as
    // the same. Both must have a locale: two languages without one are not treated as equal.
    const auto setLocale = LanguageRegistry::appStoreLocale(set);
    const auto chosenLocale = LanguageRegistry::appStoreLocale(chosen);
    return setLocale && chosenLocale && *setLocale == *chosenLocale;
}

// With nothing to delete, the change is made at once and no question is asked. With localizations
// at stake and no way to ask, nothing changes, so they are not deleted unconfirmed.
void LanguageLayerRowModel::requestSourceLanguage(const QString &code, const AskSourceChange &ask)
{
    if (isSourceLanguage(code))
        return;
    const QStringList removed = localizationsRemovedBySource(code);
    if (removed.isEmpty() || !ask) {
        if (removed.isEmpty())
            setSourceLanguage(code);
        return;
    }
    QStringList names;
    for (const QString &language : removed)
        names.append(LanguageDisplayName::localizedName(language));
    const SourceChangeQuestion question { QStringLiteral("Change Source Language?"),
        QStringLiteral("These localizations are in the new source language and will be deleted: ")
            + names.join(QStringLiteral(", ")) + QLatin1Char('.'),
        QStringLiteral("Change"), QStringLiteral("Cancel") };
    // The answer may arrive after this row is gone, so the callback holds its own copy of the
    // services and builds a new model instead of capturing `this`.
    const Services services = m_services;
    ask(question, [services, code](bool confirmed) {
        if (confirmed)
            LanguageLayerRowModel(services).setSourceLanguage(code);
    });
}

namespace {
// Merges the translations of every language into one collection, so a single restore call can put
// them all back.
TranslationEdits::Translations localizationTranslations(VXCanvasViewModel &viewModel)
{
    TranslationEdits::Translations all;
    for (const QString &code : LanguageLayerManager::languageCodes(viewModel.artboards()))
        all.insert(TranslationEdits(viewModel).capture(code));
    return all;
}
} // namespace

// The order is what makes the change undoable and the requests right: capture the old source and
// translations, delete the new source's family, set the source, then queue what remains. Deleting
// first keeps the removed languages from being translated again.
void LanguageLayerRowModel::setSourceLanguage(const QString &code)
{
    const auto &viewModel = m_services.viewModel;
    if (!viewModel || isSourceLanguage(code))
        return;
    const QString source = LanguageRegistry::sourceLanguageCode(code);
    const QString family = LanguageRegistry::familyCode(source);
    const std::optional<QString> previous = viewModel->baseLanguageCode();
    // The localizations that stay are translated again; the step keeps what they had.
    auto translations = localizationTranslations(*viewModel);
    // Two forms of each code are kept: the normalized one for settings, metadata and the queue,
    // and the stored one for finding the variants, which may be spelled differently.
    QSet<QString> removed;
    QStringList storedRemoved;
    for (const auto &variant : LanguageLayerManager::variantLanguageCodes(viewModel->artboards())) {
        if (variant && LanguageRegistry::familyCode(*variant) == family) {
            removed.insert(LanguageRegistry::normalize(*variant));
            storedRemoved.append(*variant);
        }
    }
    storedRemoved.sort();
    const auto coordinator = viewModel->undoCoordinator();
    if (coordinator && !storedRemoved.isEmpty()) {
        // The variants carry the code as it was added; they go by that form, undoably.
        const std::weak_ptr<TranslationEnqueuing> queue = m_services.translationQueue;
        LanguageDeletion(*coordinator)
            .deleteLocalization(
                storedRemoved, m_services.languageManager,
                [queue](const QString &language) {
                    if (const auto held = queue.lock())
                        held->cancel(language);
                },
                m_services.metadata);
    }
    const auto codesBefore = LanguageLayerManager::variantLanguageCodes(viewModel->artboards());
    for (const QString &language : removed) {
        // Without a coordinator there is no undoable deletion, so its parts are done here by hand:
        // the queue, the variants, the active layer and the metadata. The settings below are
        // removed in either case.
        if (!coordinator) {
            if (m_services.translationQueue)
                m_services.translationQueue->cancel(language);
            for (const auto &stored : codesBefore) {
                if (stored && LanguageRegistry::normalize(*stored) == language)
                    VariantOperations(*viewModel).removeVariants(*stored);
            }
            if (m_services.languageManager)
                LanguageLayerOperations(*m_services.languageManager).deactivateLanguage(language);
            if (m_services.metadata) {
                auto entries = m_services.metadata->entries();
                // The entries are written back only if one was removed, which avoids replacing the
                // metadata with an identical copy.
                if (entries.erase(language) > 0)
                    m_services.metadata->replaceAll(entries);
            }
        }
        TranslationSettingsOperations(*viewModel).removeTranslationSettings(language);
        LanguageLayerOperations::clearTranslationSuppression(language, true);
    }
    if (m_services.languageManager) {
        const auto &active = m_services.languageManager->activeLanguage();
        // The active layer may belong to the family that has just become the source. Clearing it
        // returns the canvas to the source layer.
        if (active && LanguageRegistry::familyCode(*active) == family)
            LanguageLayerOperations(*m_services.languageManager).setActiveLanguage(std::nullopt);
    }
    applySource(m_services, LanguageRegistry::normalize(source));
    auto queued = retranslateAllVariants();
    if (coordinator)
        registerSourceStep(m_services, previous, std::move(translations), std::move(queued), std::nullopt);
}

// The view model and the language manager each hold the source language, so both are set together
// here, for the change as well as for its undo and redo.
void LanguageLayerRowModel::applySource(const Services &services, const std::optional<QString> &code)
{
    services.viewModel->setBaseLanguageCode(code);
    if (services.languageManager)
        LanguageLayerOperations(*services.languageManager).setBaseLanguage(code);
}

// Runs after the new source is set. Unlike a provider change, it names the blocks in each request,
// so translations written by hand are not overwritten.
LanguageLayerRowModel::QueuedWork LanguageLayerRowModel::retranslateAllVariants()
{
    QueuedWork queued;
    if (!m_services.translationQueue)
        return queued;
    const auto &viewModel = m_services.viewModel;
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->variation())
            continue;
        for (const auto &variant : VariantReads(*viewModel).languageVariants(artboard->id())) {
            const QString language = variant->variation()->code;
            if (TranslationSettingsReads(*viewModel).translationEngine(language) == TranslationEngine::manual)
                continue;
            // A translation the user wrote by hand stays: it is theirs, whichever source
            // language the text is said to be in. A text the variant was made without asking
            // for stays unasked.
            QSet<QUuid> blocks = TranslationEdits(*viewModel).blocksToRetranslate(*artboard, *variant);
            blocks.subtract(StaleTranslations(*viewModel).declinedBlockIDs(*artboard, *variant));
            if (blocks.isEmpty())
                continue;
            if (auto work = m_services.translationQueue->enqueueArtboardWork(artboard->id(), language, blocks))
                queued.push_back(std::move(*work));
        }
    }
    return queued;
}

// An absent `requeue` marks an undo step, a present one a redo. Say a change queued two requests
// and one was answered: the undo withdraws both and remembers the other; the redo restores the
// answered translation and asks again for the remaining one.
void LanguageLayerRowModel::registerSourceStep(const Services &services, std::optional<QString> code,
    TranslationEdits::Translations translations, QueuedWork queued, std::optional<QueuedWork> requeue)
{
    const auto coordinator = services.viewModel->undoCoordinator();
    if (!coordinator)
        return;
    const std::weak_ptr<VXCanvasViewModel> weakViewModel = services.viewModel;
    const std::weak_ptr<LanguageLayerManager> weakManager = services.languageManager;
    const std::weak_ptr<TranslationEnqueuing> weakQueue = services.translationQueue;
    coordinator->registerUndoStep(QStringLiteral("Change Source Language"),
        [weakViewModel, weakManager, weakQueue, code = std::move(code), translations = std::move(translations),
            queued = std::move(queued), requeue = std::move(requeue)] {
            const auto viewModel = weakViewModel.lock();
            if (!viewModel)
                return;
            const Services held { viewModel, weakManager.lock(), weakQueue.lock(), {} };
            // What the step's requests had not answered yet is what its redo asks for again.
            QueuedWork unanswered;
            if (held.translationQueue) {
                for (const auto &work : queued) {
                    // Has to be asked before the withdrawal, after which the request would no
                    // longer count as running.
                    if (held.translationQueue->isTranslating(work.baseArtboardID, work.languageCode))
                        unanswered.push_back(work);
                    held.translationQueue->withdraw(work);
                }
            }
            // The current source and translations are read before they are overwritten; they
            // become the content of the opposite step.
            const std::optional<QString> other = viewModel->baseLanguageCode();
            auto now = localizationTranslations(*viewModel);
            applySource(held, code);
            TranslationEdits(*viewModel).restore(translations);
            // An empty list of unanswered work still counts as present, so a redo with nothing to
            // ask for again is not mistaken for an undo.
            if (!requeue) {
                registerSourceStep(held, other, std::move(now), {}, std::move(unanswered));
                return;
            }
            QueuedWork requeued;
            if (held.translationQueue) {
                for (const auto &work : *requeue) {
                    if (auto again = held.translationQueue->enqueueArtboardWork(
                            work.baseArtboardID, work.languageCode, work.textBlockIDs))
                        requeued.push_back(std::move(*again));
                }
            }
            registerSourceStep(held, other, std::move(now), std::move(requeued), std::nullopt);
        });
}

LanguageRowShimmer::LanguageRowShimmer(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

// A row that appears while idle does not touch the shimmer; only a running translation starts it.
void LanguageRowShimmer::appear(bool isTranslating)
{
    m_isTranslating = isTranslating;
    if (isTranslating)
        start();
}

// Each start resets the clock, so the minimum counts from the latest one. A translation ending
// after 400 ms leaves the shimmer on for another 1100 ms; one ending after 1500 ms or more stops
// it at once, without the delayed-stop callback.
void LanguageRowShimmer::translatingChanged(bool isTranslating)
{
    m_isTranslating = isTranslating;
    if (isTranslating) {
        start();
        return;
    }
    if (m_startTime) {
        const auto passed = m_scheduler->now() - *m_startTime;
        if (passed < minimumDuration) {
            m_pendingStop = m_scheduler->schedule(minimumDuration - passed, [this] {
                // Translation may have begun again during the wait. The shimmer then stays on, and
                // the end of that translation decides when it stops.
                if (m_isTranslating)
                    return;
                stop();
                if (m_onDelayedStop)
                    m_onDelayedStop();
            });
            return;
        }
    }
    stop();
}

void LanguageRowShimmer::start()
{
    m_showShimmer = true;
    m_startTime = m_scheduler->now();
}

void LanguageRowShimmer::stop()
{
    m_showShimmer = false;
    // An empty start time means no shimmer is running, so a further end of translation skips the
    // wait.
    m_startTime.reset();
}
