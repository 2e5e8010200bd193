#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

// The builder sheet's figures that follow from the design and the row: the colour rows
// by group, the heights of its two lists, its summary sentence and the seeds Shuffle draws.
struct DynamicBackgroundBuilderLayout {
    struct RowGroup {
        QString group;
        std::vector<DynamicBackgroundDesign::ColorRow> rows;
    };

    // One group per distinct name, in order of first appearance, rows in design order.
    [[nodiscard]] static std::vector<RowGroup> rowGroups(const DynamicBackgroundDesign &design);
    [[nodiscard]] static int colorsListHeight(const DynamicBackgroundDesign &design);
    [[nodiscard]] static int propertiesListHeight(const DynamicBackgroundDesign &design);
    // "3 artboards in the row. Save bakes 3870 × 2796 px." or, for one artboard,
    // "Save bakes 1290 × 2796 px.".
    [[nodiscard]] static QString summaryText(QSizeF giant, const std::vector<QRectF> &frames);
    // A seed from 1 to 2^32 − 1 out of `draw`, which yields uniform 32-bit values.
    [[nodiscard]] static quint64 shuffledSeed(const std::function<quint32()> &draw);
};
