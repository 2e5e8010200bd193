/*
 * Maps border styles to their string forms and back, using the list of styles for the reverse
 * search. Hashing goes through the string as well, so it does not depend on the enumerators'
 * numeric values.
 */
#include "model/devices/VXCalloutBorderStyle.h"

#include <QHash>

QString toString(VXCalloutBorderStyle style)
{
    switch (style) {
    case VXCalloutBorderStyle::none:
        return QStringLiteral("none");
    case VXCalloutBorderStyle::solid:
        return QStringLiteral("solid");
    case VXCalloutBorderStyle::glow:
        return QStringLiteral("glow");
    case VXCalloutBorderStyle::liquidGlass:
        return QStringLiteral("liquidGlass");
    }
    return {};
}

std::optional<VXCalloutBorderStyle> calloutBorderStyleFromString(QStringView text)
{
    for (VXCalloutBorderStyle style : allCalloutBorderStyles()) {
        if (text == toString(style))
            return style;
    }
    return std::nullopt;
}

const std::array<VXCalloutBorderStyle, 4> &allCalloutBorderStyles()
{
    // A new style belongs here as well as in the switch above; without it, the style's string
    // could be written but not parsed back.
    static constexpr std::array<VXCalloutBorderStyle, 4> styles { VXCalloutBorderStyle::none,
        VXCalloutBorderStyle::solid, VXCalloutBorderStyle::glow, VXCalloutBorderStyle::liquidGlass };
    return styles;
}

size_t qHash(VXCalloutBorderStyle style, size_t seed)
{
    return qHash(toString(style), seed);
}
