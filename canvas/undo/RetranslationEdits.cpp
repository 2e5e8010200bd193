#include "canvas/undo/RetranslationEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/translation/TranslationEngine.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <optional>

namespace {

const QString actionName = QStringLiteral("Translate Artboard");

// The step back from a run: its work still to come goes, the translations come back.
void registerUndo(UndoCoordinator &coordinator, const QUuid &baseID, const QString &languageCode,
    TranslationEdits::Translations before, std::optional<TranslationEnqueuing::QueuedArtboardWork> queued)
{
    coordinator.registerStep(actionName,
        [baseID, languageCode, before = std::move(before), queued = std::move(queued)](
            UndoCoordinator &c, VXCanvasViewModel &viewModel) {
            if (const auto &queue = viewModel.translationQueue(); queue && queued)
                queue->withdraw(*queued);
            TranslationEdits(viewModel).restore(before);
            c.registerStep(actionName, [baseID, languageCode](UndoCoordinator &again, VXCanvasViewModel &) {
                RetranslationEdits(again).retranslateArtboard(baseID, languageCode);
            });
        });
}

} // namespace

RetranslationEdits::Outcome RetranslationEdits::retranslateArtboard(const QUuid &baseID, const QString &languageCode)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto base = viewModel ? viewModel->artboard(baseID) : nullptr;
    const auto &queue = viewModel ? viewModel->translationQueue() : nullptr;
    if (!base || !queue)
        return { Outcome::Kind::noVariant, 0 };
    if (TranslationSettingsWrites(*viewModel).translationEngine(languageCode) == TranslationEngine::manual)
        return { Outcome::Kind::manual, 0 };
    const auto variants = VariantWrites(*viewModel).languageVariants(baseID);
    const auto variant = std::ranges::find_if(
        variants, [&](const auto &candidate) { return candidate->languageCode() == languageCode; });
    if (variant == variants.end())
        return { Outcome::Kind::noVariant, 0 };
    TranslationEdits edits(*viewModel);
    const int handWritten = int(edits.handWrittenBlockIDs(*base, **variant).size());
    const QSet<QUuid> blocks = edits.blocksToRetranslate(*base, **variant);
    if (blocks.isEmpty())
        return { Outcome::Kind::nothingToTranslate, handWritten };
    TranslationEdits::Translations before;
    auto &held = before[(*variant)->id()];
    for (const VXTextBlock &copy : (*variant)->textBlocks()) {
        if (blocks.contains(copy.id))
            held.insert(copy.id, copy.translatedString);
    }
    auto queued = queue->enqueueArtboardWork(baseID, languageCode, blocks);
    registerUndo(m_coordinator, baseID, languageCode, std::move(before), std::move(queued));
    return { Outcome::Kind::queued, handWritten };
}
