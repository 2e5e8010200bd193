/*
 * Deletes artboards and brings them back, each operation registering the other as its undo step.
 * removeArtboardsForUndo packs the base artboards and their variants as values before deleting
 * them; restoreDeletionPackages re-creates them from those values and numbers their groups. Both
 * record where the artboards stand before changing anything and write positions and numbers back
 * at the end, because removing, adding and renumbering can shift the artboards that stay.
 * Artboards are looked up by identifier, and those that no longer exist are skipped.
 */
#include "canvas/undo/DeletionPackages.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/ArtboardPositionWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <map>

namespace {

QHash<QUuid, Float3> positionsOf(const VXCanvasViewModel &viewModel)
{
    QHash<QUuid, Float3> positions;
    for (const auto &artboard : viewModel.artboards())
        positions.insert(artboard->id(), artboard->position());
    return positions;
}

DeletionPackages::Places placesOf(const VXCanvasViewModel &viewModel)
{
    DeletionPackages::Places places;
    for (const auto &artboard : viewModel.artboards())
        places.push_back({ artboard->id(), artboard->sequenceIndex(), artboard->position() });
    return places;
}

// Puts the listed artboards that still exist back in their places; a new number is
// announced, a move only re-rendered.
void restorePlaces(VXCanvasViewModel &viewModel, const DeletionPackages::Places &places)
{
    const UndoViewModelBridge bridge(viewModel);
    for (const ArtboardOrderValue &place : places) {
        const auto artboard = viewModel.artboard(place.id);
        if (!artboard)
            continue;
        // The number and the position are compared separately, so an artboard already in its place
        // is neither written nor synced.
        const bool renumbered = artboard->sequenceIndex() != place.sequenceIndex;
        if (!renumbered && artboard->position() == place.position)
            continue;
        if (renumbered)
            artboard->setSequenceIndex(place.sequenceIndex);
        artboard->setPosition(place.position);
        bridge.syncAndAnnounce(
            *artboard, renumbered ? std::optional(UndoViewModelBridge::Announce::every) : std::nullopt);
    }
}

// The old identifier while no artboard has it, else none (a new one is made).
std::optional<QUuid> freeIdentifier(const VXCanvasViewModel &viewModel, const QUuid &id)
{
    // A null identifier also gives none; the restore passes one for a variant snapshot that has no
    // matching entry in variantIDs.
    if (id.isNull() || viewModel.artboard(id))
        return std::nullopt;
    return id;
}

// The same key that resequencing computes from live artboards, so snapshots and artboards can be
// compared by group.
QString snapshotGroupKey(const ArtboardUndoSnapshot &snapshot)
{
    return AssetPurpose::groupKey(snapshot.sizePresetID, snapshot.assetPurpose);
}

} // namespace

std::vector<DeletionPackage> DeletionPackages::makeDeletionPackages(const QList<QUuid> &artboardIDs) const
{
    std::vector<DeletionPackage> packages;
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return packages;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = viewModel->artboard(id);
        // Unknown identifiers and variants are left out. A variant is saved only as part of its
        // base's package.
        if (!artboard || artboard->variation())
            continue;
        DeletionPackage package { makeSnapshot(*artboard), {}, id, {} };
        // Snapshot and identifier are appended in pairs, because the restore matches the two lists
        // by index.
        for (const auto &candidate : viewModel->artboards()) {
            if (candidate->parentID() == id) {
                package.variants.push_back(makeSnapshot(*candidate));
                package.variantIDs.push_back(candidate->id());
            }
        }
        packages.push_back(std::move(package));
    }
    return packages;
}

qsizetype DeletionPackages::approximateBytes(
    const std::vector<DeletionPackage> &packages, const QList<QUuid> &order, const Places &places)
{
    // An identifier is 16 bytes, so an order of three counts 48. The places and then the snapshots
    // are added to that.
    qsizetype bytes = order.size() * qsizetype(sizeof(QUuid)) + qsizetype(places.size() * sizeof(ArtboardOrderValue));
    for (const DeletionPackage &package : packages) {
        // The leading :: selects the free function that measures one snapshot, which this member
        // would otherwise hide.
        bytes += ::approximateBytes(package.base) + qsizetype(package.variantIDs.size() * sizeof(QUuid));
        for (const ArtboardUndoSnapshot &variant : package.variants)
            bytes += ::approximateBytes(variant);
    }
    return bytes;
}

