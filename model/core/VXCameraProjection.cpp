/*
 * Maps each camera projection to its raw text and its display title, and finds a projection from
 * its raw text. Parsing and hashing both go through toString, so its strings are the one source
 * for both.
 */
#include "model/core/VXCameraProjection.h"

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
    // The match is exact, letter case included: "perspective" is found, "Perspective" gives
    // nullopt.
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
