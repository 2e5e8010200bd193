#pragma once

#include "canvas/writes/ArtboardOrderValue.h"
#include "model/templates/ArtboardUndoSnapshot.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <utility>
#include <vector>

class UndoCoordinator;

// A base artboard's full state with its variants', as values: what brings a deleted
// artboard back. The artboards come back under their old identifiers while no artboard
// has taken them, so the steps recorded before the deletion still find them; devices and
// blocks always keep theirs.
struct DeletionPackage {
    ArtboardUndoSnapshot base;
    std::vector<ArtboardUndoSnapshot> variants;
    QUuid baseID;
    // One per variant snapshot.
    std::vector<QUuid> variantIDs;
};

// The two steps every add, duplicate and delete is undone with: the remove step deletes
// artboards and registers their restoration, the restore step re-creates them in their
// old places and registers their removal.
class DeletionPackages
{
public:
    explicit DeletionPackages(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // One package per base artboard among the identifiers, in their order.
    [[nodiscard]] std::vector<DeletionPackage> makeDeletionPackages(const QList<QUuid> &artboardIDs) const;
    // The snapshot, then the size preset, the pixel size and the sequence index.
    static void configureRestoredArtboard(VXArtboard &artboard, const ArtboardUndoSnapshot &snapshot);

    // Every artboard's number in its group and canvas position: what a step puts back
    // exactly, also for artboards that had no number or stood off the row layout.
    using Places = std::vector<ArtboardOrderValue>;
    [[nodiscard]] Places places() const;
    // What a step holding the packages with the document's order and places keeps alive,
    // for the undo history's byte bound.
    [[nodiscard]] static qsizetype approximateBytes(
        const std::vector<DeletionPackage> &packages, const QList<QUuid> &order, const Places &places);

    // `preservePositions` puts every other artboard back where it was before the step;
    // else `without` puts them, numbers and positions, as they were while these artboards
    // were not there (an add, a duplicate or a paste numbered and laid them out anew),
    // when given.
    void removeArtboardsForUndo(const QList<QUuid> &artboardIDs, const QString &actionName, bool focus,
        bool preservePositions, const Places &without = {});
    // `order`: the document's list as it was before the removal, which the restored
    // artboards take their places in again; `with`: every artboard's place then.
    void restoreDeletionPackages(const std::vector<DeletionPackage> &packages, const QString &actionName, bool focus,
        bool preservePositions, const QList<QUuid> &order = {}, const Places &with = {});

private:
    void resequenceRestoredArtboards(const std::vector<std::pair<const DeletionPackage *, QUuid>> &restored);

    UndoCoordinator &m_coordinator;
};
