#include "canvas/ArtboardOperations.h"

#include "canvas/LoadingOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VariantOperations.h"
#include "render/ArtboardImageStore.h"
#include "render/RenderEngineAPI.h"

// Creating, duplicating and deleting artboards come with the canvas editing operations;
// until then the menus that offer them without an undo coordinator do nothing.

std::shared_ptr<VXArtboard> ArtboardOperations::createArtboard(
    const std::optional<QString> &, const std::optional<QString> &, const std::optional<QUuid> &)
{
    return nullptr;
}

void ArtboardOperations::duplicateArtboard(const QUuid &) { }

void ArtboardOperations::deleteArtboards(const QList<QUuid> &) { }

void ArtboardOperations::forgetArtboard(const QUuid &artboardID)
{
    LoadingOperations(m_viewModel).dropPendingInitialRender(artboardID);
    if (const auto &engine = m_viewModel.engine()) {
        engine->unregisterBoard(artboardID);
        engine->artboardImageStore().removeImage(artboardID);
    }
    VariantOperations(m_viewModel).cancelPropagation(artboardID);
}
