#pragma once

#include "model/catalogs/AssetPurpose.h"
#include "model/templates/CreativeAssetStarter.h"
#include "platform/SimdTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

struct ArtboardSizePreset;
class VXArtboard;
struct VXArtboardBackgroundStyle;
class VXCanvasViewModel;

// The document's optional App Store artwork: at most one base artboard of each creative
// purpose (header, search results, shared artwork), made with its starter layout when
// it is missing and reused when it is there. Writes below the undo layer: the undo step
// that adds an artwork artboard re-applies them, and they record nothing.
class CreativeAssetWrites
{
public:
    explicit CreativeAssetWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The first base artboard of that effective purpose outside the excluded ones.
    [[nodiscard]] std::shared_ptr<VXArtboard> firstBaseArtboard(
        AssetPurpose purpose, const QSet<QUuid> &excluding = {}) const;
    // The document's artboard of the purpose, selected; a new one (laid out in its row,
    // selected, and focused when asked) when there is none. None for screenshots.
    std::shared_ptr<VXArtboard> ensureCreativeAssetArtboard(
        AssetPurpose purpose, bool focus, const std::optional<CreativeAssetStarter::Layout> &layout);
    // Giving these artboards the preset would make a second artboard of its creative purpose.
    [[nodiscard]] bool wouldDuplicateCreativeAsset(const QString &presetID, const QList<QUuid> &artboardIDs) const;
    // A new default artboard configured as the creative asset, appended and announced.
    std::shared_ptr<VXArtboard> addCreativeAssetArtboard(const QString &name,
        const VXArtboardBackgroundStyle &background, const ArtboardSizePreset &preset, AssetPurpose purpose,
        Float3 position, const std::optional<CreativeAssetStarter::Layout> &layout);

private:
    VXCanvasViewModel &m_viewModel;
};
