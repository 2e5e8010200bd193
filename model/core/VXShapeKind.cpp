/*
 * Converts shape kinds to and from their raw text and tells which of them have corners to round.
 */
#include "model/core/VXShapeKind.h"

#include <QHashFunctions>

QString toString(VXShapeKind kind)
{
    switch (kind) {
    case VXShapeKind::rectangle:
        return QStringLiteral("rectangle");
    case VXShapeKind::ellipse:
        return QStringLiteral("ellipse");
    }
    return {};
}

std::optional<VXShapeKind> shapeKindFromString(QStringView text)
{
    // VXImageBlock::shapeRecipe relies on this nullopt to treat a block with an unknown kind as no
    // shape.
    for (const auto kind : allShapeKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

bool hasCornerRadius(VXShapeKind kind)
{
    switch (kind) {
    case VXShapeKind::rectangle:
        return true;
    case VXShapeKind::ellipse:
        return false;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

size_t qHash(VXShapeKind kind, size_t seed)
{
    return qHash(toString(kind), seed);
}
