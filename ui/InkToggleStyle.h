#pragma once

#include <QProxyStyle>

class QPushButton;

// A toggle that reads as a two-state button: filled with the ink when on, a plain
// bordered button when off. The button stays checkable, so assistive technologies
// announce a toggle with its state.
class InkToggleStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static void apply(QPushButton *button);
    [[nodiscard]] static InkToggleStyle *shared();

    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override;

private:
    InkToggleStyle();
};
