#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <set>

class VXCanvasViewModel;

// The canvas rows of screenshot groups as the user reorders them. The numbering, the row
// layout, the order of a group's artboards and the positions linked artboards share are
// writes below the undo layer (ArtboardRowWrites).
class ArtboardRowOperations
{
public:
    explicit ArtboardRowOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The navigator's drag of rows within one group, through the view model's coordinator.
    // Requests that do not fit the list change nothing.
    void moveArtboards(const QList<QUuid> &ids, const std::set<int> &fromOffsets, int toOffset, const QString &inGroup);

    // No undo step of their own, for callers that record one or none.
    // Numbers the group's base artboards 1...n (their variants follow), then lays out all rows.
    void renumberGroup(const QString &groupKey);
    // One row per screenshot group, top to bottom, each left-aligned at x = 0.
    void layoutArtboardRows();

private:
    VXCanvasViewModel &m_viewModel;
};
