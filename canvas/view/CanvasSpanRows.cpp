/*
 * Keeps rows of bases in sorted order so that a board added at the end of the list can be placed
 * by binary search. A base is the id that related boards share; it takes one place per row, and
 * its members are kept separately in list order. rebuild() fills everything, append() extends it,
 * and either one empties the state when it meets a case it cannot place. The sorted rows stay
 * searchable only while the names, numbers and groups of the placed boards are unchanged, so such
 * a change calls for a rebuild.
 */
#include "canvas/view/CanvasSpanRows.h"

#include "model/core/KnownBoards.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

void CanvasSpanRows::invalidate()
{
    // The maps are emptied along with the flag, so no raw board pointer remains that could outlast
    // its board.
    m_valid = false;
    m_known.clear();
    m_rows.clear();
    m_members.clear();
    m_byID.clear();
    m_index.clear();
}

void CanvasSpanRows::rebuild(const Artboards &artboards)
{
    invalidate();
    // As the full plan builds them: each row's bases in the order they first come, sorted.
    QStringList order;
    // `bases` lists each row's bases in first-come order, and `met` keeps a base from being listed
    // twice when several of its boards fall in one row.
    QHash<QString, std::vector<QUuid>> bases;
    QHash<QString, QSet<QUuid>> met;
    for (const auto &artboard : artboards) {
        // Boards that share an id share one plan entry there: only a rebuild tells them.
        if (m_byID.contains(artboard->id())) {
            invalidate();
            // The state stays invalid after this, so append() refuses until a rebuild succeeds;
            // isValid() tells the caller.
            return;
        }
        m_byID.insert(artboard->id(), artboard.get());
        m_index.insert(artboard.get(), m_known.size());
        m_known.push_back(artboard);
        // A board outside the rows has already been given its id and index, so indexes go on
        // matching places in the list.
        if (!SpanCoordinator::joinsRows(*artboard))
            continue;
        const QUuid base = SpanCoordinator::baseID(*artboard);
        m_members[base] << artboard;
        const QString key = SpanCoordinator::rowKey(*artboard);
        if (!bases.contains(key))
            order << key;
        if (auto &seen = met[key]; !seen.contains(base)) {
            seen.insert(base);
            bases[key].push_back(base);
        }
    }
    for (const QString &key : order) {
        Row row;
        for (const QUuid &base : bases.value(key))
            row.push_back(itemOf(base));
        // Sorting waits until all members are known. Stability keeps bases that compare equal in
        // first-come order, which place() relies on when it adds one later.
        std::stable_sort(row.begin(), row.end(), SpanCoordinator::rowPrecedes);
        m_rows.insert(key, std::move(row));
    }
    m_valid = true;
}

// On false, `affected` may already hold boards from before the failure, so the caller should not
// treat it as a complete list.
bool CanvasSpanRows::append(const Artboards &artboards, std::vector<const VXArtboard *> &affected)
{
    if (!m_valid)
        return false;
    if (!startsWithKnownBoards(m_known, artboards)) {
        invalidate();
        return false;
    }
    // place() adds each board to m_known, so its index there equals `i`. With three boards held
    // and five given, it places 3 and 4.
    for (size_t i = m_known.size(); i < artboards.size(); ++i) {
        if (!place(artboards[i], affected)) {
            invalidate();
            return false;
        }
    }
    return true;
}

bool CanvasSpanRows::place(const std::shared_ptr<VXArtboard> &artboard, std::vector<const VXArtboard *> &affected)
{
    // Checked before anything is stored; append() then drops all the rows, since a repeated id
    // cannot be placed here.
    if (m_byID.contains(artboard->id()))
        return false;
    m_byID.insert(artboard->id(), artboard.get());
    m_index.insert(artboard.get(), m_known.size());
    m_known.push_back(artboard);
    affected.push_back(artboard.get());
    if (!SpanCoordinator::joinsRows(*artboard))
        return true;
    const QUuid base = SpanCoordinator::baseID(*artboard);
    // The board joins its base's members before the row is touched, because itemOf() reads the
    // base's name and number from them.
    auto &members = m_members[base];
    members << artboard;
    // A new member may stand for its base in its language, for the boards beside it.
    if (members.size() > 1)
        addNeighboursOf(base, affected);
    Row &row = m_rows[SpanCoordinator::rowKey(*artboard)];
    if (find(row, base) == row.cend()) {
        // After its equals, as the full plan's stable sort leaves a base that comes later.
        const SpanCoordinator::RowItem item = itemOf(base);
        // In a row ordered 1, 2, 2, a new 2 goes in at index 3. Inserting it in front of its
        // equals would give other neighbours than a rebuild.
        row.insert(std::upper_bound(row.begin(), row.end(), item, SpanCoordinator::rowPrecedes), item);
        // This runs after the insertion, so the boards found are those now on either side of the
        // new base.
        addNeighboursOf(base, affected);
    }
    return true;
}

CanvasSpanRows::Row::const_iterator CanvasSpanRows::find(const Row &row, const QUuid &base) const
{
    // The binary search narrows the row to items that order the same as this base, and the id then
    // picks the right one among them. It depends on itemOf() still giving the values the row was
    // sorted by.
    const auto [low, high] = std::equal_range(row.cbegin(), row.cend(), itemOf(base), SpanCoordinator::rowPrecedes);
    const auto at = std::find_if(low, high, [&](const auto &item) { return item.baseID == base; });
    return at == high ? row.cend() : at;
}

SpanCoordinator::RowItem CanvasSpanRows::itemOf(const QUuid &base) const
{
    // A base is named and ordered by its first member.
    const auto members = m_members.value(base);
    // A base without members gets an empty name and no number.
    if (members.isEmpty())
        return { base, {}, std::nullopt };
    return { base, members.first()->displayName(), members.first()->sequenceIndex() };
}

void CanvasSpanRows::addNeighboursOf(const QUuid &base, std::vector<const VXArtboard *> &affected) const
{
    // All rows are searched because a row's key comes from the board, not the base, so boards of
    // one base may stand in several rows. A board can therefore be added more than once.
    for (const Row &row : m_rows) {
        const auto at = find(row, base);
        if (at == row.cend())
            continue;
        const auto add = [&](const SpanCoordinator::RowItem &item) {
            for (const auto &member : m_members.value(item.baseID))
                affected.push_back(member.get());
        };
        // At either end of the row there is no neighbour on that side. Every member of a
        // neighbouring base is added, whatever its language.
        if (at != row.cbegin())
            add(*(at - 1));
        if (at + 1 != row.cend())
            add(*(at + 1));
    }
}

SpanNeighbors CanvasSpanRows::neighbours(const VXArtboard &artboard) const
{
    if (!SpanCoordinator::joinsRows(artboard))
        return {};
    const auto found = m_rows.constFind(SpanCoordinator::rowKey(artboard));
    if (found == m_rows.cend())
        return {};
    const Row &row = *found;
    const auto at = find(row, SpanCoordinator::baseID(artboard));
    SpanNeighbors result;
    if (at == row.cend())
        return result;
    // The row settles which bases stand beside this one; the board's own language then goes into
    // choosing which member represents each. Boards of one base can therefore have different
    // neighbours.
    const std::optional<QString> language = artboard.languageCode();
    if (at != row.cbegin())
        result.left = SpanCoordinator::representativeID(m_members.value((at - 1)->baseID), language);
    if (at + 1 != row.cend())
        result.right = SpanCoordinator::representativeID(m_members.value((at + 1)->baseID), language);
    return result;
}
