/*
 * Lays out one BackgroundColorSwatch per preset, and the widget's own children carry the state.
 * The presets and the selected key are read once, in the constructor, so showing another selection
 * takes a new grid.
 */
#include "backgrounds/ui/BackgroundColorPresetGrid.h"

#include "backgrounds/ui/BackgroundColorSwatch.h"

#include <QGridLayout>

BackgroundColorPresetGrid::BackgroundColorPresetGrid(std::vector<BackgroundColorPreset> presets,
    std::optional<QString> selectedHex, std::function<void(const BackgroundColorPreset &)> onPresetSelected,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("backgroundColorPresetGrid"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(5);
    // Twelve columns whatever the number of presets, so short palettes line up.
    for (int c = 0; c < columns; ++c) {
        grid->setColumnMinimumWidth(c, 10);
        grid->setColumnStretch(c, 1);
    }
    // The click handlers share one callable through this pointer instead of each copying the
    // function and whatever it captured.
    const auto select
        = std::make_shared<std::function<void(const BackgroundColorPreset &)>>(std::move(onPresetSelected));
    for (size_t i = 0; i < presets.size(); ++i) {
        auto *swatch = new BackgroundColorSwatch(presets[i], isSelected(presets[i], selectedHex), this);
        connect(swatch, &QAbstractButton::clicked, this, [select, swatch] {
            if (*select)
                (*select)(swatch->preset());
        });
        // Fills row by row: with twelve columns, preset 14 lands in row 1, column 2.
        grid->addWidget(swatch, int(i) / columns, int(i) % columns);
        m_swatches.push_back(swatch);
    }
}

bool BackgroundColorPresetGrid::isSelected(
    const BackgroundColorPreset &preset, const std::optional<QString> &selectedHex)
{
    // Without a key nothing is marked; presets that share an id are marked together.
    return selectedHex && *selectedHex == preset.id();
}
