#pragma once

#include "backgrounds/GradientPreset.h"

#include <QAbstractButton>

// One gradient preset as a clickable rounded swatch, with a ring when it is the current
// background gradient and a fainter one while the pointer is over it.
class GradientSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    GradientSwatch(GradientPreset gradient, int size, bool isSelected, QWidget *parent = nullptr);

    [[nodiscard]] const GradientPreset &gradient() const { return m_gradient; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // The ring's opacity: full when selected, 45% while hovered, none otherwise.
    [[nodiscard]] double ringOpacity() const;
    // "Light 1, #FFFFFF → #EEF0F4": the name, then the colours as stored.
    [[nodiscard]] static QString tipTitle(const GradientPreset &gradient);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    GradientPreset m_gradient;
    int m_size;
    bool m_selected;
    bool m_hovered = false;
};
