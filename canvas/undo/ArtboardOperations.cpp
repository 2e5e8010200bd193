/*
 * Forwards each call to the write class that does the work, building that class on the spot around
 * the view model it was given; no state is kept between calls and no undo step is registered here.
 */
#include "canvas/undo/ArtboardOperations.h"

#include "canvas/writes/ArtboardPositionWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/VariantWrites.h"

std::shared_ptr<VXArtboard> ArtboardOperations::insertArtboard(const QString &name,
    const VXArtboardBackgroundStyle &background, Float3 position, const std::function<void(VXArtboard &)> &configure)
{
    return ArtboardWrites(m_viewModel).insertArtboard(name, background, position, configure);
}

void ArtboardOperations::addDocumentLanguages(const std::shared_ptr<VXArtboard> &base)
{
    VariantWrites(m_viewModel).addMissingVariantsWithTranslation(base);
}

// Static because it touches only the artboard passed in, so it can run without a view model.
void ArtboardOperations::configureAgentArtboard(VXArtboard &artboard, const std::optional<QString> &sizePresetID,
    std::optional<qint64> widthPx, std::optional<qint64> heightPx)
{
    ArtboardWrites::configureAgentArtboard(artboard, sizePresetID, widthPx, heightPx);
}

void ArtboardOperations::setArtboardPositions(const QHash<QUuid, Float3> &positions)
{
    ArtboardPositionWrites(m_viewModel).setArtboardPositions(positions);
}
