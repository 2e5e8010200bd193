#pragma once

#include "backgrounds/BackgroundColorPreset.h"
#include "backgrounds/GradientPreset.h"
#include "platform/Color.h"

#include <QString>
#include <utility>
#include <vector>

// A named palette of solid colours and two-colour gradients offered for backgrounds.
// The five built-in palettes are read once from the shipped table.
struct BackgroundColorPalette {
    QString name;
    // The headline text colour that goes with the palette; not shown by the pickers.
    QString headlineHex;
    std::vector<BackgroundColorPreset> presets;
    std::vector<GradientPreset> gradients;

    // Light, Soft, Bright, Bold and Dark, in that order; empty when the table is missing.
    static const std::vector<BackgroundColorPalette> &all();
    // Shown while a background is not a solid colour; not one of the presets.
    static Color defaultColor();
    // The end colours of the first gradient of the first palette.
    static std::pair<Color, Color> defaultGradientColors();

    // The palettes of a table in the shipped form; throws JsonDecodingError.
    static std::vector<BackgroundColorPalette> fromJson(const QByteArray &json);
};
