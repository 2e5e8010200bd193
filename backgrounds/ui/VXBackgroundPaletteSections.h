#pragma once

#include "backgrounds/BackgroundColorPreset.h"
#include "backgrounds/GradientPreset.h"
#include "platform/Color.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class BackgroundColorPresetGrid;
class GMColorSelectorWithHex;
class GradientPresetGrid;
class QToolButton;
class QVBoxLayout;

// The colour and gradient picker of the background inspector: the five palettes of
// colour presets with a custom colour, then the same palettes' gradients with a custom
// gradient and a swap button. It keeps no state; every choice goes back to the host.
class VXBackgroundPaletteSections : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        // The values of the host's bindings, and their writes.
        Color color = Color::white();
        Color topColor = Color::white();
        Color bottomColor = Color::white();
        std::function<void(const Color &)> onColorEdited;
        std::function<void(const Color &)> onTopColorEdited;
        std::function<void(const Color &)> onBottomColorEdited;
        std::optional<QString> selectedHex;
        std::optional<QString> selectedGradientSignature;
        std::function<void(const BackgroundColorPreset &)> onColorSelected;
        std::function<void(const GradientPreset &)> onGradientSelected;
        std::function<void()> onSwapColors;
    };

    static constexpr int gradientColumns = 6;
    static constexpr int gradientSwatchSize = 32;

    explicit VXBackgroundPaletteSections(Inputs inputs, QWidget *parent = nullptr);

    // Rebuilds the palettes for the new keys; the custom selectors take the new colours.
    void setInputs(Inputs inputs);

    [[nodiscard]] const std::vector<BackgroundColorPresetGrid *> &colorGrids() const { return m_colorGrids; }
    [[nodiscard]] const std::vector<GradientPresetGrid *> &gradientGrids() const { return m_gradientGrids; }
    [[nodiscard]] GMColorSelectorWithHex *colorSelector() const { return m_color; }
    [[nodiscard]] GMColorSelectorWithHex *topSelector() const { return m_top; }
    [[nodiscard]] GMColorSelectorWithHex *bottomSelector() const { return m_bottom; }
    [[nodiscard]] QToolButton *swapButton() const { return m_swap; }

private:
    void rebuildPalettes();

    Inputs m_inputs;
    QVBoxLayout *m_colorPalettes;
    QVBoxLayout *m_gradientPalettes;
    std::vector<BackgroundColorPresetGrid *> m_colorGrids;
    std::vector<GradientPresetGrid *> m_gradientGrids;
    GMColorSelectorWithHex *m_color;
    GMColorSelectorWithHex *m_top;
    GMColorSelectorWithHex *m_bottom;
    QToolButton *m_swap;
};
