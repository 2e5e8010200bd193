/*
 * Creates a purpose's artboard with its starter layout and registers its removal as the undo step,
 * comparing identifiers from before and after to tell a new artboard from an existing one.
 */
#include "canvas/undo/CreativeAssetEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/DeletionPackages.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/CreativeAssetWrites.h"
#include "model/core/VXArtboard.h"

std::shared_ptr<VXArtboard> CreativeAssetEdits::addCreativeAsset(AssetPurpose purpose)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return nullptr;
    QSet<QUuid> before;
    for (const auto &artboard : viewModel->artboards())
        before.insert(artboard->id());
    const auto artboard = CreativeAssetWrites(*viewModel)
                              .ensureCreativeAssetArtboard(purpose, true, CreativeAssetStarter::layout(purpose));
    // An artboard that existed before gets no step, since undoing it would delete content that
    // this call did not create.
    if (!artboard || before.contains(artboard->id()))
        return artboard;
    const QString actionName = QStringLiteral("Add ") + CreativeAssetStarter::artboardName(purpose);
    const QUuid id = artboard->id();
    m_coordinator.registerStep(actionName, [id, actionName](UndoCoordinator &c, VXCanvasViewModel &) {
        DeletionPackages(c).removeArtboardsForUndo({ id }, actionName, true, true);
    });
    return artboard;
}
