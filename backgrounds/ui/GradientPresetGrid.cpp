#include "backgrounds/ui/GradientPresetGrid.h"

#include "backgrounds/ui/GradientSwatch.h"

#include <QGridLayout>

GradientPresetGrid::GradientPresetGrid(std::vector<GradientPreset> gradients, int columns, int swatchSize,
    std::optional<QString> selectedSignature, std::function<void(const GradientPreset &)> onGradientSelected,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gradientPresetGrid"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    columns = std::max(1, columns);
    for (int c = 0; c < columns; ++c) {
        grid->setColumnMinimumWidth(c, swatchSize);
        grid->setColumnStretch(c, 1);
    }
    const auto select = std::make_shared<std::function<void(const GradientPreset &)>>(std::move(onGradientSelected));
    for (size_t i = 0; i < gradients.size(); ++i) {
        const bool selected = isSelected(gradients[i], selectedSignature);
        auto *swatch = new GradientSwatch(gradients[i], swatchSize, selected, this);
        connect(swatch, &QAbstractButton::clicked, this, [select, swatch] {
            if (*select)
                (*select)(swatch->gradient());
        });
        grid->addWidget(swatch, int(i) / columns, int(i) % columns);
        m_swatches.push_back(swatch);
    }
}

bool GradientPresetGrid::isSelected(const GradientPreset &gradient, const std::optional<QString> &signature)
{
    if (!signature)
        return false;
    const auto [top, bottom] = gradient.endColors();
    return gradientSignature(top, bottom) == *signature;
}
