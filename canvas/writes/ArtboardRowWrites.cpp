/*
 * Keeps every screenshot group as a row on the canvas: base artboards are numbered from 1 and
 * placed left to right, and language variants share their base's number and place. Renumbering
 * sorts the group, assigns the numbers and then lays out all rows, in that order because the
 * layout reads the numbers. A user-given order instead computes the values of one row and writes
 * them through the same method that puts captured values back. Positions are centres, so edges are
 * derived from half the displayed size.
 */
#include "canvas/writes/ArtboardRowWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/writes/ArtboardSync.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

namespace {
// Scene units between neighbours of a row: 64 pixels.
constexpr float rowGap = 0.08f;
// Scene units between the lowest edge of one row and the highest of the next: 800 pixels.
constexpr float rowSpacing = 1.0f;
// How far a paired group may stray from the row layout before it is laid out again.
constexpr float pairedTolerance = 0.001f;

// Indexed artboards first, by index; ties and unindexed ones by x.
bool screenshotOrderBefore(const VXArtboard &a, const VXArtboard &b)
{
    const auto &ia = a.sequenceIndex();
    const auto &ib = b.sequenceIndex();
    if (ia == ib)
        return a.position().x < b.position().x;
    return ia && (!ib || *ia < *ib);
}

// Both the layout and the check that decides whether a layout is needed must measure with this
// scaled width. With the raw width in one of them, a freshly laid out row could be taken for a
// misplaced one.
float displayedWidth(const VXArtboard &artboard)
{
    return artboard.size().x * AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
}

float displayedHeight(const VXArtboard &artboard)
{
    return artboard.size().y * AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
}

// Numbered before unnumbered; a stable sort leaves the unnumbered in list order.
bool numberingBefore(const VXArtboard &a, const VXArtboard &b)
{
    // Two equal numbers precede neither way, so the stable sorts using this keep them in list
    // order.
    const auto &ia = a.sequenceIndex();
    const auto &ib = b.sequenceIndex();
    if (ia && ib)
        return *ia < *ib;
    return ia.has_value() && !ib.has_value();
}

// A group's numbering covers its base artboards, not their language variants.
VXCanvasViewModel::ArtboardList numberedMembers(const VXCanvasViewModel &viewModel, const QString &groupKey)
{
    VXCanvasViewModel::ArtboardList members;
    for (const auto &artboard : viewModel.artboards()) {
        if (!artboard->variation() && SelectionReads::groupKey(*artboard) == groupKey)
            members.push_back(artboard);
    }
    return members;
}

// Within a row the unnumbered ones go by name.
bool rowBefore(const VXArtboard &a, const VXArtboard &b)
{
    const auto &ia = a.sequenceIndex();
    const auto &ib = b.sequenceIndex();
    if (ia && ib)
        return *ia < *ib;
    if (ia || ib)
        return ia.has_value();
    return a.name() < b.name();
}
} // namespace

// Gives the group's bases in row order. No key means the "custom" group, and a group without bases
// gives an empty list.
QList<QUuid> ArtboardRowWrites::baseArtboards(const std::optional<QString> &groupKey) const
{
    const QString key = groupKey.value_or(QStringLiteral("custom"));
    VXCanvasViewModel::ArtboardList kept;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (!artboard->variation() && SelectionReads::groupKey(*artboard) == key)
            kept.push_back(artboard);
    }
    std::stable_sort(
        kept.begin(), kept.end(), [](const auto &a, const auto &b) { return screenshotOrderBefore(*a, *b); });
    QList<QUuid> ids;
    for (const auto &artboard : kept)
        ids.append(artboard->id());
    return ids;
}

// Variants of a listed base are captured too, since a reorder moves and renumbers them along with
// it. The values come in the view model's list order, not in the order of the ids given.
std::vector<ArtboardOrderValue> ArtboardRowWrites::artboardOrderValues(const QList<QUuid> &artboardIDs) const
{
    const QSet<QUuid> wanted(artboardIDs.begin(), artboardIDs.end());
    std::vector<ArtboardOrderValue> values;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &parent = artboard->parentID();
        if (wanted.contains(artboard->id()) || (parent && wanted.contains(*parent)))
            values.push_back({ artboard->id(), artboard->sequenceIndex(), artboard->position() });
    }
    return values;
}

