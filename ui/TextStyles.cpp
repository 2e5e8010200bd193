/*
 * Derives a font for each text style by scaling the body font's size, with headline set apart by
 * weight alone.
 */
#include "ui/TextStyles.h"

#include <QFontDatabase>
#include <QWidget>
#include <cmath>

namespace TextStyles {

double scale(Style style)
{
    switch (style) {
    case Style::title2:
        return 17.0 / 13.0;
    case Style::title3:
        return 15.0 / 13.0;
    case Style::headline:
    case Style::body:
        return 1.0;
    case Style::callout:
        return 12.0 / 13.0;
    case Style::subheadline:
        return 11.0 / 13.0;
    case Style::caption:
        return 0.85;
    case Style::caption2:
        return 10.0 / 13.0;
    }
    return 1.0;
}

namespace {

// A QFont is sized in points or in pixels, and the unit not in use reads as -1. Pixel sizes are
// whole: 16 pixels in caption is 13.6, rounded to 14.
QFont sized(QFont font, Style style, const QFont &body)
{
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * scale(style));
    else if (body.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(body.pixelSize() * scale(style)))));
    if (style == Style::headline)
        font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QFont font(Style style, const QFont &body)
{
    return sized(body, style, body);
}

void apply(QWidget *widget, Style style)
{
    // Scales the font the widget has now, so applying title2 twice enlarges it twice.
    widget->setFont(font(style, widget->font()));
}

QFont monospaced(Style style, const QFont &body)
{
    // The family comes from the system's fixed font, the size from `body`.
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), style, body);
}

} // namespace TextStyles
