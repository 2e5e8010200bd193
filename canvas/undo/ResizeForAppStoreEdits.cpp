/*
 * Resizes artboards according to a freshly made plan and makes that one undo step.
 * applyResizeForAppStore() checks the conditions and builds the plan; applyResizeStates() writes a
 * list of states and registers a step that writes back what it replaced. Undo and redo run through
 * that same method, so each run captures the states for the next one.
 */
#include "canvas/undo/ResizeForAppStoreEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/WholeArtboardSnapshots.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

#include <QHash>

bool ResizeForAppStoreEdits::applyResizeForAppStore()
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || viewModel->isLoading())
        return false;
    const auto plan = IPhoneScreenshotResize::makePlan(viewModel->artboards(), viewModel->baseLanguageCode());
    if (!plan || !m_coordinator.undoManager())
        return false;
    // Pending edits are flushed before applyResizeStates() captures the artboards, so the captured
    // states already include them.
    m_coordinator.flushPendingEdits();
    applyResizeStates(plan->states);
    return true;
}

void ResizeForAppStoreEdits::applyResizeStates(const std::vector<IPhoneScreenshotResize::State> &states)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    QHash<QUuid, std::shared_ptr<VXArtboard>> byID;
    for (const auto &artboard : viewModel->artboards())
        byID.insert(artboard->id(), artboard);

    // Has to be captured before the first write below. States whose artboard is gone are skipped,
    // so the inverse covers just the artboards that are written.
    std::vector<IPhoneScreenshotResize::State> previous;
    for (const auto &state : states)
        if (const auto artboard = byID.value(state.id))
            previous.push_back(IPhoneScreenshotResize::State::capturing(*artboard));

    // Variant propagation must not copy a base's half-written state onto its variants.
    std::vector<QUuid> marked;
    // Remembers only the ids marked here. If one artboard is already propagating and another is
    // not, only the second goes into `marked`, and the first keeps its mark after this method
    // ends.
    for (const auto &state : states) {
        if (!viewModel->isPropagating(state.id)) {
            viewModel->insertPropagating(state.id);
            marked.push_back(state.id);
        }
    }
    const auto &engine = viewModel->engine();
    for (const auto &state : states) {
        const auto artboard = byID.value(state.id);
        if (!artboard)
            continue;
        // A translation that landed since the capture stays.
        auto written = state;
        // Works on a copy because the list is const and belongs to the caller or the step. The
        // artboard's present text blocks are passed in so that their translations can be kept.
        written.text = WholeArtboardSnapshots::keepingTranslations(std::move(written.text), artboard->textBlocks());
        written.apply(*artboard);
        // Without an engine the model is still written and the change still announced; only the
        // render work is left out.
        if (engine) {
            engine->syncBoard(*artboard);
            engine->markPresetDirty(artboard, true);
        }
        viewModel->artboardChangeSubject().send(artboard->id());
    }
    SelectionWrites(*viewModel).syncPreferredGroupFromSelection();
    // The step calls this method again with the old states, which in turn registers the opposite
    // step; that is how redo comes about.
    m_coordinator.registerStep(
        actionName, [previous = std::move(previous)](UndoCoordinator &coordinator, VXCanvasViewModel &) {
            ResizeForAppStoreEdits(coordinator).applyResizeStates(previous);
        });
    // The marks come off only after the last artboard is written, so propagation stays held back
    // during the whole batch.
    for (const QUuid &id : marked)
        viewModel->removePropagating(id);
}
