/*
 * CreativeAssetBoards::read() condenses the boards into two lookups, and its wouldDuplicate()
 * answers from these alone. The cache builds them on the first question under its own observation,
 * and a change to anything read then drops them and notifies the cache's readers, so the next
 * question reads afresh.
 */
#include "canvas/cache/CreativeAssetCache.h"

#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QSet>
#include <algorithm>

CreativeAssetBoards CreativeAssetBoards::read(const VXCanvasViewModel &viewModel)
{
    CreativeAssetBoards boards;
    for (const auto &artboard : viewModel.artboards()) {
        const auto &variation = artboard->variation();
        const bool isLanguageVariant = variation && variation->kind == VXVariationKind::language;
        boards.roots.insert(
            artboard->id(), isLanguageVariant && artboard->parentID() ? *artboard->parentID() : artboard->id());
        // Boards with a variation of any kind never count as bases; they still have a root.
        if (variation)
            continue;
        if (const auto purpose = AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()))
            boards.basesByPurpose[purpose->rawValue()] << artboard->id();
    }
    return boards;
}

bool CreativeAssetBoards::wouldDuplicate(const QString &presetID, const QList<QUuid> &artboardIDs) const
{
    const auto purpose = AssetPurpose::inferred(presetID);
    if (!purpose || *purpose == AssetPurpose::screenshot)
        return false;
    QSet<QUuid> listed;
    for (const QUuid &id : artboardIDs) {
        // A base and its language variants collapse into one root, and unknown ids are skipped.
        // Two distinct roots would already be two boards of the purpose.
        if (const auto root = roots.constFind(id); root != roots.cend())
            listed.insert(*root);
    }
    if (listed.size() > 1)
        return true;
    const QList<QUuid> bases = basesByPurpose.value(purpose->rawValue());
    // A listed base that already has the purpose is no conflict, as it merely keeps it.
    return std::any_of(bases.begin(), bases.end(), [&](const QUuid &id) { return !listed.contains(id); });
}

bool CreativeAssetCache::wouldDuplicate(const QString &presetID, const QList<QUuid> &artboardIDs) const
{
    m_registrar.access("boards");
    if (!m_boards) {
        // Read outside the reader's scope, watched here instead.
        ObservationTracking::untracked([this] {
            m_watch = ObservationTracking::track([this] { m_boards = CreativeAssetBoards::read(m_viewModel); },
                [this] {
                    // Emptied before the notice, so a reader that asks again at once cannot get
                    // the old boards.
                    m_boards.reset();
                    m_registrar.didSet("boards");
                },
                ObservationRegistrar::Phase::DidSet);
        });
    }
    return m_boards->wouldDuplicate(presetID, artboardIDs);
}
