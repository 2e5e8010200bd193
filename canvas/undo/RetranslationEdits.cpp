/*
 * Queues a new translation of one artboard in one language and makes the run undoable. A run can
 * be undone while its answers are still arriving, so undo and redo can't swap two fixed values.
 * Instead registerUndo() and registerRedo() register each other: each step reads what the variant
 * holds at that moment, restores the other side and passes the reading on. The queue's handle for
 * the work travels with the undo step, so that the work can be withdrawn.
 */
#include "canvas/undo/RetranslationEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <optional>

namespace {

const QString retranslationActionName = QStringLiteral("Translate Artboard");

using Queued = std::optional<TranslationEnqueuing::QueuedArtboardWork>;

// What one run is about: its artboard, language and blocks, and the variant it writes.
struct Run {
    // The queue is addressed by the base artboard and language, while translations are read from
    // and restored to the variant. Holding ids instead of pointers means a step doesn't keep
    // artboards alive.
    QUuid baseID;
    QString languageCode;
    QUuid variantID;
    QSet<QUuid> blocks;
};

// Takes the variant's present translations, limited to the run's blocks, in the form
// TranslationEdits::restore() accepts. If the variant is gone the result is empty.
TranslationEdits::Translations held(VXCanvasViewModel &viewModel, const Run &run)
{
    TranslationEdits::Translations translations;
    const auto variant = viewModel.artboard(run.variantID);
    if (!variant)
        return translations;
    auto &blocks = translations[run.variantID];
    for (const VXTextBlock &copy : variant->textBlocks()) {
        if (run.blocks.contains(copy.id))
            blocks.insert(copy.id, copy.translatedString);
    }
    return translations;
}

// Declared ahead because the two functions refer to each other.
void registerUndo(UndoCoordinator &coordinator, Run run, TranslationEdits::Translations before, Queued queued);

// The run made again: the translations its answer had brought come back, and what it had
// still to translate is queued again.
void registerRedo(UndoCoordinator &coordinator, Run run, TranslationEdits::Translations answered, bool unfinished)
{
    coordinator.registerStep(retranslationActionName,
        [run = std::move(run), answered = std::move(answered), unfinished](
            UndoCoordinator &c, VXCanvasViewModel &viewModel) {
            // Read before restore() overwrites it, since this is what the next undo has to bring
            // back.
            auto before = held(viewModel, run);
            TranslationEdits(viewModel).restore(answered);
            // Stays empty when the run had finished or there is no queue; the next undo then has
            // nothing to withdraw.
            Queued queued;
            if (const auto &queue = viewModel.translationQueue(); queue && unfinished)
                queued = queue->enqueueArtboardWork(run.baseID, run.languageCode, run.blocks);
            registerUndo(c, run, std::move(before), std::move(queued));
        });
}

// The run taken back: its work still to come goes, the translations it replaced return.
void registerUndo(UndoCoordinator &coordinator, Run run, TranslationEdits::Translations before, Queued queued)
{
    coordinator.registerStep(retranslationActionName,
        [run = std::move(run), before = std::move(before), queued = std::move(queued)](
            UndoCoordinator &c, VXCanvasViewModel &viewModel) {
            const auto &queue = viewModel.translationQueue();
            // Asked before the withdrawal, because afterwards the queue could no longer tell
            // whether the run was still under way.
            const bool unfinished = queue && queue->isTranslating(run.baseID, run.languageCode);
            // Also has to precede the restore. If a block held "Hallo" and the answer wrote
            // "Servus", this reads "Servus" for the redo, and restore() then puts "Hallo" back.
            auto answered = held(viewModel, run);
            if (queue && queued)
                queue->withdraw(*queued);
            TranslationEdits(viewModel).restore(before);
            registerRedo(c, run, std::move(answered), unfinished);
        });
}

} // namespace

// Answers with the first reason that stops the run, and registers a step only when work was
// queued. A missing base artboard or queue is also reported as noVariant.
RetranslationEdits::Outcome RetranslationEdits::retranslateArtboard(const QUuid &baseID, const QString &languageCode)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto base = viewModel ? viewModel->artboard(baseID) : nullptr;
    const auto &queue = viewModel ? viewModel->translationQueue() : nullptr;
    if (!base || !queue)
        return { Outcome::Kind::noVariant, 0 };
    if (TranslationSettingsReads(*viewModel).translationEngine(languageCode) == TranslationEngine::manual)
        return { Outcome::Kind::manual, 0 };
    const auto variants = VariantReads(*viewModel).languageVariants(baseID);
    const auto variant = std::ranges::find_if(
        variants, [&](const auto &candidate) { return candidate->languageCode() == languageCode; });
    if (variant == variants.end())
        return { Outcome::Kind::noVariant, 0 };
    TranslationEdits edits(*viewModel);
    // Counted before the empty check because both outcomes below report it.
    const int handWritten = int(edits.handWrittenBlockIDs(*base, **variant).size());
    Run run { baseID, languageCode, (*variant)->id(), edits.blocksToRetranslate(*base, **variant) };
    if (run.blocks.isEmpty())
        return { Outcome::Kind::nothingToTranslate, handWritten };
    // The old translations are read before the work is queued, so no answer can be among them.
    auto before = held(*viewModel, run);
    auto queued = queue->enqueueArtboardWork(baseID, languageCode, run.blocks);
    registerUndo(m_coordinator, std::move(run), std::move(before), std::move(queued));
    return { Outcome::Kind::queued, handWritten };
}
