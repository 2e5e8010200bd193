/*
 * Orders the base artboards of one group and writes a new order back as sequence indices and
 * positions. Applying an order first checks that the IDs are exactly the group's bases, then works
 * out one value per base and per variant and hands them all to restoreArtboardOrder, which does
 * the writing. Values captured beforehand with artboardOrderValues have the same form, so the same
 * restore can bring an earlier order back.
 */
#include "canvas/ArtboardRowOperations.h"

#include "canvas/SelectionOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "render/RenderEngineAPI.h"

namespace {
// Scene units between neighbours of a row: 64 pixels.
constexpr float rowGap = 0.08f;

// Indexed artboards first, by index; ties and unindexed ones by x.
bool screenshotOrderBefore(const VXArtboard &a, const VXArtboard &b)
{
    const auto &ia = a.sequenceIndex();
    const auto &ib = b.sequenceIndex();
    // Two missing indices compare equal as well, so unindexed artboards are ordered by x here.
    if (ia == ib)
        return a.position().x < b.position().x;
    // Reads *ib only when both indices exist. Indices 2, none and 1 sort as 1, 2, none.
    return ia && (!ib || *ia < *ib);
}

float displayedWidth(const VXArtboard &artboard)
{
    return artboard.size().x * AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
}
} // namespace

QList<QUuid> ArtboardRowOperations::baseArtboards(const std::optional<QString> &groupKey) const
{
    const QString key = groupKey.value_or(QStringLiteral("custom"));
    VXCanvasViewModel::ArtboardList kept;
    for (const auto &artboard : m_viewModel.artboards()) {
        if (!artboard->variation() && SelectionOperations::groupKey(*artboard) == key)
            kept.push_back(artboard);
    }
    // Bases with equal index and equal x keep their canvas order, so repeated calls agree and the
    // comparison in applyArtboardOrder stays meaningful.
    std::stable_sort(
        kept.begin(), kept.end(), [](const auto &a, const auto &b) { return screenshotOrderBefore(*a, *b); });
    QList<QUuid> ids;
    for (const auto &artboard : kept)
        ids.append(artboard->id());
    return ids;
}

std::vector<ArtboardOrderValue> ArtboardRowOperations::artboardOrderValues(const QList<QUuid> &artboardIDs) const
{
    const QSet<QUuid> wanted(artboardIDs.begin(), artboardIDs.end());
    std::vector<ArtboardOrderValue> values;
    for (const auto &artboard : m_viewModel.artboards()) {
        const auto &parent = artboard->parentID();
        // A variant is taken along when its parent is named, even if its own ID is not in the
        // list.
        if (wanted.contains(artboard->id()) || (parent && wanted.contains(*parent)))
            values.push_back({ artboard->id(), artboard->sequenceIndex(), artboard->position() });
    }
    return values;
}

bool ArtboardRowOperations::applyArtboardOrder(const QList<QUuid> &orderedIDs)
{
    if (orderedIDs.size() < 2)
        return false;
    // Duplicates shrink the set: three IDs with one repeated give a size of two and are refused.
    const QSet<QUuid> given(orderedIDs.begin(), orderedIDs.end());
    if (given.size() != orderedIDs.size())
        return false;
    const auto &all = m_viewModel.artboards();
    const auto first = std::find_if(all.begin(), all.end(),
        [&](const auto &artboard) { return !artboard->variation() && artboard->id() == orderedIDs.front(); });
    if (first == all.end())
        return false;
    const auto current = baseArtboards(SelectionOperations::groupKey(**first));
    // The sets must match exactly, so a missing base, a variant or an ID of another group is
    // refused before anything is written.
    if (given != QSet<QUuid>(current.begin(), current.end()) || orderedIDs == current)
        return false;

    VXCanvasViewModel::ArtboardList ordered;
    for (const auto &id : orderedIDs)
        ordered.push_back(m_viewModel.artboard(id));
    // The row keeps its left edge whatever the new order.
    float cursor = std::numeric_limits<float>::infinity();
    // A position is the artboard's centre, so its left edge lies half the displayed width before
    // it.
    for (const auto &base : ordered)
        cursor = std::min(cursor, base->position().x - displayedWidth(*base) / 2);

    std::vector<ArtboardOrderValue> values;
    qint64 place = 0;
    for (const auto &base : ordered) {
        const float width = displayedWidth(*base);
        const Float3 old = base->position();
        // With the left edge at 0 and widths 1.0 and 0.5, the centres become 0.5 and 1.33, as the
        // cursor moves to 1.08 between them.
        const Float3 position { cursor + width / 2, old.y, old.z };
        ++place;
        // Variants get their base's index and its whole position, y and z included, so they stay
        // with it in the row.
        for (const auto &artboard : all) {
            if (artboard == base || artboard->parentID() == base->id())
                values.push_back({ artboard->id(), place, position });
        }
        cursor += width + rowGap;
    }
    restoreArtboardOrder(values);
    return true;
}

void ArtboardRowOperations::restoreArtboardOrder(const std::vector<ArtboardOrderValue> &values)
{
    QHash<QUuid, std::shared_ptr<VXArtboard>> byID;
    for (const auto &artboard : m_viewModel.artboards())
        byID.insert(artboard->id(), artboard);
    for (const auto &value : values) {
        // An ID that no longer has an artboard yields a null pointer and is skipped, here and in
        // the engine pass.
        const auto artboard = byID.value(value.id);
        if (!artboard)
            continue;
        if (artboard->sequenceIndex() != value.sequenceIndex)
            artboard->setSequenceIndex(value.sequenceIndex);
        if (artboard->position() != value.position)
            artboard->setPosition(value.position);
    }
    const auto &renderEngine = m_viewModel.engine();
    if (!renderEngine)
        return;
    // Syncs after the whole model is written, and includes artboards whose values were already
    // right.
    for (const auto &value : values) {
        if (const auto artboard = byID.value(value.id)) {
            renderEngine->syncBoard(*artboard);
            renderEngine->markDirty(artboard->id());
        }
    }
}

// The row layout comes with the canvas editing operations; until then opening a document
// leaves the rows as they were saved.

void ArtboardRowOperations::normalizeArtboardLayout() { }

void ArtboardRowOperations::layoutArtboardRows() { }
