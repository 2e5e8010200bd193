/*
 * Checks that a widget or icon follows the application's text styles, relative to the font and
 * palette in force when the check runs. The widget check stops at its first mismatch, in the order
 * size, weight, colour role. The icon check reduces the icon to one ink colour and compares that
 * with the placeholder colour.
 */
#pragma once

#include "ui/TextStyles.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

// What a person reads off a label or button: its size against the body text, its weight
// and whether it is in the secondary colour.
struct ExpectedTextStyle {
    const char *objectName;
    TextStyles::Style style;
    bool secondary;
    // Left empty, it means the style's usual weight: demi-bold for a headline, the body font's own
    // weight otherwise.
    std::optional<QFont::Weight> weight = std::nullopt;
};

inline ::testing::AssertionResult hasTextStyle(const QWidget *widget, const ExpectedTextStyle &expected)
{
    if (!widget)
        return ::testing::AssertionFailure() << "no " << expected.objectName;
    const QFont body = QApplication::font();
    // With a body of 10 pt and a scale of 1.2, the widget must be 12 pt, give or take 0.01 for
    // rounding.
    const double size = body.pointSizeF() * TextStyles::scale(expected.style);
    if (std::abs(widget->font().pointSizeF() - size) > 0.01)
        return ::testing::AssertionFailure()
            << expected.objectName << " is " << widget->font().pointSizeF() << " pt, not " << size;
    const QFont::Weight weight = expected.weight.value_or(
        expected.style == TextStyles::Style::headline ? QFont::DemiBold : QFont::Weight(body.weight()));
    if (widget->font().weight() != weight)
        return ::testing::AssertionFailure()
            << expected.objectName << " has the weight " << widget->font().weight() << ", not " << weight;
    // Compares two booleans, so a secondary label that should be plain fails as well as the
    // reverse. It looks at the widget's colour role, not at painted pixels.
    if ((widget->foregroundRole() == QPalette::PlaceholderText) != expected.secondary)
        return ::testing::AssertionFailure()
            << expected.objectName << (expected.secondary ? " is not" : " is") << " in the secondary colour";
    return ::testing::AssertionSuccess();
}

// The colour of an icon's most opaque pixel, which is where its glyph is solid.
inline QColor iconInk(const QIcon &icon)
{
    const QImage image = icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
    // Starting from alpha 0 with a strict comparison, the first of equally opaque pixels wins, and
    // an empty or fully transparent icon comes back with alpha 0, which isSecondaryInk() reports
    // as drawing nothing.
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > ink.alpha())
                ink = pixel;
        }
    }
    return ink;
}

// A symbol drawn like secondary text: the palette's placeholder colour, opacity included.
inline ::testing::AssertionResult isSecondaryInk(const QIcon &icon)
{
    const QColor ink = iconInk(icon);
    const QColor secondary = QGuiApplication::palette().color(QPalette::Active, QPalette::PlaceholderText);
    // Allows 12 steps of 255 per channel: for an expected 128, 116 to 140 pass and 115 fails.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
    if (ink.alpha() == 0)
        return ::testing::AssertionFailure() << "the icon draws nothing";
    if (!near(ink.red(), secondary.red()) || !near(ink.green(), secondary.green())
        || !near(ink.blue(), secondary.blue()) || !near(ink.alpha(), secondary.alpha()))
        return ::testing::AssertionFailure() << "the icon is drawn in " << ink.name(QColor::HexArgb).toStdString()
                                             << ", not " << secondary.name(QColor::HexArgb).toStdString();
    return ::testing::AssertionSuccess();
}
