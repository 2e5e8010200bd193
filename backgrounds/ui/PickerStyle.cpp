#include "backgrounds/ui/PickerStyle.h"

#include "ui/RichTip.h"
#include "ui/ThemedPaletteColor.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

QFont PickerStyle::font(const QWidget *widget, TextStyle style, bool semibold)
{
    QFont font = widget ? widget->font() : QFont();
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    double scale = 1;
    switch (style) {
    case TextStyle::title3:
        scale = 1.2;
        break;
    case TextStyle::subheadline:
        scale = 0.92;
        break;
    case TextStyle::body:
        break;
    case TextStyle::caption:
        scale = 0.85;
        break;
    case TextStyle::caption2:
        scale = 0.78;
        break;
    }
    font.setPointSizeF(base * scale);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

QColor PickerStyle::secondary(const QWidget *widget, double opacity)
{
    QColor color = (widget ? widget->palette() : QPalette()).color(QPalette::WindowText);
    color.setAlphaF(float(0.55 * opacity));
    return color;
}

QColor PickerStyle::accent(const QWidget *widget)
{
    return (widget ? widget->palette() : QPalette()).color(QPalette::Highlight);
}

QLabel *PickerStyle::label(const QString &text, TextStyle style, bool semibold, bool isSecondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font(label, style, semibold));
    if (isSecondary) {
        // From the application's palette at each theme change, not copied once.
        ThemedPaletteColor::attach(
            label,
            [](StudioChrome::ColorScheme) {
                QColor color = QApplication::palette().color(QPalette::WindowText);
                color.setAlphaF(0.55f);
                return std::optional(color);
            },
            QPalette::WindowText);
    }
    return label;
}

QPushButton *PickerStyle::smallButton(const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text);
    button->setAutoDefault(false);
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    button->setFont(small);
    RichTip::attach(button, tip);
    return button;
}

QWidget *PickerStyle::smallProgress(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(22, 6);
    bar->setAccessibleName(QStringLiteral("Loading"));
    return bar;
}
