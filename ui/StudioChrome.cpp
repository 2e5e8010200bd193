/*
 * Turns a colour scheme and a few state flags into the fixed colours of the interface. Nothing is
 * stored between calls, so a caller has to ask again when the scheme or a flag changes. The
 * palette overload of primaryInkColor() first derives the scheme from the palette and then shares
 * the same table.
 */
#include "ui/StudioChrome.h"

#include "ui/InkButtonStyle.h"

namespace StudioChrome {

namespace {
QColor rgb(int r, int g, int b)
{
    return QColor::fromRgb(r, g, b);
}
} // namespace

// The application's own brand colours; these names resolve to one colour each.
QColor mixedColor(const QColor &from, const QColor &to, double amount)
{
    // Moves each channel linearly from one colour to the other: 0.5 between brandColor() and white
    // takes green from 105 to 180. The inputs' alpha is dropped, so the result is opaque. The
    // amount is not clamped and is expected to lie between 0 and 1.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
        float(from.greenF() + (to.greenF() - from.greenF()) * amount),
        float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

QColor brandColor()
{
    return rgb(255, 105, 72);
}

QColor brandTextColor()
{
    return rgb(222, 76, 44);
}

QColor standardYellow()
{
    return rgb(255, 204, 0);
}

QColor warmInkColor()
{
    return rgb(46, 42, 33);
}

QColor lightChromeColor()
{
    return rgb(236, 236, 236);
}

QColor accentBlueColor()
{
    return rgb(0, 122, 255);
}

QColor primaryInkColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? rgb(243, 244, 245) : rgb(52, 54, 58);
}

QColor primaryInkColor(const QPalette &palette)
{
    return primaryInkColor(InkButtonStyle::isDark(palette) ? ColorScheme::dark : ColorScheme::light);
}

QColor secondaryInkColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? rgb(181, 184, 190) : rgb(129, 133, 140);
}

QColor surfaceColor(ColorScheme scheme, bool elevated)
{
    // Elevation makes a difference only in the dark scheme; light surfaces are white either way.
    if (scheme == ColorScheme::light)
        return Qt::white;
    // The under-page background of the classic workspace.
    return elevated ? rgb(36, 36, 36) : rgb(30, 30, 30);
}

HandleColors handleColors(ColorScheme scheme, bool active, bool hovered)
{
    const bool dark = scheme == ColorScheme::dark;
    // Active is tested first and wins over hovered. It swaps the contrast: a light first colour in
    // the dark scheme, a dark one in the light scheme.
    if (active)
        return dark ? HandleColors { rgb(227, 229, 232), rgb(37, 39, 43), rgb(245, 246, 247) }
                    : HandleColors { rgb(59, 61, 65), Qt::white, rgb(48, 50, 54) };
    if (dark)
        return { hovered ? rgb(66, 68, 72) : rgb(48, 50, 54), rgb(243, 244, 245), rgb(112, 115, 121) };
    // Hovering changes only the first colour, here from 247 to a slightly darker 236; the other
    // two stay.
    return { hovered ? rgb(236, 237, 239) : rgb(247, 247, 247), rgb(52, 54, 58), rgb(183, 186, 191) };
}

std::optional<QColor> chromeBackgroundFill(ColorScheme scheme, bool reduceTransparency)
{
    // The dark scheme gets an opaque fill whatever the transparency setting is.
    if (scheme == ColorScheme::dark)
        return rgb(28, 28, 28);
    if (reduceTransparency)
        return lightChromeColor();
    // No value means there is no fill to paint, which callers must tell apart from a colour.
    return std::nullopt;
}

QColor workspaceBorderColor(ColorScheme scheme, bool increasedContrast)
{
    QColor color = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    // Black at 0.12 over white comes out near 224, a faint line; 0.5 gives about 128.
    color.setAlphaF(increasedContrast ? 0.5f : 0.12f);
    return color;
}

QColor columnEdgeHairlineColor(ColorScheme scheme)
{
    QColor color = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    // 25 of 255 is roughly a tenth opaque.
    color.setAlpha(25);
    return color;
}

IllustrationPalette illustrationPalette(ColorScheme scheme)
{
    // The colours are matched to the struct's fields by position, so both lists must keep the same
    // order. The fourth and fifth are the same in both schemes.
    if (scheme == ColorScheme::dark)
        return { rgb(58, 60, 64), rgb(30, 31, 34), rgb(142, 146, 153), accentBlueColor(), Qt::white, rgb(96, 150, 230),
            rgb(64, 112, 190), rgb(100, 160, 245) };
    return { rgb(236, 237, 240), Qt::white, rgb(120, 124, 131), accentBlueColor(), Qt::white, rgb(140, 185, 250),
        rgb(80, 140, 230), rgb(120, 175, 255) };
}

} // namespace StudioChrome
