#pragma once

#include "model/catalogs/ArtboardSizePreset.h"

#include <QList>
#include <QUuid>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
class VXModelInstance;
struct VXTemplate;
struct VXTemplateSet;

// Size presets and catalog placements: moving artboards to a preset with its preferred
// device, a template set turned into artboards, and a template's device transforms alone.
// Writes below the undo layer: the undo steps re-apply them, and they record nothing.
class SizePresetWrites
{
public:
    explicit SizePresetWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Preset, pixel size and purpose for every listed artboard, the preferred device for
    // screenshots, then the touched groups renumbered. The caller's selection survives.
    void applySizePreset(const ArtboardSizePreset &preset, const QList<QUuid> &artboardIDs);
    // The foldable follows a switch between two of its presets while it still sits at
    // the old preset's placement; true when it moved.
    bool replacePresetDevicePlacement(VXModelInstance &device, VXArtboard &artboard,
        const std::optional<ArtboardSizePreset> &previous, const ArtboardSizePreset &preset);
    // One artboard per template of the set, beside the existing rows; those keep their places.
    void arrangeTemplateArtboards(const VXTemplateSet &set, const std::vector<VXTemplate> &templates);
    // Rotation, scale and offset of the template's devices, and its span flag, on the selection.
    void applyDeviceTransforms(const VXTemplate &templ);

private:
    VXCanvasViewModel &m_viewModel;
};