void DeletionPackages::configureRestoredArtboard(VXArtboard &artboard, const ArtboardUndoSnapshot &snapshot)
{
    // The saved pixel size is written after the preset, so it has the last word; a snapshot
    // without one leaves the size as the earlier calls set it.
    restoreSnapshot(snapshot, artboard);
    artboard.setSizePresetID(snapshot.sizePresetID);
    if (snapshot.sizePixels)
        artboard.setPixelSize(snapshot.sizePixels->first, snapshot.sizePixels->second);
    artboard.setSequenceIndex(snapshot.sequenceIndex);
}

DeletionPackages::Places DeletionPackages::places() const
{
    const auto viewModel = m_coordinator.viewModel();
    return viewModel ? placesOf(*viewModel) : Places {};
}

void DeletionPackages::removeArtboardsForUndo(const QList<QUuid> &artboardIDs, const QString &actionName, bool focus,
    bool preservePositions, const Places &without)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // Positions, places, packages and list order are all read before the first deletion, since
    // afterwards the artboards and their places in the list are gone.
    const QHash<QUuid, Float3> positions = preservePositions ? positionsOf(*viewModel) : QHash<QUuid, Float3> {};
    const Places with = placesOf(*viewModel);
    std::vector<DeletionPackage> packages = makeDeletionPackages(artboardIDs);
    const QList<QUuid> order = UndoViewModelBridge(*viewModel).listOrder();
    for (const QUuid &id : artboardIDs)
        UndoViewModelBridge(*viewModel).deleteArtboard(id);
    // Measured before the packages are moved into the step. Computed inside the call, it could run
    // after the move and count an emptied vector, as the order of argument evaluation is not
    // fixed.
    const qsizetype bytes = approximateBytes(packages, order, with);
    m_coordinator.registerStep(
        actionName,
        [packages = std::move(packages), order, actionName, focus, preservePositions, with](
            UndoCoordinator &coordinator, VXCanvasViewModel &) {
            DeletionPackages(coordinator)
                .restoreDeletionPackages(packages, actionName, focus, preservePositions, order, with);
        },
        bytes);
    // These come after the deletions so that they have the last word on where the remaining
    // artboards stand. Without preservePositions the map is empty, and an empty `without` restores
    // no places.
    ArtboardPositionWrites(*viewModel).setArtboardPositions(positions);
    restorePlaces(*viewModel, without);
}

void DeletionPackages::restoreDeletionPackages(const std::vector<DeletionPackage> &packages, const QString &actionName,
    bool focus, bool preservePositions, const QList<QUuid> &order, const Places &with)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    const QHash<QUuid, Float3> positions = preservePositions ? positionsOf(*viewModel) : QHash<QUuid, Float3> {};
    // Where the others stand without the restored artboards: where removing them again
    // puts them back.
    const Places without = placesOf(*viewModel);
    UndoViewModelBridge bridge(*viewModel);
    QSet<QString> touchedGroups;
    // The pointers lead into `packages` and hold only during this call, so the step registered
    // below captures restoredIDs instead.
    std::vector<std::pair<const DeletionPackage *, QUuid>> restored;
    QList<QUuid> restoredIDs;
    for (const DeletionPackage &package : packages) {
        touchedGroups.insert(snapshotGroupKey(package.base));
        const auto base = bridge.addArtboard(
            package.base.name, package.base.backgroundStyle, package.base.position,
            [&package](VXArtboard &artboard) { configureRestoredArtboard(artboard, package.base); },
            freeIdentifier(*viewModel, package.baseID));
        // The artboard may have come back under a new identifier, so base->id() is used from here
        // on, not package.baseID.
        if (!base)
            continue;
        for (size_t i = 0; i < package.variants.size(); ++i) {
            const ArtboardUndoSnapshot &variant = package.variants[i];
            // The language code is what a variant is re-created by; a snapshot without one is
            // passed over.
            if (!variant.languageCode)
                continue;
            bridge.ensureLanguageVariant(base->id(), *variant.languageCode,
                freeIdentifier(*viewModel, i < package.variantIDs.size() ? package.variantIDs[i] : QUuid()));
            // The variant is found again by parent and language code, then overwritten with its
            // own snapshot, so its saved differences from the base return.
            for (const auto &candidate : viewModel->artboards()) {
                if (candidate->parentID() == base->id() && candidate->variation()
                    && candidate->variation()->kind == VXVariationKind::language
                    && candidate->variation()->code == *variant.languageCode) {
                    configureRestoredArtboard(*candidate, variant);
                    viewModel->artboardChangeSubject().send(candidate->id());
                    break;
                }
            }
        }
        restored.emplace_back(&package, base->id());
        restoredIDs << base->id();
    }
    // Back in their places in the list too, so the document saves as it did.
    bridge.restoreListOrder(order);
    // Needs all packages restored first, as several may belong to one group. Collecting the groups
    // in a set has each one renumbered once below.
    resequenceRestoredArtboards(restored);
    for (const QString &group : touchedGroups)
        bridge.renumberGroup(group);
    bridge.selectArtboards(restoredIDs, focus);
    // The removal makes fresh packages when it runs, so this step holds, and is charged for, just
    // the identifiers and places.
    m_coordinator.registerStep(
        actionName,
        [restoredIDs, actionName, focus, preservePositions, without](
            UndoCoordinator &coordinator, VXCanvasViewModel &) {
            DeletionPackages(coordinator)
                .removeArtboardsForUndo(restoredIDs, actionName, focus, preservePositions, without);
        },
        approximateBytes({}, restoredIDs, without));
    ArtboardPositionWrites(*viewModel).setArtboardPositions(positions);
    // Overrides the 1 to n numbering above for artboards listed in `with`: one that had no number
    // before the removal loses the one it was just given. An artboard restored under a new
    // identifier is not listed and keeps its number from the resequencing.
    restorePlaces(*viewModel, with);
    // A step that stopped their translation brings them back without it: asked for again
    // under each language's engine, what came back translated is not.
    VariantWrites variants(*viewModel);
    for (const QUuid &id : std::as_const(restoredIDs))
        variants.enqueueOutOfDateTranslations(id, std::nullopt);
}

