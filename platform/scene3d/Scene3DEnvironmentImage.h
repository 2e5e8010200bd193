#pragma once

#include "platform/SimdTypes.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A lighting environment as an equirectangular image of linear radiance. Row 0 holds
// the +y pole and the last row the -y pole; the columns run once round the y axis, with
// u = 0.5 + atan2(x, -z) / 2π, so the centre column looks along -z.
struct Scene3DEnvironmentImage {
    int width = 0;
    int height = 0;
    std::vector<Float3> pixels; // row by row from the top

    [[nodiscard]] Float3 pixel(int x, int y) const
    {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }

    // The unit direction through the centre of a texel of an image of that size.
    [[nodiscard]] static Float3 direction(int x, int y, int width, int height);

    // A Radiance RGBE picture ("#?RADIANCE", flat or run-length scanlines, "-Y h +X w");
    // none when the data is not one.
    [[nodiscard]] static std::optional<Scene3DEnvironmentImage> fromRadiance(const QByteArray &data);
    [[nodiscard]] static std::optional<Scene3DEnvironmentImage> readRadianceFile(const QString &path);
};
