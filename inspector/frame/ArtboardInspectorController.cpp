#include "inspector/frame/ArtboardInspectorController.h"

#include "canvas/SelectionOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"
#include "render/RenderEngineAPI.h"

namespace {

BackgroundEdits::StyleMap everyBackgroundStyle(const VXCanvasViewModel &viewModel)
{
    BackgroundEdits::StyleMap styles;
    for (const auto &artboard : viewModel.artboards())
        styles.insert(artboard->id(), artboard->backgroundStyle());
    return styles;
}

} // namespace

ArtboardInspectorController::PaneContent ArtboardInspectorController::paneContent() const
{
    const SelectionOperations selection(*m_viewModel);
    if (selection.selectedArtboardIDs().isEmpty())
        return PaneContent::noSelection;
    switch (selection.selectionVariantState()) {
    case EditingCapabilities::full:
        return PaneContent::artboard;
    case EditingCapabilities::textOnly:
        return PaneContent::variant;
    case EditingCapabilities::none:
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
    return !selectedIDs().isEmpty() && m_viewModel->artboards().size() >= 2;
}

void ArtboardInspectorController::copyBackgroundToAll()
{
    const QList<QUuid> ids = selectedIDs();
    if (ids.isEmpty())
        return;
    const auto source = m_viewModel->artboard(ids.front());
    if (!source)
        return;
    const auto before = everyBackgroundStyle(*m_viewModel);
    const auto style = source->backgroundStyle();
    for (const auto &artboard : m_viewModel->artboards()) {
        if (artboard->id() == source->id())
            continue;
        artboard->setBackgroundStyle(style);
        UndoViewModelBridge(*m_viewModel).syncAndAnnounce(*artboard);
    }
    const auto after = everyBackgroundStyle(*m_viewModel);
    if (!m_undo || !m_undo->viewModel())
        return;
    const QString name = QStringLiteral("Copy Background");
    m_undo->registerStep(name, [before, after, name](UndoCoordinator &coordinator, VXCanvasViewModel &) {
        BackgroundEdits(coordinator).restoreBackgroundStates(before, name, after);
    });
}
