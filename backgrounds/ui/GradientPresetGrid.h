#pragma once

#include "backgrounds/GradientPreset.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class GradientSwatch;

// Gradient presets as a grid of swatches; the one whose end colours match the current
// background gradient's signature is marked, and a click hands its preset to the owner.
class GradientPresetGrid : public QWidget
{
    Q_OBJECT

public:
    GradientPresetGrid(std::vector<GradientPreset> gradients, int columns, int swatchSize,
        std::optional<QString> selectedSignature, std::function<void(const GradientPreset &)> onGradientSelected,
        QWidget *parent = nullptr);

    [[nodiscard]] const std::vector<GradientSwatch *> &swatches() const { return m_swatches; }
    // Whether the preset is the one the signature names; none selects nothing.
    [[nodiscard]] static bool isSelected(const GradientPreset &gradient, const std::optional<QString> &signature);

private:
    std::vector<GradientSwatch *> m_swatches;
};
