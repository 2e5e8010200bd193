#include "model/core/VXShapeKind.h"

#include <QHashFunctions>

QString toString(VXShapeKind kind)
{
    return kind == VXShapeKind::rectangle ? QStringLiteral("rectangle") : QStringLiteral("ellipse");
}

std::optional<VXShapeKind> shapeKindFromString(QStringView text)
{
    for (const auto kind : allShapeKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

size_t qHash(VXShapeKind kind, size_t seed)
{
    return qHash(toString(kind), seed);
}
