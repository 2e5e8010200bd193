/*
 * Works out what the engine must know about the row neighbours of shown boards and sends it.
 * Neighbours come either from a fresh row plan over the whole list or from rows kept by
 * CanvasSpanRows; both paths build their entries with the same helper, so their results can be
 * compared. Sending goes through a map of what the engine was last told, which the caller owns.
 * The hash functions let a caller notice when the layout has changed.
 */
#include "canvas/view/CanvasSpanPlan.h"

#include "canvas/view/CanvasSpanRows.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "render/board/SpanCoordinator.h"
#include "render/engine/RenderEngineAPI.h"

#include <QHash>
#include <functional>
#include <optional>

namespace {

// Width over height; none without a positive height.
std::optional<float> aspectOf(const VXArtboard *artboard)
{
    if (!artboard)
        return std::nullopt;
    const Float2 size = artboard->size();
    // The negated test turns away a NaN height as well as zero and negative ones. A board of 2 by
    // 4 gives 0.5.
    if (!(size.y > 0))
        return std::nullopt;
    return size.x / size.y;
}

// What the engine is told of a shown board with these neighbours.
CanvasSpanPlan::Entry entryOf(const VXArtboard &artboard, const SpanNeighbors &neighbours,
    const std::function<const VXArtboard *(const QUuid &)> &byID, const QSet<QUuid> &shown)
{
    const auto find = [&](const std::optional<QUuid> &id) { return id ? byID(*id) : nullptr; };
    // A neighbour's devices reach in only when it spans and is itself on the canvas.
    const auto source = [&](const VXArtboard *neighbour) -> std::optional<QUuid> {
        if (neighbour && neighbour->spanDevicesEnabled() && shown.contains(neighbour->id()))
            return neighbour->id();
        return std::nullopt;
    };
    const VXArtboard *left = find(neighbours.left);
    const VXArtboard *right = find(neighbours.right);
    // Aspects depend on this board spanning, sources on the neighbour spanning. If A stands left
    // of B, both are shown and only A spans, A gets B's aspect on its right and no source, while B
    // gets A as its left source and no aspect. An aspect does not require the neighbour to be
    // shown.
    const bool spans = artboard.spanDevicesEnabled();
    return { spans ? aspectOf(left) : std::nullopt, spans ? aspectOf(right) : std::nullopt, source(left),
        source(right) };
}

} // namespace

size_t CanvasSpanPlan::layoutInputsHash(const Artboards &artboards)
{
    size_t seed = 0;
    for (const auto &artboard : artboards)
        seed = hashLayoutInputs(*artboard, seed);
    return seed;
}

size_t CanvasSpanPlan::hashLayoutInputs(const VXArtboard &artboard, size_t seed)
{
    seed = qHash(artboard.id(), seed);
    seed = qHash(artboard.spanDevicesEnabled(), seed);
    seed = hashRowPlace(artboard, seed);
    const Float2 size = artboard.size();
    // Sizes are compared as converted to pixels, so a change that converts to the same pixels
    // leaves the hash alone.
    seed = qHash(pixelsFromSceneUnits(size.x), seed);
    return qHash(pixelsFromSceneUnits(size.y), seed);
}

size_t CanvasSpanPlan::hashOptional(const std::optional<QString> &value, size_t seed)
{
    // The flag goes in before the text, so a missing value and an empty string follow different
    // paths.
    seed = qHash(value.has_value(), seed);
    return value ? qHash(*value, seed) : seed;
}

size_t CanvasSpanPlan::hashRowPlace(const VXArtboard &artboard, size_t seed)
{
    const auto &sequence = artboard.sequenceIndex();
    seed = qHash(sequence.has_value(), seed);
    // Boards without a number take their places in a row by name.
    seed = sequence ? qHash(*sequence, seed) : qHash(artboard.name(), seed);
    // The group key is hashed, not the preset and purpose it is made from, so a change that keeps
    // the board in its group does not count.
    seed = qHash(AssetPurpose::groupKey(artboard.sizePresetID(), artboard.assetPurpose()), seed);
    seed = hashOptional(artboard.languageCode(), seed);
    const auto &parent = artboard.parentID();
    seed = qHash(parent.has_value(), seed);
    return parent ? qHash(*parent, seed) : seed;
}

CanvasSpanPlan::Entries CanvasSpanPlan::entries(const Artboards &artboards, const QSet<QUuid> &shown)
{
    const SpanCoordinator::Artboards list(artboards.begin(), artboards.end());
    // The plan covers hidden boards too, so a shown board keeps a hidden neighbour. A board the
    // plan does not hold gets a default SpanNeighbors, which the lookup below returns for an
    // unknown id.
    const auto plan = SpanCoordinator::buildRowPlan(list);
    QHash<QUuid, const VXArtboard *> byID;
    // The raw pointers last as long as `artboards`, which outlives this call's use of them. With a
    // repeated id the later board wins.
    for (const auto &artboard : artboards)
        byID.insert(artboard->id(), artboard.get());
    const auto find = [&](const QUuid &id) { return byID.value(id); };
    Entries result;
    for (const auto &artboard : artboards) {
        if (shown.contains(artboard->id()))
            result.emplace_back(artboard->id(), entryOf(*artboard, plan.value(artboard->id()), find, shown));
    }
    return result;
}

CanvasSpanPlan::Entries CanvasSpanPlan::entries(
    const std::vector<const VXArtboard *> &boards, const CanvasSpanRows &rows, const QSet<QUuid> &shown)
{
    // Neighbours are looked up in `rows`, not in `boards`, so `boards` may be just a part of the
    // list. The rows must be valid and their boards alive.
    const auto find = [&](const QUuid &id) { return rows.board(id); };
    Entries result;
    for (const VXArtboard *artboard : boards) {
        if (shown.contains(artboard->id()))
            result.emplace_back(artboard->id(), entryOf(*artboard, rows.neighbours(*artboard), find, shown));
    }
    return result;
}

void CanvasSpanPlan::push(RenderEngineAPI &engine, const Artboards &artboards, const QSet<QUuid> &shown)
{
    // An empty map matches no entry, so every shown board is sent.
    QHash<QUuid, Entry> told;
    pushChanges(engine, entries(artboards, shown), {}, told);
}

void CanvasSpanPlan::pushChanges(
    RenderEngineAPI &engine, const Entries &entries, const QSet<QUuid> &fresh, QHash<QUuid, Entry> &told)
{
    for (const auto &[id, entry] : entries) {
        const auto held = told.constFind(id);
        // A fresh board is sent even when its entry is unchanged, because `told` may still
        // describe its earlier registration. Boards absent from `entries` keep their old record in
        // `told`.
        if (held != told.cend() && *held == entry && !fresh.contains(id))
            continue;
        engine.setSpanNeighborAspects(id, entry.leftAspect, entry.rightAspect);
        engine.setSpanSources(id, entry.leftSource, entry.rightSource);
        told.insert(id, entry);
    }
}
