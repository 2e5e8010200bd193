/*
 * Runs edits of the artboard list through the write classes and registers with the coordinator the
 * steps that reverse them. The order of work matters: the state to go back to is read first, then
 * the edit is made, then the step is registered. Reorder and rename steps trade stored values back
 * and forth, while an addition or a duplicate is undone by removing artboards and a deletion by
 * restoring packages, both through DeletionPackages. The view model is fetched from the
 * coordinator at each call and may be null, in which case nothing happens.
 */
#include "canvas/undo/ArtboardListEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/DeletionPackages.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/ArtboardOrderValue.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/ScreenshotCreationWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"

#include <QSet>

namespace {

const QString reorderName = QStringLiteral("Reorder Screenshots");
const QString renameName = QStringLiteral("Rename");

// Taken before an edit, this set tells new artboards from old ones afterwards: an id that is
// missing from it was created in between.
QSet<QUuid> artboardIDs(const VXCanvasViewModel &viewModel)
{
    QSet<QUuid> ids;
    for (const auto &artboard : viewModel.artboards())
        ids.insert(artboard->id());
    return ids;
}

// Registers a step that puts the given order values back. When it runs, it registers its own
// counterpart with the values it is about to replace, so undo and redo keep trading places for as
// long as the user goes back and forth.
void registerReorder(UndoCoordinator &coordinator, std::vector<ArtboardOrderValue> values)
{
    coordinator.registerStep(reorderName, [values = std::move(values)](UndoCoordinator &c, VXCanvasViewModel &vm) {
        QSet<QUuid> listed;
        for (const auto &value : values)
            listed.insert(value.id);
        // Must be read before the restore below, or the counterpart would hold the values just
        // written and redo would change nothing. Walking the view model's list also leaves out
        // artboards that are no longer there.
        std::vector<ArtboardOrderValue> current;
        for (const auto &artboard : vm.artboards()) {
            if (listed.contains(artboard->id()))
                current.push_back({ artboard->id(), artboard->sequenceIndex(), artboard->position() });
        }
        ArtboardRowWrites(vm).restoreArtboardOrder(values);
        registerReorder(c, std::move(current));
    });
}

// Undoes an addition by removing the artboard with this id. `without` holds the places as they
// were before the artboard existed, so callers have to read it ahead of the creation.
void registerAddition(UndoCoordinator &coordinator, const QUuid &id, const DeletionPackages::Places &without)
{
    coordinator.registerStep(QStringLiteral("Add Screenshot"), [id, without](UndoCoordinator &c, VXCanvasViewModel &) {
        DeletionPackages(c).removeArtboardsForUndo({ id }, QStringLiteral("Add Screenshot"), true, false, without);
    });
}

} // namespace

bool ArtboardListEdits::reorderArtboards(const QList<QUuid> &newOrder, const std::optional<QList<QUuid>> &originalOrder)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || newOrder.isEmpty())
        return false;
    // The first id stands for the whole list: it has to be a base artboard, and its group is the
    // one compared with `originalOrder`.
    const auto first = viewModel->artboard(newOrder.first());
    if (!first || first->variation())
        return false;
    if (originalOrder) {
        // Another edit reordered the group since the drag began.
        const QList<QUuid> current = ArtboardRowWrites(*viewModel).baseArtboards(SelectionReads::groupKey(*first));
        if (current != *originalOrder)
            return false;
    }
    // Copied before the write replaces these values. They become a step only if the new order is
    // accepted, so a refused reorder leaves no undo entry.
    std::vector<ArtboardOrderValue> before = ArtboardRowWrites(*viewModel).artboardOrderValues(newOrder);
    if (!ArtboardRowWrites(*viewModel).applyArtboardOrder(newOrder))
        return false;
    registerReorder(m_coordinator, std::move(before));
    return true;
}

void ArtboardListEdits::duplicateArtboards(const QList<QUuid> &ids)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || ids.isEmpty())
        return;
    // The copies are found by comparing the list before and after, which also catches variants
    // that came along with a duplicated base.
    const QSet<QUuid> before = artboardIDs(*viewModel);
    const DeletionPackages::Places without = DeletionPackages(m_coordinator).places();
    for (const QUuid &id : ids)
        ArtboardWrites(*viewModel).duplicateArtboard(id);
    QList<QUuid> createdBases;
    QList<QUuid> created;
    for (const auto &artboard : viewModel->artboards()) {
        if (before.contains(artboard->id()))
            continue;
        created << artboard->id();
        if (!artboard->variation())
            createdBases << artboard->id();
    }
    if (created.isEmpty())
        return;
    // Undo names the new bases alone when there are any, and lists variants only when no base was
    // created. Nothing is registered when no copy appeared.
    const QList<QUuid> removed = createdBases.isEmpty() ? created : createdBases;
    m_coordinator.registerStep(
        QStringLiteral("Duplicate"), [removed, without](UndoCoordinator &c, VXCanvasViewModel &) {
            DeletionPackages(c).removeArtboardsForUndo(removed, QStringLiteral("Duplicate"), true, false, without);
        });
}

