#pragma once

#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboardBackgroundStyle.h"

#include <QSize>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;
struct VXTemplate;

// New screenshot artboards: named, sized, dressed from the blueprint template, given the
// preset's preferred device and starter texts, numbered, laid out and selected.
// Writes below the undo layer: the undo step of a new screenshot re-applies them, and
// they record nothing.
class ScreenshotCreationWrites
{
public:
    explicit ScreenshotCreationWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The new screenshot; none for an artwork preset, whose artboards come from the
    // creative-asset starter.
    std::shared_ptr<VXArtboard> createArtboard(const std::optional<ArtboardSizePreset> &preset,
        const std::optional<QSize> &customPixelSize, const std::optional<QUuid> &reference, bool focus,
        bool countCreation);
    // Brings a base iPhone screenshot's devices in line with its preset's preferred device.
    void applyPreferredDevice(VXArtboard &artboard);

    // The reference artboard's background, else white, else the blueprint's (grey for an image).
    [[nodiscard]] static VXArtboardBackgroundStyle newArtboardBackground(
        const VXArtboard *reference, const VXTemplate *blueprint);
    // Starter title (and subtitle), size preset and pixel size, and the minimal dressing
    // when there is no blueprint.
    void applyStarterContent(const std::shared_ptr<VXArtboard> &artboard, const VXTemplate *blueprint,
        const std::optional<ArtboardSizePreset> &preset, const std::optional<QSize> &customPixelSize,
        const VXArtboard *reference);
    // A new variant takes the background link (and an unlinked background) of the
    // reference's variant of its language.
    static void inheritVariantBackground(
        VXArtboard &variant, const std::vector<std::shared_ptr<VXArtboard>> &candidates);
    // The catalog templates labelled "blueprint", in catalog order.
    [[nodiscard]] static std::vector<VXTemplate> blueprintTemplates();

private:
    VXCanvasViewModel &m_viewModel;
};
