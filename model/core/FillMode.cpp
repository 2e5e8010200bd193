/*
 * Maps fill modes to strings and back; parsing and hashing both go through toString, so a mode
 * parses only with a case there and an entry in allFillModes.
 */
#include "model/core/FillMode.h"

QString toString(FillMode mode)
{
    switch (mode) {
    case FillMode::fit:
        return QStringLiteral("fit");
    case FillMode::fill:
        return QStringLiteral("fill");
    case FillMode::stretch:
        return QStringLiteral("stretch");
    }
    return {};
}

std::optional<FillMode> fillModeFromString(QStringView text)
{
    for (const FillMode mode : allFillModes) {
        if (toString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

size_t qHash(FillMode mode, size_t seed)
{
    return qHash(toString(mode), seed);
}