void ArtboardListEdits::deleteArtboards(const QList<QUuid> &ids, const QString &actionName)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || ids.isEmpty())
        return;
    // Checks all ids before anything is removed, so that a variant late in the list still cancels
    // the delete as a whole. Ids without an artboard are skipped.
    QList<QUuid> bases;
    for (const QUuid &id : ids) {
        const auto artboard = viewModel->artboard(id);
        if (!artboard)
            continue;
        if (artboard->variation()) {
            StudioToastRequest toast;
            toast.title = QStringLiteral("Can't Delete Localization Variant");
            toast.symbol = QStringLiteral("exclamationmark.triangle");
            toast.message = QStringLiteral("Delete the language from the Languages panel instead, or switch to the "
                                           "source language and delete the base artboard.");
            toast.post();
            return;
        }
        bases << id;
    }
    deleteAndRegister(
        bases, actionName, [&bases](VXCanvasViewModel &vm) { ArtboardWrites(vm).deleteArtboards(bases); });
}

// Takes the same path as the normal delete, but an unknown id or a variant is refused silently
// instead of raising a toast.
void ArtboardListEdits::deleteArtboardQuietly(const QUuid &artboardID, const QString &actionName)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(artboardID) : nullptr;
    if (!artboard || artboard->variation())
        return;
    deleteAndRegister({ artboardID }, actionName,
        [&artboardID](VXCanvasViewModel &vm) { ArtboardWrites(vm).deleteArtboard(artboardID, false); });
}

// Shared by both deletes, which differ only in the `remove` they pass. Packages, list order and
// places are all read while the artboards still exist, because undo rebuilds the document from
// them. `remove` is called before this returns, so it may capture the caller's locals by
// reference.
void ArtboardListEdits::deleteAndRegister(
    const QList<QUuid> &bases, const QString &actionName, const std::function<void(VXCanvasViewModel &)> &remove)
{
    const auto viewModel = m_coordinator.viewModel();
    std::vector<DeletionPackage> packages = DeletionPackages(m_coordinator).makeDeletionPackages(bases);
    if (!viewModel || packages.empty())
        return;
    const QList<QUuid> order = UndoViewModelBridge(*viewModel).listOrder();
    const DeletionPackages::Places with = DeletionPackages(m_coordinator).places();
    remove(*viewModel);
    // Computed in a statement of its own because the packages are moved into the step's closure
    // below and could be empty by the time a later argument reads them.
    const qsizetype bytes = DeletionPackages::approximateBytes(packages, order, with);
    m_coordinator.registerStep(
        actionName,
        [packages = std::move(packages), order, with, actionName](UndoCoordinator &c, VXCanvasViewModel &) {
            DeletionPackages(c).restoreDeletionPackages(packages, actionName, true, false, order, with);
        },
        bytes);
}

std::shared_ptr<VXArtboard> ArtboardListEdits::addArtboard(const std::optional<QString> &sizePresetID,
    const std::optional<QString> &assetPurpose, const std::optional<QUuid> &anchorArtboardID, bool focusCamera)
{
    if (!m_coordinator.viewModel())
        return nullptr;
    // The preset names the asset purpose; the new artboard stands beside the anchor.
    std::optional<ArtboardSizePreset> preset;
    // An id that matches no preset leaves `preset` empty. With a purpose given, that ends in null
    // below; without one, the artboard is created with neither preset nor pixel size.
    for (const auto &candidate : ArtboardSizePreset::all()) {
        if (sizePresetID && candidate.id == *sizePresetID) {
            preset = candidate;
            break;
        }
    }
    // Artwork asked for by purpose alone comes from the creative-asset starter, not here.
    if (!preset && assetPurpose)
        return nullptr;
    return createAndRegister(preset, std::nullopt, anchorArtboardID, focusCamera);
}

// Both sides may run from 1 to 16384 inclusive: 16384 x 1 is accepted, 16385 x 1 and 0 x 100
// return null before the document is touched.
std::shared_ptr<VXArtboard> ArtboardListEdits::addCustomArtboard(
    QSize pixelSize, const std::optional<QUuid> &anchorArtboardID, bool focusCamera)
{
    // The chooser checks the range; anything else reaching here is refused, not clamped.
    if (pixelSize.width() < 1 || pixelSize.height() < 1 || pixelSize.width() > 16384 || pixelSize.height() > 16384)
        return nullptr;
    return createAndRegister(std::nullopt, pixelSize, anchorArtboardID, focusCamera);
}

