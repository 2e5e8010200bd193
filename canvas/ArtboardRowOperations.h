#pragma once

#include "canvas/ArtboardOrderValue.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class VXCanvasViewModel;

// The canvas rows of screenshot groups: numbering within a group, the row layout, the
// order of a group's artboards and its restoration.
class ArtboardRowOperations
{
public:
    explicit ArtboardRowOperations(VXCanvasViewModel &viewModel)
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

    // Repairs the rows of paired size groups after opening.
    void normalizeArtboardLayout();
    void layoutArtboardRows();

private:
    VXCanvasViewModel &m_viewModel;
};