// Returns false, with nothing changed, for an order it rejects or one already in force; true means
// that numbers and positions were written.
bool ArtboardRowWrites::applyArtboardOrder(const QList<QUuid> &orderedIDs)
{
    if (orderedIDs.size() < 2)
        return false;
    const QSet<QUuid> given(orderedIDs.begin(), orderedIDs.end());
    // A repeated id makes the set smaller than the list. It would otherwise claim two places in
    // the row.
    if (given.size() != orderedIDs.size())
        return false;
    const auto &all = m_viewModel.artboards();
    const auto first = std::find_if(all.begin(), all.end(),
        [&](const auto &artboard) { return !artboard->variation() && artboard->id() == orderedIDs.front(); });
    // The first id names the group, so it has to belong to a base artboard.
    if (first == all.end())
        return false;
    const auto current = baseArtboards(SelectionReads::groupKey(**first));
    // The ids must be exactly the group's bases. A partial list would be numbered from 1 as well
    // and clash with the artboards left out.
    if (given != QSet<QUuid>(current.begin(), current.end()) || orderedIDs == current)
        return false;

    VXCanvasViewModel::ArtboardList ordered;
    for (const auto &id : orderedIDs)
        ordered.push_back(m_viewModel.artboard(id));
    // The row keeps its left edge whatever the new order.
    float cursor = std::numeric_limits<float>::infinity();
    // A base 1 wide at x = 3 starts at 2.5. The smallest such edge is taken over the whole row,
    // whichever base holds it before the move.
    for (const auto &base : ordered)
        cursor = std::min(cursor, base->position().x - displayedWidth(*base) / 2);

    std::vector<ArtboardOrderValue> values;
    qint64 place = 0;
    for (const auto &base : ordered) {
        const float width = displayedWidth(*base);
        const Float3 old = base->position();
        // Only x changes. Starting at 0 with widths 1 and 2, the centres are 0.5 and 2.08, as the
        // second base starts after the gap at 1.08.
        const Float3 position { cursor + width / 2, old.y, old.z };
        ++place;
        for (const auto &artboard : all) {
            // Variants get the place and position of their base, so a language layer shows the
            // same order.
            if (artboard == base || artboard->parentID() == base->id())
                values.push_back({ artboard->id(), place, position });
        }
        cursor += width + rowGap;
    }
    restoreArtboardOrder(values);
    return true;
}

// Writes numbers and positions as given, without sorting or laying out. Values whose artboard no
// longer exists are skipped.
void ArtboardRowWrites::restoreArtboardOrder(const std::vector<ArtboardOrderValue> &values)
{
    QHash<QUuid, std::shared_ptr<VXArtboard>> byID;
    for (const auto &artboard : m_viewModel.artboards())
        byID.insert(artboard->id(), artboard);
    for (const auto &value : values) {
        const auto artboard = byID.value(value.id);
        if (!artboard)
            continue;
        if (artboard->sequenceIndex() != value.sequenceIndex)
            artboard->setSequenceIndex(value.sequenceIndex);
        if (artboard->position() != value.position)
            artboard->setPosition(value.position);
    }
    // The model is complete before the first board is synced, and it stays updated when there is
    // no engine. Every listed artboard is then synced and marked dirty, including those whose
    // values did not change.
    const auto &renderEngine = m_viewModel.engine();
    if (!renderEngine)
        return;
    for (const auto &value : values) {
        if (const auto artboard = byID.value(value.id)) {
            renderEngine->syncBoard(*artboard);
            renderEngine->markDirty(artboard->id());
        }
    }
}

// Closes gaps and numbers the unnumbered: members with 5, none and 2 become 2, 3 and 1. The layout
// that follows covers every group, not just this one.
void ArtboardRowWrites::renumberGroup(const QString &groupKey)
{
    // Numbers given now clash with those of the artboards still to be installed.
    if (m_viewModel.isLoading())
        m_viewModel.noteGroupRenumberedWhileLoading(groupKey);
    VXCanvasViewModel::ArtboardList members = numberedMembers(m_viewModel, groupKey);
    if (members.empty())
        return;
    std::stable_sort(
        members.begin(), members.end(), [](const auto &a, const auto &b) { return numberingBefore(*a, *b); });
    assignSequenceIndices(members);
    layoutArtboardRows();
}

// Loaded artboards go ahead of the rest of the group. If two loaded ones hold 1 and 2 and another
// artboard also holds 1, the loaded ones keep their numbers and the other becomes 3.
void ArtboardRowWrites::renumberLoadedGroup(const QString &groupKey, const QSet<QUuid> &loaded)
{
    VXCanvasViewModel::ArtboardList members = numberedMembers(m_viewModel, groupKey);
    if (members.empty())
        return;
    std::stable_sort(members.begin(), members.end(), [&loaded](const auto &a, const auto &b) {
        const bool aLoaded = loaded.contains(a->id());
        // Numbers are compared only between artboards on the same side of the loaded split.
        if (aLoaded != loaded.contains(b->id()))
            return aLoaded;
        return numberingBefore(*a, *b);
    });
    assignSequenceIndices(members);
    layoutArtboardRows();
}

