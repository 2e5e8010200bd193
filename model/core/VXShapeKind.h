#pragma once

#include <QString>
#include <array>
#include <optional>

// The vector shapes a shape layer can be.
enum class VXShapeKind { rectangle, ellipse };

inline constexpr std::array<VXShapeKind, 2> allShapeKinds { VXShapeKind::rectangle, VXShapeKind::ellipse };

// The raw value: "rectangle" or "ellipse".
QString toString(VXShapeKind kind);
std::optional<VXShapeKind> shapeKindFromString(QStringView text);
// Whether the kind has corners that a corner radius rounds.
bool hasCornerRadius(VXShapeKind kind);
size_t qHash(VXShapeKind kind, size_t seed = 0);
