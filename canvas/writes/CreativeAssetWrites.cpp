/*
 * Finds or creates the artboard for a creative purpose. A request first resolves the purpose to a
 * size preset, then reuses a matching base artboard or inserts a new one through ArtboardWrites.
 * Laying out the rows can move other artboards, so their positions are saved before the insertion
 * and put back at the end.
 */
#include "canvas/writes/CreativeAssetWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/cache/CreativeAssetCache.h"
#include "canvas/writes/ArtboardPositionWrites.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "render/overlay/TextBlockFrame.h"

// Variants are skipped, and the purpose compared is the effective one, worked out from the size
// preset and the stored purpose together. With several matches, document order decides.
std::shared_ptr<VXArtboard> CreativeAssetWrites::firstBaseArtboard(
    AssetPurpose purpose, const QSet<QUuid> &excluding) const
{
    for (const auto &artboard : m_viewModel.artboards()) {
        if (artboard->variation() || excluding.contains(artboard->id()))
            continue;
        if (AssetPurpose::effective(artboard->sizePresetID(), artboard->assetPurpose()) == purpose)
            return artboard;
    }
    return nullptr;
}

std::shared_ptr<VXArtboard> CreativeAssetWrites::ensureCreativeAssetArtboard(
    AssetPurpose purpose, bool focus, const std::optional<CreativeAssetStarter::Layout> &layout)
{
    // A purpose without a preset, or with one missing from the catalog, ends here before the
    // document or the selection is touched.
    const auto presetID = CreativeAssetStarter::presetID(purpose);
    if (!presetID)
        return nullptr;
    std::optional<ArtboardSizePreset> preset;
    for (const auto &candidate : ArtboardSizePreset::all()) {
        if (candidate.id == *presetID) {
            preset = candidate;
            break;
        }
    }
    if (!preset)
        return nullptr;
    if (const auto existing = firstBaseArtboard(purpose)) {
        SelectionWrites(m_viewModel).setSelection({ VXSelection::artboard(existing->id()) });
        return existing;
    }
    // Taken before the insertion, so the new artboard has no entry and keeps the row position it
    // is given below.
    QHash<QUuid, Float3> positions;
    for (const auto &artboard : m_viewModel.artboards())
        positions.insert(artboard->id(), artboard->position());
    const auto artboard = addCreativeAssetArtboard(CreativeAssetStarter::artboardName(purpose),
        VXArtboardBackgroundStyle::color(Color::white()), *preset, purpose, {}, layout);
    if (!artboard) {
        ArtboardPositionWrites(m_viewModel).setArtboardPositions(positions);
        return nullptr;
    }
    ArtboardRowWrites(m_viewModel).layoutArtboardRows();
    SelectionWrites(m_viewModel).selectArtboards({ artboard->id() }, focus);
    // Only the new artboard takes a row position: the others stay where the user left them.
    ArtboardPositionWrites(m_viewModel).setArtboardPositions(positions);
    return artboard;
}

bool CreativeAssetWrites::wouldDuplicateCreativeAsset(const QString &presetID, const QList<QUuid> &artboardIDs) const
{
    return CreativeAssetBoards::read(m_viewModel).wouldDuplicate(presetID, artboardIDs);
}

// The configuration runs inside insertArtboard(), before the artboard is appended and announced,
// so observers first meet it fully set up.
std::shared_ptr<VXArtboard> CreativeAssetWrites::addCreativeAssetArtboard(const QString &name,
    const VXArtboardBackgroundStyle &background, const ArtboardSizePreset &preset, AssetPurpose purpose,
    Float3 position, const std::optional<CreativeAssetStarter::Layout> &layout)
{
    return ArtboardWrites(m_viewModel).insertArtboard(name, background, position, [&](VXArtboard &artboard) {
        artboard.setCameraProjection(VXCameraProjection::perspective);
        artboard.setPerspectiveFOVDeg(VXArtboard::defaultPerspectiveFOVDeg);
        artboard.setOrthoHeight(VXArtboard::defaultOrthoHeight);
        CreativeAssetStarter::configureCreativeAsset(artboard, preset, purpose, layout);
        // Fitting comes after the configuration because it works on the starter texts that step
        // has put in place.
        if (layout)
            TextBlockFrame::fitStarterTexts(artboard);
    });
}
