#include "model/AssetPurpose.h"
#include "model/VXArtboard.h"
#include "render/VXLiveExportPipeline.h"

#include <algorithm>
#include <cmath>

// The rows of base artboards among the chunk's context: which neighbours each board's
// devices span into, and the strips each board takes from them.
namespace {

QUuid baseID(const VXArtboard &artboard)
{
    if (artboard.variation())
        return artboard.parentID().value_or(artboard.id());
    return artboard.id();
}

bool participates(const VXArtboard &artboard)
{
    if (!artboard.sizePresetID())
        return false;
    if (const auto &stored = artboard.assetPurpose())
        return *stored == QStringLiteral("screenshot");
    const auto inferred = AssetPurpose::inferred(artboard.sizePresetID());
    return inferred && *inferred == AssetPurpose::screenshot;
}

struct RowItem {
    QUuid baseID;
    QString baseName;
    std::optional<qint64> sequenceIndex;
};

std::optional<QUuid> representative(const VXLiveExportPipeline::Artboards &members,
                                    const std::optional<QString> &languageCode)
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

} // namespace

VXLiveExportPipeline::SpanPlans VXLiveExportPipeline::spanPlans(const Artboards &contextBoards, double scale)
{
    Artboards kept;
    for (const auto &artboard : contextBoards)
        if (participates(*artboard))
            kept << artboard;
    QHash<QUuid, Artboards> members;
    QStringList groupOrder;
    QHash<QString, Artboards> groups;
    for (const auto &artboard : kept) {
        members[baseID(*artboard)] << artboard;
        const QString key = AssetPurpose::groupKey(artboard->sizePresetID(), artboard->assetPurpose());
        if (!groups.contains(key))
            groupOrder << key;
        groups[key] << artboard;
    }
    QHash<QString, QList<RowItem>> rows;
    for (const QString &key : groupOrder) {
        QList<RowItem> row;
        QSet<QUuid> met;
        for (const auto &artboard : groups.value(key)) {
            const QUuid base = baseID(*artboard);
            if (met.contains(base))
                continue;
            met.insert(base);
            const auto &list = members.value(base);
            const auto &shown = list.isEmpty() ? artboard : list.first();
            row << RowItem{base, shown->displayName(), shown->sequenceIndex()};
        }
        std::stable_sort(row.begin(), row.end(), [](const RowItem &a, const RowItem &b) {
            if (a.sequenceIndex && b.sequenceIndex)
                return *a.sequenceIndex < *b.sequenceIndex;
            if (a.sequenceIndex || b.sequenceIndex)
                return bool(a.sequenceIndex);
            return QString::localeAwareCompare(a.baseName.toLower(), b.baseName.toLower()) < 0;
        });
        rows.insert(key, row);
    }
    QHash<QUuid, SourcePair> neighbors;
    for (const auto &artboard : kept) {
        const QList<RowItem> row =
            rows.value(AssetPurpose::groupKey(artboard->sizePresetID(), artboard->assetPurpose()));
        const QUuid base = baseID(*artboard);
        const auto at = std::find_if(row.cbegin(), row.cend(), [&](const RowItem &item) { return item.baseID == base; });
        SourcePair pair;
        if (at != row.cend()) {
            const std::optional<QString> language = artboard->languageCode();
            if (at != row.cbegin())
                pair.first = representative(members.value((at - 1)->baseID), language);
            if (at + 1 != row.cend())
                pair.second = representative(members.value((at + 1)->baseID), language);
        }
        neighbors.insert(artboard->id(), pair);
    }

    QHash<QUuid, std::shared_ptr<VXArtboard>> byID;
    for (const auto &artboard : contextBoards)
        if (!byID.contains(artboard->id()))
            byID.insert(artboard->id(), artboard);
    const double fraction = scale > 0 && scale < 1 ? scale : 1;
    SpanPlans plans;
    for (const auto &artboard : contextBoards) {
        const SourcePair pair = neighbors.value(artboard->id());
        auto aspectOf = [&](const std::optional<QUuid> &id) -> std::optional<float> {
            const auto neighbor = id ? byID.value(*id) : nullptr;
            if (!neighbor || !(neighbor->size().y > 0))
                return std::nullopt;
            return neighbor->size().x / neighbor->size().y;
        };
        plans.aspects.insert(artboard->id(), artboard->spanDevicesEnabled()
                                                 ? AspectPair{aspectOf(pair.first), aspectOf(pair.second)}
                                                 : AspectPair{});
        const qint64 width = std::lround(artboard->size().x * 800.0f);
        const qint64 band = std::max<qint64>(0, std::llround(double(width) * fraction));
        auto requirement = [&](const std::optional<QUuid> &id, bool sampleLeftSide) -> std::optional<InboundRequirement> {
            const auto neighbor = id ? byID.value(*id) : nullptr;
            if (!neighbor || !neighbor->spanDevicesEnabled())
                return std::nullopt;
            return InboundRequirement{*id, sampleLeftSide, band};
        };
        plans.inbound.insert(artboard->id(), InboundPlan{requirement(pair.first, false), requirement(pair.second, true)});
    }
    return plans;
}
