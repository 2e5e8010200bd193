/*
 * Converts text alignments to their raw strings and back, with toString as the base for both
 * parsing and hashing.
 */
#include "model/core/VXHorizontalAlignment.h"

#include <QHash>

QString toString(VXHorizontalAlignment alignment)
{
    switch (alignment) {
    case VXHorizontalAlignment::leading:
        return QStringLiteral("leading");
    case VXHorizontalAlignment::center:
        return QStringLiteral("center");
    case VXHorizontalAlignment::trailing:
        return QStringLiteral("trailing");
    }
    return {};
}

std::optional<VXHorizontalAlignment> horizontalAlignmentFromString(QStringView text)
{
    // A new alignment parses only once it is also in allHorizontalAlignments; text that matches no
    // entry gives nullopt.
    for (const auto alignment : allHorizontalAlignments) {
        if (toString(alignment) == text)
            return alignment;
    }
    return std::nullopt;
}

size_t qHash(VXHorizontalAlignment alignment, size_t seed)
{
    return qHash(toString(alignment), seed);
}
