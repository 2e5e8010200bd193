/*
 * Converts side padding modes to and from their raw text; parsing and hashing both build on
 * toString.
 */
#include "model/core/VXSidePaddingMode.h"

QString toString(VXSidePaddingMode mode)
{
    switch (mode) {
    case VXSidePaddingMode::uniform:
        return QStringLiteral("uniform");
    case VXSidePaddingMode::individual:
        return QStringLiteral("individual");
    }
    return {};
}

std::optional<VXSidePaddingMode> sidePaddingModeFromString(QStringView text)
{
    // Tries the modes in array order, comparing exactly, so "Uniform" gives nullopt.
    for (const auto mode : allSidePaddingModes) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

size_t qHash(VXSidePaddingMode mode, size_t seed)
{
    return qHash(toString(mode), seed);
}
