/*
 * Arranges screenshot boards into rows and derives what each board needs of its neighbours.
 * buildRowPlan() filters the boards, groups them by size key, folds a base and its variants into
 * one place and sorts the places. The resulting plan feeds neighborsByArtboard() and
 * inboundPlans(), which look the neighbours up among the boards passed to them. A board absent
 * from the plan reads there as having no neighbours. The public helpers apply the same rules as
 * buildRowPlan(), so a plan kept up to date piecemeal agrees with it only by using them.
 */
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"
#include "render/board/SpanCoordinator.h"

#include <algorithm>
#include <cmath>

namespace {

bool participatesInRows(const VXArtboard &artboard)
{
    if (!artboard.sizePresetID())
        return false;
    // A stored purpose settles the matter: any value but "screenshot" keeps the board out, even if
    // its preset would suggest a screenshot. Only without one is the purpose inferred.
    if (const auto &stored = artboard.assetPurpose())
        return *stored == QStringLiteral("screenshot");
    const auto inferred = AssetPurpose::inferred(artboard.sizePresetID());
    return inferred && *inferred == AssetPurpose::screenshot;
}

QString sizeGroup(const VXArtboard &artboard)
{
    return AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose());
}

using BaseRowItem = SpanCoordinator::RowItem;

// The member that stands for a base: its variant in the language, else the base itself,
// else whichever member came first.
std::optional<QUuid> representativeOf(
    const SpanCoordinator::Artboards &members, const std::optional<QString> &languageCode)
{
    if (members.isEmpty())
        return std::nullopt;
    if (languageCode)
        for (const auto &member : members)
            if (member->variation() && member->variation()->kind == VXVariationKind::language
                && member->variation()->code == *languageCode)
                return member->id();
    for (const auto &member : members)
        if (!member->variation())
            return member->id();
    return members.first()->id();
}

QHash<QUuid, std::shared_ptr<VXArtboard>> indexByID(const SpanCoordinator::Artboards &artboards)
{
    QHash<QUuid, std::shared_ptr<VXArtboard>> byID;
    // The first board with an identifier wins; a plain insert would let a later duplicate replace
    // it.
    for (const auto &artboard : artboards)
        if (!byID.contains(artboard->id()))
            byID.insert(artboard->id(), artboard);
    return byID;
}

} // namespace

bool SpanCoordinator::joinsRows(const VXArtboard &artboard)
{
    return participatesInRows(artboard);
}

QString SpanCoordinator::rowKey(const VXArtboard &artboard)
{
    return sizeGroup(artboard);
}

bool SpanCoordinator::rowPrecedes(const RowItem &a, const RowItem &b)
{
    if (a.sequenceIndex && b.sequenceIndex)
        return *a.sequenceIndex < *b.sequenceIndex;
    // With just one index present, the board that has it goes first. Indexes 2 and 1 and the
    // unindexed names "b" and "A" thus sort as 1, 2, "A", "b".
    if (a.sequenceIndex || b.sequenceIndex)
        return bool(a.sequenceIndex);
    return TextOrder::localizedCaseInsensitiveCompare(a.baseName, b.baseName) < 0;
}

std::optional<QUuid> SpanCoordinator::representativeID(
    const Artboards &members, const std::optional<QString> &languageCode)
{
    return representativeOf(members, languageCode);
}

QUuid SpanCoordinator::baseID(const VXArtboard &artboard)
{
    // A variant without a parent stands as its own base.
    if (artboard.variation())
        return artboard.parentID().value_or(artboard.id());
    return artboard.id();
}

