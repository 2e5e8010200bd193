/*
 * Converts the device styles to and from their stored names, gives them translated labels and
 * hashes them, with allDeviceStyles as the list that the reverse lookup walks.
 */
#include "model/devices/VXDeviceStyle.h"

#include <QCoreApplication>
#include <QHash>

// Stored JSON is parsed against these spellings, so renaming one makes older data fail to decode.
// A value outside the enum gives an empty string.
QString toString(VXDeviceStyle style)
{
    switch (style) {
    case VXDeviceStyle::realistic:
        return QStringLiteral("realistic");
    case VXDeviceStyle::clay:
        return QStringLiteral("clay");
    case VXDeviceStyle::uiOnly:
        return QStringLiteral("uiOnly");
    }
    return {};
}

std::optional<VXDeviceStyle> deviceStyleFromString(QStringView text)
{
    // A style missing from the list can't be parsed even if toString names it.
    for (VXDeviceStyle style : allDeviceStyles()) {
        if (text == toString(style))
            return style;
    }
    return std::nullopt;
}

QString displayLabel(VXDeviceStyle style)
{
    switch (style) {
    case VXDeviceStyle::realistic:
        return QCoreApplication::translate("VXDeviceStyle", "Realistic");
    case VXDeviceStyle::clay:
        return QCoreApplication::translate("VXDeviceStyle", "Clay");
    case VXDeviceStyle::uiOnly:
        return QCoreApplication::translate("VXDeviceStyle", "UI Only");
    }
    return {};
}

const std::array<VXDeviceStyle, 3> &allDeviceStyles()
{
    static constexpr std::array<VXDeviceStyle, 3> styles { VXDeviceStyle::realistic, VXDeviceStyle::clay,
        VXDeviceStyle::uiOnly };
    return styles;
}

size_t qHash(VXDeviceStyle style, size_t seed)
{
    // Hashes the name, so equal styles hash alike for a given seed.
    return qHash(toString(style), seed);
}
