/*
 * Decides what the artboard pane shows for the current selection and copies one artboard's
 * background to all the others. Selection state is read afresh from the shared view model on every
 * call, so nothing here is cached. Edits go through the undo coordinator.
 */
#include "inspector/frame/ArtboardInspectorController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/SelectionOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

namespace {

BackgroundEdits::StyleMap everyBackgroundStyle(const VXCanvasViewModel &viewModel)
{
    BackgroundEdits::StyleMap styles;
    for (const auto &artboard : viewModel.artboards())
        styles.insert(artboard->id(), artboard->backgroundStyle());
    return styles;
}

} // namespace

// The second initializer reads m_viewModel, so that member must be declared before m_undo.
ArtboardInspectorController::ArtboardInspectorController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
{
}

ArtboardInspectorController::PaneContent ArtboardInspectorController::paneContent() const
{
    if (SelectionReads(*m_viewModel).selectedArtboardIDs().isEmpty())
        return PaneContent::noSelection;
    switch (SelectionOperations(*m_viewModel).selectionVariantState()) {
    case EditingCapabilities::full:
        return PaneContent::artboard;
    case EditingCapabilities::textOnly:
        return PaneContent::variant;
    case EditingCapabilities::none:
        // Artboards are selected but allow no editing, so the pane reads as if nothing were
        // selected.
        break;
    }
    return PaneContent::noSelection;
}

QList<QUuid> ArtboardInspectorController::selectedIDs() const
{
    return SelectionOperations(*m_viewModel).selectedArtboardIDsInArtboardOrder();
}

bool ArtboardInspectorController::canCopyBackgroundToAll() const
{
    // With a single artboard the copy would only write its own style back.
    return !selectedIDs().isEmpty() && m_viewModel->artboards().size() >= 2;
}

void ArtboardInspectorController::copyBackgroundToAll()
{
    const QList<QUuid> ids = selectedIDs();
    if (ids.isEmpty())
        return;
    // The first selected artboard in artboard order is the source: with A, B, C and B, C selected,
    // B's style goes to all three.
    const auto source = m_viewModel->artboard(ids.front());
    if (!source)
        return;
    // Must be captured before the write below, or undo would restore the copied style.
    const auto before = everyBackgroundStyle(*m_viewModel);
    BackgroundEdits::StyleMap after;
    for (const auto &artboard : m_viewModel->artboards())
        after.insert(artboard->id(), source->backgroundStyle());
    // Written through the coordinator, which registers the step back to `before`.
    BackgroundEdits(*m_undo).restoreBackgroundStates(after, QStringLiteral("Copy Background"), before);
}