QHash<QUuid, SpanNeighbors> SpanCoordinator::buildRowPlan(const Artboards &artboards)
{
    Artboards kept;
    for (const auto &artboard : artboards)
        if (participatesInRows(*artboard))
            kept << artboard;
    QHash<QUuid, Artboards> members;
    // QHash has no fixed order, so the keys are also listed in the order they are first met.
    QStringList groupOrder;
    QHash<QString, Artboards> groups;
    for (const auto &artboard : kept) {
        members[baseID(*artboard)] << artboard;
        const QString key = sizeGroup(*artboard);
        if (!groups.contains(key))
            groupOrder << key;
        groups[key] << artboard;
    }

    QHash<QString, QList<BaseRowItem>> rows;
    // Each base's place in its row, so that a board finds its neighbours without a search.
    QHash<QString, QHash<QUuid, qsizetype>> places;
    for (const QString &key : groupOrder) {
        QList<BaseRowItem> row;
        QSet<QUuid> met;
        for (const auto &artboard : groups.value(key)) {
            const QUuid base = baseID(*artboard);
            // The base and its variants share one place, so a variant never becomes the neighbour
            // of its own base.
            if (met.contains(base))
                continue;
            met.insert(base);
            const auto &list = members.value(base);
            // The base's first member in input order supplies the name and index for the whole
            // place, whatever language a neighbour is later shown in.
            const auto &shown = list.isEmpty() ? artboard : list.first();
            row << BaseRowItem { base, shown->displayName(), shown->sequenceIndex() };
        }
        // Being stable, the sort leaves bases with equal indexes, or equal names and no index, in
        // input order.
        std::stable_sort(row.begin(), row.end(), rowPrecedes);
        auto &place = places[key];
        for (qsizetype i = 0; i < row.size(); ++i)
            place.insert(row.at(i).baseID, i);
        rows.insert(key, row);
    }

    QHash<QUuid, SpanNeighbors> plan;
    for (const auto &artboard : kept) {
        const QString key = sizeGroup(*artboard);
        const QList<BaseRowItem> row = rows.value(key);
        const QUuid base = baseID(*artboard);
        const qsizetype place = places.value(key).value(base, -1);
        // A base without a place maps to the end iterator, which leaves both sides empty below
        // instead of stepping outside the row.
        const auto at = place < 0 ? row.cend() : row.cbegin() + place;
        SpanNeighbors neighbors;
        if (at != row.cend()) {
            const std::optional<QString> language = artboard->languageCode();
            // In a row A, B, C, board B gets A and C, while A has no left neighbour and C no right
            // one. The language is that of the board being planned, so each variant may get
            // different members of the same neighbouring bases.
            if (at != row.cbegin())
                neighbors.left = representativeOf(members.value((at - 1)->baseID), language);
            if (at + 1 != row.cend())
                neighbors.right = representativeOf(members.value((at + 1)->baseID), language);
        }
        plan.insert(artboard->id(), neighbors);
    }
    return plan;
}

QHash<QUuid, SpanNeighborAspects> SpanCoordinator::neighborsByArtboard(
    const Artboards &artboards, const QHash<QUuid, SpanNeighbors> &plan)
{
    const auto byID = indexByID(artboards);
    const auto aspectOf = [&](const std::optional<QUuid> &id) -> std::optional<float> {
        const auto neighbor = id ? byID.value(*id) : nullptr;
        // Written as a negated comparison so that a NaN height is turned away along with zero and
        // negative ones, before the division.
        if (!neighbor || !(neighbor->size().y > 0))
            return std::nullopt;
        return neighbor->size().x / neighbor->size().y;
    };
    QHash<QUuid, SpanNeighborAspects> aspects;
    for (const auto &artboard : artboards) {
        SpanNeighborAspects entry;
        // A board that does not span still gets an entry, with both sides empty.
        if (artboard->spanDevicesEnabled()) {
            const SpanNeighbors neighbors = plan.value(artboard->id());
            entry = { aspectOf(neighbors.left), aspectOf(neighbors.right) };
        }
        aspects.insert(artboard->id(), entry);
    }
    return aspects;
}

QHash<QUuid, SpanInboundPlan> SpanCoordinator::inboundPlans(
    const Artboards &artboards, const QHash<QUuid, SpanNeighbors> &plan, double stripFraction)
{
    const auto byID = indexByID(artboards);
    QHash<QUuid, SpanInboundPlan> plans;
    for (const auto &artboard : artboards) {
        const qint64 width = pixelsFromSceneUnits(artboard->size().x);
        // A width of 1000 pixels and a fraction of 0.05 give a band of 50; a negative fraction
        // gives 0. The width is the receiving board's, not the neighbour's.
        const qint64 band = std::max<qint64>(0, std::llround(double(width) * stripFraction));
        const SpanNeighbors neighbors = plan.value(artboard->id());
        const auto requirement
            = [&](const std::optional<QUuid> &id, bool sampleLeftSide) -> std::optional<SpanInboundRequirement> {
            const auto neighbor = id ? byID.value(*id) : nullptr;
            // Only the neighbour has to span: a board that does not span itself still receives
            // strips.
            if (!neighbor || !neighbor->spanDevicesEnabled())
                return std::nullopt;
            return SpanInboundRequirement { *id, sampleLeftSide, band };
        };
        // The sides cross over: the left neighbour's device overhangs its right edge, so its right
        // side is sampled, and the right neighbour lends its left.
        plans.insert(artboard->id(), { requirement(neighbors.left, false), requirement(neighbors.right, true) });
    }
    return plans;
}