std::shared_ptr<VXArtboard> ArtboardListEdits::addArtboard(
    const std::function<std::shared_ptr<VXArtboard>(VXCanvasViewModel &)> &create)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return nullptr;
    const QSet<QUuid> before = artboardIDs(*viewModel);
    const DeletionPackages::Places without = DeletionPackages(m_coordinator).places();
    auto artboard = create(*viewModel);
    // If `create` hands back an artboard that was already in the document, no step is registered,
    // since its undo would remove something this call did not add.
    if (!artboard || before.contains(artboard->id()))
        return nullptr;
    registerAddition(m_coordinator, artboard->id(), without);
    return artboard;
}

// Callers give a preset, a pixel size or neither, never both. The returned artboard passes the
// same test against the earlier ids as one made by a caller's recipe.
std::shared_ptr<VXArtboard> ArtboardListEdits::createAndRegister(const std::optional<ArtboardSizePreset> &preset,
    const std::optional<QSize> &pixelSize, const std::optional<QUuid> &anchorArtboardID, bool focusCamera)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return nullptr;
    const QSet<QUuid> before = artboardIDs(*viewModel);
    const DeletionPackages::Places without = DeletionPackages(m_coordinator).places();
    auto artboard
        = ScreenshotCreationWrites(*viewModel).createArtboard(preset, pixelSize, anchorArtboardID, focusCamera, true);
    if (!artboard || before.contains(artboard->id()))
        return nullptr;
    registerAddition(m_coordinator, artboard->id(), without);
    return artboard;
}

void ArtboardListEdits::renameArtboard(const QUuid &artboardID, const QString &name)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(artboardID) : nullptr;
    // Compared untrimmed: the view model trims, and the step is registered all the same.
    if (!artboard || artboard->name() == name)
        return;
    // A copy, taken before the rename overwrites the name. For example, renaming "Home" to " Start
    // " leaves "Start", so undo writes "Home" and redo writes "Start" without the spaces.
    const QString old = artboard->name();
    UndoViewModelBridge(*viewModel).renameArtboard(artboardID, name);
    // Redo writes the name the rename left (trimmed, or unchanged when refused), so that
    // it repeats the edit exactly.
    registerRename(artboardID, old, artboard->name());
}

// `apply` is the name that undo writes and `inverse` the one that redo writes. The name is set
// directly on the artboard, not through the bridge's rename, so the stored text goes in exactly as
// given.
void ArtboardListEdits::registerRename(const QUuid &artboardID, const QString &apply, const QString &inverse)
{
    m_coordinator.registerSwapStep<QString>(
        renameName, apply, inverse, [artboardID](UndoCoordinator &c, VXCanvasViewModel &vm, const QString &name) {
            // Looked up by id on every turn, as the artboard may have been deleted since; then
            // nothing is written and the step reports false.
            const auto artboard = c.findArtboard(artboardID);
            if (!artboard)
                return false;
            artboard->setName(name);
            // The variants carry their base's name, as the rename gave it to them.
            if (!artboard->variation())
                ArtboardWrites(vm).propagateName(name, artboardID);
            // No picture shows the name: the board keeps its render, as for the rename.
            c.syncBlocksAndPublish(*artboard);
            return true;
        });
}

void ArtboardListEdits::renameArtboards(const QList<QUuid> &ids, const QString &name)
{
    const auto viewModel = m_coordinator.viewModel();
    const QString trimmed = name.trimmed();
    if (!viewModel || trimmed.isEmpty())
        return;
    // All old names are collected before the first rename. Renaming a base also renames its
    // variants, so a variant listed after its base would otherwise show the new name already and
    // its old one would be lost. Artboards that have the name are left out, and if none remain
    // there is no step.
    QHash<QUuid, QString> oldNames;
    QHash<QUuid, QString> newNames;
    for (const QUuid &id : ids) {
        const auto artboard = viewModel->artboard(id);
        if (artboard && artboard->name() != trimmed) {
            oldNames.insert(id, artboard->name());
            newNames.insert(id, trimmed);
        }
    }
    if (newNames.isEmpty())
        return;
    UndoViewModelBridge bridge(*viewModel);
    for (auto it = newNames.cbegin(); it != newNames.cend(); ++it)
        bridge.renameArtboard(it.key(), it.value());
    registerMultiRename(oldNames, newNames);
}

// Both maps hold the same ids. Unlike the single rename, each turn goes through the bridge, in the
// hash's unspecified order, and reports true whatever the map holds.
void ArtboardListEdits::registerMultiRename(const QHash<QUuid, QString> &apply, const QHash<QUuid, QString> &inverse)
{
    m_coordinator.registerSwapStep<QHash<QUuid, QString>>(
        renameName, apply, inverse, [](UndoCoordinator &, VXCanvasViewModel &vm, const QHash<QUuid, QString> &names) {
            UndoViewModelBridge bridge(vm);
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                bridge.renameArtboard(it.key(), it.value());
            return true;
        });
}