// Expects base artboards in their final order and numbers them 1, 2, 3 and so on. A variant takes
// its base's number and is synced before the base.
void ArtboardRowWrites::assignSequenceIndices(const VXCanvasViewModel::ArtboardList &ordered)
{
    const ArtboardSync artboardSync(m_viewModel);
    // This is a copy of the list, so the loops stay valid even if syncing alters the view model's
    // own list.
    const auto all = m_viewModel.artboards();
    qint64 place = 0;
    for (const auto &base : ordered) {
        ++place;
        // A base already in its place keeps its variants as they are, even when they differ.
        if (base->sequenceIndex() == place)
            continue;
        base->setSequenceIndex(place);
        for (const auto &artboard : all) {
            if (artboard->parentID() != base->id())
                continue;
            artboard->setSequenceIndex(place);
            artboardSync.syncAndAnnounce(*artboard, std::nullopt);
        }
        artboardSync.syncAndAnnounce(*base, std::nullopt);
    }
}

// Lays out the bases of all groups afresh from their numbers, with each row starting at left edge
// x = 0. Variants are moved only along with a base that moves; a base already in place leaves its
// variants untouched.
void ArtboardRowWrites::layoutArtboardRows()
{
    VXCanvasViewModel::ArtboardList bases;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (!artboard->variation())
            bases.push_back(artboard);
    }
    if (bases.empty())
        return;
    QHash<QString, VXCanvasViewModel::ArtboardList> rows;
    for (const auto &artboard : bases)
        rows[SelectionReads::groupKey(*artboard)].push_back(artboard);

    const ArtboardSync artboardSync(m_viewModel);
    bool firstRow = true;
    float bottom = 0;
    // The order of these keys is the order of the rows from top to bottom. A key with no base
    // artboards takes up no space.
    for (const QString &key : AssetPurpose::groupArtboards(bases)) {
        auto row = rows.value(key);
        if (row.empty())
            continue;
        std::stable_sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return rowBefore(*a, *b); });
        float tallest = 0;
        for (const auto &artboard : row)
            tallest = std::max(tallest, displayedHeight(*artboard));
        // The first row is centred on y = 0 and later ones go downwards. If the first is 2 high,
        // its bottom is -1, the next row's top edge lies at -2, and a row 1 high gets its centre
        // at -2.5.
        const float centreY = firstRow ? 0 : (bottom - rowSpacing) - tallest / 2;
        float cursor = 0;
        for (const auto &artboard : row) {
            const float width = displayedWidth(*artboard);
            const Float3 target { cursor + width / 2, centreY, 0 };
            cursor += width + rowGap;
            const Float3 current = artboard->position();
            // A NaN component never compares equal, so a broken position is always rewritten.
            if (current.x == target.x && current.y == target.y && current.z == target.z)
                continue;
            artboard->setPosition(target);
            // Variants follow before the base itself is synced, so they already stand with it by
            // then.
            syncLinkedPositions(artboard->id(), target);
            artboardSync.syncAndAnnounce(*artboard, std::nullopt);
        }
        // Measured from the tallest member, as shorter ones are centred on the same line and end
        // higher.
        bottom = centreY - tallest / 2;
        firstRow = false;
    }
}

