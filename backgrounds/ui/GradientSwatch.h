#pragma once

#include "backgrounds/GradientPreset.h"
#include "backgrounds/ui/PresetSwatch.h"

// One gradient preset: its colours top to bottom in a swatch `size` high.
class GradientSwatch : public PresetSwatch
{
    Q_OBJECT

public:
    GradientSwatch(GradientPreset gradient, int size, bool isSelected, QWidget *parent = nullptr);

    [[nodiscard]] const GradientPreset &gradient() const { return m_gradient; }
    // "Light 1, #FFFFFF → #EEF0F4": the name, then the colours as stored.
    [[nodiscard]] static QString tipTitle(const GradientPreset &gradient);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QBrush fill(const QRectF &bounds) const override;

private:
    GradientPreset m_gradient;
    int m_size;
};
