/*
 * Passes artboard creation and template arrangement straight to the write layer, registering no
 * undo step on the way.
 */
#include "canvas/undo/ScreenshotCreationOperations.h"

#include "canvas/writes/ScreenshotCreationWrites.h"
#include "canvas/writes/SizePresetWrites.h"

std::shared_ptr<VXArtboard> ScreenshotCreationOperations::createArtboard(
    const std::optional<ArtboardSizePreset> &preset, const std::optional<QSize> &customPixelSize,
    const std::optional<QUuid> &reference, bool focus, bool countCreation)
{
    // The writes object is a temporary over the same view model. The returned pointer can be null,
    // so callers must test it.
    return ScreenshotCreationWrites(m_viewModel)
        .createArtboard(preset, customPixelSize, reference, focus, countCreation);
}

void ScreenshotCreationOperations::arrangeTemplateArtboards(
    const VXTemplateSet &set, const std::vector<VXTemplate> &templates)
{
    SizePresetWrites(m_viewModel).arrangeTemplateArtboards(set, templates);
}
