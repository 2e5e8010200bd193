#pragma once

#include "backgrounds/BackgroundColorPreset.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class BackgroundColorSwatch;

// A palette's solid colours in rows of twelve square swatches; the one whose lower-cased
// hex equals the selected key is marked, and a click hands its preset to the owner.
class BackgroundColorPresetGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columns = 12;

    BackgroundColorPresetGrid(std::vector<BackgroundColorPreset> presets, std::optional<QString> selectedHex,
        std::function<void(const BackgroundColorPreset &)> onPresetSelected, QWidget *parent = nullptr);

    [[nodiscard]] const std::vector<BackgroundColorSwatch *> &swatches() const { return m_swatches; }
    // The key is compared as given: an upper-case key marks nothing.
    [[nodiscard]] static bool isSelected(
        const BackgroundColorPreset &preset, const std::optional<QString> &selectedHex);

private:
    std::vector<BackgroundColorSwatch *> m_swatches;
};