// Checks only the paired groups with at least two bases. A group with missing or repeated numbers
// is renumbered, a well-numbered one is only tested for its placement, and one layout at the end
// serves all of them.
void ArtboardRowWrites::normalizeArtboardLayout()
{
    const auto &all = m_viewModel.artboards();
    QHash<QUuid, qsizetype> listPosition;
    for (qsizetype i = 0; i < qsizetype(all.size()); ++i)
        listPosition.insert(all[size_t(i)]->id(), i);
    QHash<QString, qsizetype> catalogRank;
    const auto &presets = AssetPurpose::appStorePresets();
    for (qsizetype i = 0; i < presets.size(); ++i)
        catalogRank.insert(presets[i].id, i);
    // A missing or unlisted preset ranks after the whole catalogue.
    const auto rankOf = [&](const VXArtboard &artboard) {
        const auto &preset = artboard.sizePresetID();
        return preset ? catalogRank.value(*preset, presets.size()) : presets.size();
    };

    QStringList pairedGroups;
    for (const auto &[groupID, members] : AssetPurpose::pairedGroupMembers())
        pairedGroups << groupID;
    // Sorting by name fixes the order of handling, whatever order the catalogue yields its groups
    // in.
    std::sort(pairedGroups.begin(), pairedGroups.end());

    bool needsLayout = false;
    for (const QString &groupID : pairedGroups) {
        VXCanvasViewModel::ArtboardList members;
        for (const auto &artboard : all) {
            if (!artboard->variation() && SelectionReads::groupKey(*artboard) == groupID)
                members.push_back(artboard);
        }
        if (members.size() < 2)
            continue;
        QSet<qint64> indices;
        // Well numbered means that each member has a number and none repeats. Gaps are accepted: 2
        // and 5 pass and stay as they are.
        bool wellNumbered = true;
        for (const auto &member : members) {
            const auto &index = member->sequenceIndex();
            if (!index || indices.contains(*index)) {
                wellNumbered = false;
                break;
            }
            indices.insert(*index);
        }
        if (wellNumbered) {
            // Each member has a number at this point, so the dereference is valid, and with
            // distinct numbers a plain sort has no ties to settle.
            std::sort(members.begin(), members.end(),
                [](const auto &a, const auto &b) { return *a->sequenceIndex() < *b->sequenceIndex(); });
            const float firstY = members.front()->position().y;
            for (size_t i = 1; i < members.size(); ++i) {
                const VXArtboard &previous = *members[i - 1];
                const VXArtboard &current = *members[i];
                // Neighbours 1 and 2 wide need centres at least 1.5 + 0.08 - 0.001 = 1.579 apart.
                // Wider spacing passes; overlap, a gap that is too narrow or the wrong order does
                // not.
                const float needed
                    = (displayedWidth(previous) + displayedWidth(current)) / 2 + rowGap - pairedTolerance;
                if (std::abs(current.position().y - firstY) > pairedTolerance
                    || current.position().x - previous.position().x < needed) {
                    needsLayout = true;
                    break;
                }
            }
            continue;
        }
        // With unreliable numbers the catalogue order of the presets leads. The old numbers matter
        // only within one preset, and the list position settles what is left.
        std::stable_sort(members.begin(), members.end(), [&](const auto &a, const auto &b) {
            const auto ra = rankOf(*a);
            const auto rb = rankOf(*b);
            if (ra != rb)
                return ra < rb;
            const auto &ia = a->sequenceIndex();
            const auto &ib = b->sequenceIndex();
            if (ia != ib)
                return ia && (!ib || *ia < *ib);
            return listPosition.value(a->id()) < listPosition.value(b->id());
        });
        // Numbers are assigned at once but the layout waits until all groups are done, so it runs
        // at most once.
        assignSequenceIndices(members);
        needsLayout = true;
    }
    if (needsLayout)
        layoutArtboardRows();
}

// Spreads one artboard's position over its language family: from a base to its variants, from a
// variant to its base and siblings. The artboard itself is not written here, so the caller must
// have placed it already.
void ArtboardRowWrites::syncLinkedPositions(const QUuid &artboardID, Float3 position)
{
    const auto source = m_viewModel.artboard(artboardID);
    if (!source)
        return;
    const VariantReads variants(m_viewModel);
    VXCanvasViewModel::ArtboardList linked;
    if (source->variation()) {
        const auto &parent = source->parentID();
        if (!parent)
            return;
        if (auto base = m_viewModel.artboard(*parent))
            linked.push_back(std::move(base));
        for (auto &sibling : variants.variants(*parent)) {
            if (sibling != source)
                linked.push_back(std::move(sibling));
        }
    } else {
        linked = variants.variants(artboardID);
    }
    // A marked artboard is just receiving its position from a spread under way. Starting another
    // from it would send the same position round the family again.
    if (m_viewModel.isPropagating(artboardID))
        return;

    // The whole family is marked before the first write, so a call made for any of them during the
    // loop below returns early.
    QList<QUuid> linkedIDs;
    for (const auto &artboard : linked) {
        linkedIDs << artboard->id();
        m_viewModel.insertPropagating(artboard->id());
    }
    for (const auto &artboard : linked) {
        const Float3 current = artboard->position();
        if (current.x != position.x || current.y != position.y || current.z != position.z)
            artboard->setPosition(position);
        // Linked artboards are synced and announced even when they already stood at the position.
        ArtboardSync(m_viewModel).syncAndAnnounce(*artboard, ArtboardSync::Announce::every);
    }
    // The marks must go once the loop is done; an artboard left marked would no longer pass its
    // own moves on to its family.
    clearPropagating(linkedIDs);
}

void ArtboardRowWrites::clearPropagating(const QList<QUuid> &artboardIDs)
{
    for (const QUuid &id : artboardIDs)
        m_viewModel.removePropagating(id);
}
