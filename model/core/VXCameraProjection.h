#pragma once

#include "model/core/StoredRecord.h"

#include <QString>
#include <array>
#include <optional>

// Projection of an artboard's 3D camera.
enum class VXCameraProjection { orthographic, perspective };

inline constexpr std::array<VXCameraProjection, 2> allCameraProjections { VXCameraProjection::orthographic,
    VXCameraProjection::perspective };

QString toString(VXCameraProjection projection);
std::optional<VXCameraProjection> cameraProjectionFromString(QStringView text);
QString displayName(VXCameraProjection projection);
// The identity used by lists and pickers: the string form.
inline QString identity(VXCameraProjection projection)
{
    return toString(projection);
}
size_t qHash(VXCameraProjection projection, size_t seed = 0);

// Reading throws JsonDecodingError; writing does not throw.
template <> struct StoredNames<VXCameraProjection> {
    static constexpr const char *typeName = "VXCameraProjection";
    static constexpr const char *notAString = "Expected a camera projection string";
    static constexpr const char *key = "";
    static std::optional<VXCameraProjection> parse(const QString &text) { return cameraProjectionFromString(text); }
};
