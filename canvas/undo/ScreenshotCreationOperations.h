#pragma once

#include "model/catalogs/ArtboardSizePreset.h"

#include <QSize>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
struct VXTemplate;
struct VXTemplateSet;

// New screenshots from a preset or a template set, for callers that record no undo step
// of their own (ScreenshotCreationWrites, SizePresetWrites).
class ScreenshotCreationOperations
{
public:
    explicit ScreenshotCreationOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // None for an artwork preset.
    std::shared_ptr<VXArtboard> createArtboard(const std::optional<ArtboardSizePreset> &preset,
        const std::optional<QSize> &customPixelSize, const std::optional<QUuid> &reference, bool focus,
        bool countCreation);
    // One artboard per template of the set, beside the existing rows.
    void arrangeTemplateArtboards(const VXTemplateSet &set, const std::vector<VXTemplate> &templates);

private:
    VXCanvasViewModel &m_viewModel;
};
