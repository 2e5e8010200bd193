/*
 * Turns a drag within a list into a complete new order and hands it to the view model's
 * coordinator along with the old one; numbering and row layout go straight to ArtboardRowWrites.
 */
#include "canvas/undo/ArtboardRowOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "model/core/VXArtboard.h"

void ArtboardRowOperations::moveArtboards(
    const QList<QUuid> &ids, const std::set<int> &fromOffsets, int toOffset, const QString &inGroup)
{
    const auto count = int(ids.size());
    if (ids.isEmpty() || toOffset < 0 || toOffset > count)
        return;
    if (std::any_of(
            fromOffsets.begin(), fromOffsets.end(), [count](int offset) { return offset < 0 || offset >= count; }))
        return;
    const auto &all = m_viewModel.artboards();
    const auto first = std::find_if(all.begin(), all.end(),
        [&](const auto &artboard) { return !artboard->variation() && artboard->id() == ids.front(); });
    if (first == all.end() || SelectionReads::groupKey(**first) != inGroup)
        return;

    // The moved elements, in their order, go before the one that stood at the destination.
    QList<QUuid> moved;
    // Offsets refer to the list before the move. With A B C D, offset 0 moved to 3 gives before =
    // B C, moved = A, after = D, so the order becomes B C A D. A destination equal to the count
    // moves to the end.
    QList<QUuid> before;
    QList<QUuid> after;
    for (int i = 0; i < count; ++i) {
        if (fromOffsets.count(i))
            moved << ids[i];
        else if (i < toOffset)
            before << ids[i];
        else
            after << ids[i];
    }
    const QList<QUuid> order = before + moved + after;
    m_viewModel.undoCoordinator()->reorderArtboards(order, ids);
}

void ArtboardRowOperations::renumberGroup(const QString &groupKey)
{
    ArtboardRowWrites(m_viewModel).renumberGroup(groupKey);
}

void ArtboardRowOperations::layoutArtboardRows()
{
    ArtboardRowWrites(m_viewModel).layoutArtboardRows();
}
