#pragma once

#include "model/core/VXCameraProjection.h"
#include "model/core/VXShadowStyle.h"
#include "platform/Color.h"

#include <QString>
#include <functional>
#include <optional>

class VXArtboard;
class VXCanvasViewModel;

// The inspectors' edits of every selected artboard: each is applied, the artboard
// synchronised and announced, the groups it left or joined renumbered and the rows laid
// out again when a pixel size changed.
class SelectedArtboardOperations
{
public:
    explicit SelectedArtboardOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    void updateSelectedArtboards(const std::function<void(VXArtboard &)> &edit);
    // Only artboards without text blocks get the starter title and subtitle.
    void regenerateSelectedTextBlocks();
    void setSelectedBackgroundColor(const Color &color);
    // White when the text is no colour.
    void setSelectedBackgroundColor(const QString &hex);
    // Orthographic takes the height that matches the current field of view first.
    void setCameraProjection(VXCameraProjection projection);
    // A missing dimension keeps its current pixels.
    void setPixelSize(std::optional<qint64> width, std::optional<qint64> height);
    void setSpanDevicesEnabled(bool enabled);
    void setShadowEnabled(bool enabled);
    // Starts from the default shadow, switched off, when the artboard has none.
    void updateShadowStyle(const std::function<void(VXShadowStyle &)> &edit);

private:
    VXCanvasViewModel &m_viewModel;
};
