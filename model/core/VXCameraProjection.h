#pragma once

#include <QString>
#include <array>
#include <nlohmann/json_fwd.hpp>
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
void to_json(nlohmann::json &json, VXCameraProjection projection);
void from_json(const nlohmann::json &json, VXCameraProjection &projection);
