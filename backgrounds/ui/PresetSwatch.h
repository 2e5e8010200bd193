#pragma once

#include <QAbstractButton>

// A clickable rounded preset swatch: its fill, a faint outline, and a ring that is full
// while it is the current preset and fainter while the pointer is over it. Checked tells
// assistive tools which swatch is current; a click reports it but never changes that.
class PresetSwatch : public QAbstractButton
{
    Q_OBJECT

public:
    PresetSwatch(double cornerRadius, bool isSelected, QWidget *parent = nullptr);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // Full when selected, 45% while hovered, none otherwise.
    [[nodiscard]] double ringOpacity() const;

protected:
    [[nodiscard]] virtual QBrush fill(const QRectF &bounds) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;

private:
    [[nodiscard]] QPainterPath shape(double inset) const;

    double m_cornerRadius;
    bool m_selected;
    bool m_hovered = false;
};
