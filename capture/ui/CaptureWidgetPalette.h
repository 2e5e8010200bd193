#pragma once

#include <QColor>
#include <QPalette>

// The capture panel's colour roles, one column for the dark look and one for the light.
struct CaptureWidgetPalette {
    bool dark = false;

    // Dark when the widget's window colour is dark: the application's appearance decides.
    [[nodiscard]] static CaptureWidgetPalette of(const QPalette &palette)
    {
        return { palette.color(QPalette::Window).lightnessF() < 0.5 };
    }

    [[nodiscard]] QColor dividerLine() const { return dark ? white(0.10) : black(0.09); }
    [[nodiscard]] QColor actionAccent() const
    {
        return dark ? QColor::fromRgbF(0.36f, 0.62f, 1.00f) : QColor::fromRgbF(0.00f, 0.42f, 0.92f);
    }
    [[nodiscard]] QColor fieldFill() const { return dark ? grey(0.23) : QColor(Qt::white); }
    [[nodiscard]] QColor fieldStroke() const { return dark ? white(0.08) : black(0.12); }
    [[nodiscard]] QColor trackFill() const { return dark ? grey(0.12) : grey(0.92); }
    [[nodiscard]] QColor selectedSegmentFill() const { return dark ? grey(0.32) : QColor(Qt::white); }
    [[nodiscard]] QColor selectedSegmentShadow() const { return dark ? black(0.30) : black(0.12); }
    // The card behind the whole panel, and its border.
    [[nodiscard]] QColor surfaceFill() const { return dark ? grey(0.17) : grey(0.98); }
    [[nodiscard]] QColor surfaceBorder() const { return dark ? white(0.10) : black(0.08); }

    [[nodiscard]] static QColor grey(double g) { return QColor::fromRgbF(float(g), float(g), float(g)); }
    [[nodiscard]] static QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
    [[nodiscard]] static QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }
};
