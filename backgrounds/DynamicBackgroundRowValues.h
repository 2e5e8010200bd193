#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"

#include <QString>

class DynamicBackgroundBuilderModel;

// What the builder's colour and property rows show and how their fields write into the
// draft. The hex field holds the digits without the "#".
struct DynamicBackgroundRowValues {
    // The field's text for a "#RRGGBB" colour.
    [[nodiscard]] static QString hexDigits(const QString &hex);
    // Applies the typed digits while typing: only six digits that form a colour count.
    static void typeHex(
        DynamicBackgroundBuilderModel &model, const DynamicBackgroundDesign::ColorRow &row, const QString &hexText);
    // Return or focus leaving: applies the digits when they form a colour and answers the
    // text the field shows now, the colour in force when they did not.
    [[nodiscard]] static QString commitHex(
        DynamicBackgroundBuilderModel &model, const DynamicBackgroundDesign::ColorRow &row, const QString &hexText);
    // Opacity as a whole percentage, halves away from zero.
    [[nodiscard]] static int opacityPercent(double opacity);
    // A typed percentage as an opacity, clamped to 0...1.
    [[nodiscard]] static double opacityFromPercent(double percent);
    [[nodiscard]] static double propValue(
        const DynamicBackgroundBuilderModel &model, const DynamicBackgroundDesign::PropSpec &prop);
    // A whole number for steps of 1 or more, else a percentage: 0.35 reads "35%".
    [[nodiscard]] static QString valueText(const DynamicBackgroundDesign::PropSpec &prop, double value);
};
