#include "model/core/VXCameraProjection.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

QString toString(VXCameraProjection projection)
{
    switch (projection) {
    case VXCameraProjection::orthographic:
        return QStringLiteral("orthographic");
    case VXCameraProjection::perspective:
        return QStringLiteral("perspective");
    }
    return {};
}

std::optional<VXCameraProjection> cameraProjectionFromString(QStringView text)
{
    for (const auto projection : allCameraProjections) {
        if (toString(projection) == text)
            return projection;
    }
    return std::nullopt;
}

QString displayName(VXCameraProjection projection)
{
    switch (projection) {
    case VXCameraProjection::orthographic:
        return QStringLiteral("Orthographic");
    case VXCameraProjection::perspective:
        return QStringLiteral("Perspective");
    }
    return {};
}

size_t qHash(VXCameraProjection projection, size_t seed)
{
    return qHash(toString(projection), seed);
}

void to_json(nlohmann::json &json, VXCameraProjection projection)
{
    json = toString(projection).toStdString();
}

void from_json(const nlohmann::json &json, VXCameraProjection &projection)
{
    if (!json.is_string())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, {}, "Expected a camera projection string");
    const auto text = QString::fromStdString(json.get<std::string>());
    const auto parsed = cameraProjectionFromString(text);
    if (!parsed)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {},
            "Cannot initialize VXCameraProjection from invalid String value " + text.toStdString());
    projection = *parsed;
}
