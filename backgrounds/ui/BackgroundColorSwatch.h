/*
 * Declares a preset button that keeps its own copy of a colour preset and answers height questions
 * with its width.
 */
#pragma once

#include "backgrounds/BackgroundColorPreset.h"
#include "backgrounds/ui/PresetSwatch.h"

// One solid colour preset as a square swatch.
class BackgroundColorSwatch : public PresetSwatch
{
    Q_OBJECT

public:
    BackgroundColorSwatch(BackgroundColorPreset preset, bool isSelected, QWidget *parent = nullptr);

    // The reference points into the swatch and is valid only as long as the swatch lives.
    [[nodiscard]] const BackgroundColorPreset &preset() const { return m_preset; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QBrush fill(const QRectF &bounds) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BackgroundColorPreset m_preset;
};
