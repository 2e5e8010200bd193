#pragma once

#include "render/board/SpanCoordinator.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <vector>

class VXArtboard;

// The rows the span plan is made of, kept so that boards appended to the list take their
// places without every board being placed again; it gives each board the neighbours
// SpanCoordinator::buildRowPlan() gives it. Main thread only.
class CanvasSpanRows
{
public:
    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;

    // Places every board anew.
    void rebuild(const Artboards &artboards);
    // Places `artboards` past the boards held, which must be the list's start, unchanged
    // since they were placed. Adds to `affected` every board whose neighbours may have
    // changed, the new ones among them. False where the list is no such append, or holds
    // what only a rebuild places as the full plan does: nothing is kept then.
    bool append(const Artboards &artboards, std::vector<const VXArtboard *> &affected);
    [[nodiscard]] bool isValid() const { return m_valid; }
    void invalidate();

    [[nodiscard]] SpanNeighbors neighbours(const VXArtboard &artboard) const;
    // The board of that id, as the plan finds a neighbour.
    [[nodiscard]] const VXArtboard *board(const QUuid &id) const { return m_byID.value(id); }
    // The board's place in the list.
    [[nodiscard]] size_t indexOf(const VXArtboard *artboard) const { return m_index.value(artboard); }

private:
    using Row = std::vector<SpanCoordinator::RowItem>;

    // Places one board; false where only a rebuild can.
    bool place(const std::shared_ptr<VXArtboard> &artboard, std::vector<const VXArtboard *> &affected);
    // Where the base stands in the row, or the row's end.
    [[nodiscard]] Row::const_iterator find(const Row &row, const QUuid &base) const;
    [[nodiscard]] SpanCoordinator::RowItem itemOf(const QUuid &base) const;
    // The boards that stand beside `base` in any row.
    void addNeighboursOf(const QUuid &base, std::vector<const VXArtboard *> &affected) const;

    bool m_valid = false;
    std::vector<std::weak_ptr<VXArtboard>> m_known;
    QHash<QString, Row> m_rows;
    QHash<QUuid, SpanCoordinator::Artboards> m_members;
    QHash<QUuid, const VXArtboard *> m_byID;
    QHash<const VXArtboard *, size_t> m_index;
};