// Numbers each affected group from 1 to n with the restored artboards at their saved places. The
// others are lined up by their present numbers, then the restored ones are inserted. With A and B
// present and C and D wanted at 2 and 4, the result is A, C, B, D.
void DeletionPackages::resequenceRestoredArtboards(
    const std::vector<std::pair<const DeletionPackage *, QUuid>> &restored)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    std::map<QString, std::vector<std::pair<QUuid, qint64>>> wantedByGroup;
    for (const auto &[package, id] : restored) {
        // Numbers below 1 are raised to 1 so that the index `place - 1` cannot turn negative. A
        // missing number becomes the largest value, which sorts last and is cut to the end of the
        // list on insertion.
        const qint64 wanted = package->base.sequenceIndex ? std::max<qint64>(*package->base.sequenceIndex, 1)
                                                          : std::numeric_limits<qint64>::max();
        wantedByGroup[snapshotGroupKey(package->base)].emplace_back(id, wanted);
    }
    for (auto &[group, wanted] : wantedByGroup) {
        QSet<QUuid> restoredHere;
        for (const auto &entry : wanted)
            restoredHere.insert(entry.first);
        std::vector<std::shared_ptr<VXArtboard>> order;
        for (const auto &artboard : viewModel->artboards()) {
            if (!artboard->variation() && !restoredHere.contains(artboard->id())
                && AssetPurpose::groupKey(artboard->sizePresetID(), artboard->assetPurpose()) == group)
                order.push_back(artboard);
        }
        // Artboards without a number go last, and the stable sort keeps equal ones in their list
        // order.
        std::ranges::stable_sort(order, [](const auto &a, const auto &b) {
            const auto ia = a->sequenceIndex().value_or(std::numeric_limits<qint64>::max());
            const auto ib = b->sequenceIndex().value_or(std::numeric_limits<qint64>::max());
            return ia < ib;
        });
        // Lowest place first, because each insertion pushes later artboards along. With two others
        // present and places 1 and 2 wanted, inserting 2 first would leave it third.
        std::ranges::stable_sort(wanted, {}, &std::pair<QUuid, qint64>::second);
        for (const auto &[id, place] : wanted) {
            if (const auto artboard = viewModel->artboard(id)) {
                const auto at = std::min<qint64>(place - 1, qint64(order.size()));
                order.insert(order.begin() + at, artboard);
            }
        }
        qint64 n = 0;
        for (const auto &artboard : order) {
            ++n;
            // A change is announced only where the number differs, while the sync below runs for
            // each artboard in the group.
            if (artboard->sequenceIndex() != n) {
                artboard->setSequenceIndex(n);
                viewModel->artboardChangeSubject().send(artboard->id());
            }
            m_coordinator.syncBoard(*artboard);
            // Variants carry their base's number and do not count as members of the group
            // themselves.
            for (const auto &variant : viewModel->artboards()) {
                if (variant->parentID() != artboard->id())
                    continue;
                if (variant->sequenceIndex() != n) {
                    variant->setSequenceIndex(n);
                    viewModel->artboardChangeSubject().send(variant->id());
                }
                m_coordinator.syncBoard(*variant);
            }
        }
    }
}
