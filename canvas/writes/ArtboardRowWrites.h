#pragma once

#include "canvas/writes/ArtboardOrderValue.h"
#include "platform/SimdTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// The row writes below the undo layer: numbering within a screenshot group, the row layout,
// the order of a group's artboards and its restoration, and the positions linked artboards
// share, which the row verbs, the other writes and the undo steps that re-apply them call.
class ArtboardRowWrites
{
public:
    explicit ArtboardRowWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The group's base artboards in screenshot order; no key means "custom".
    [[nodiscard]] QList<QUuid> baseArtboards(const std::optional<QString> &groupKey) const;
    // The named artboards and their variants, in canvas order.
    [[nodiscard]] std::vector<ArtboardOrderValue> artboardOrderValues(const QList<QUuid> &artboardIDs) const;
    // Renumbers one group in the given order and lays its row out; false when refused or unchanged.
    bool applyArtboardOrder(const QList<QUuid> &orderedIDs);
    void restoreArtboardOrder(const std::vector<ArtboardOrderValue> &values);

    // Numbers the group's base artboards 1...n (their variants follow), then lays out all rows.
    void renumberGroup(const QString &groupKey);
    // After a progressive load: the loaded artboards first, those added while it ran after
    // them, each in numbering order; then lays out all rows.
    void renumberLoadedGroup(const QString &groupKey, const QSet<QUuid> &loaded);
    // One row per screenshot group, top to bottom, each left-aligned at x = 0.
    void layoutArtboardRows();
    // Repairs the numbering and placement of paired size groups after opening.
    void normalizeArtboardLayout();

    // Gives the artboards linked to this one (its variants, or a variant's base and
    // siblings) the position.
    void syncLinkedPositions(const QUuid &artboardID, Float3 position);
    void clearPropagating(const QList<QUuid> &artboardIDs);

private:
    // The k-th artboard gets index k; one already there is skipped with its variants.
    void assignSequenceIndices(const std::vector<std::shared_ptr<VXArtboard>> &ordered);

    VXCanvasViewModel &m_viewModel;
};
