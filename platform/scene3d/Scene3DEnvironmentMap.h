#pragma once

#include "platform/SimdTypes.h"

#include <memory>
#include <vector>

struct Scene3DEnvironmentImage;

// An environment image prefiltered for shading: level 0 is the image itself (mirror
// reflections), each further level is blurred by a wider lobe, and the last is the
// cosine-weighted average that lights diffuse surfaces. All levels share one small
// equirectangular layout (that of Scene3DEnvironmentImage). Immutable and shared: the
// renderer uploads each map once.
class Scene3DEnvironmentMap
{
public:
    static constexpr int levelCount = 6;
    static constexpr int levelWidth = 64;
    static constexpr int levelHeight = 32;

    [[nodiscard]] static std::shared_ptr<const Scene3DEnvironmentMap> make(const Scene3DEnvironmentImage &image);
    // A map of levels prefiltered earlier; null unless there are levelCount levels of
    // levelWidth × levelHeight finite, non-negative texels.
    [[nodiscard]] static std::shared_ptr<const Scene3DEnvironmentMap> fromLevels(
        std::vector<std::vector<Float3>> levels);

    // Radiance of `level` (0 … levelCount − 1), row by row from the top.
    [[nodiscard]] const std::vector<Float3> &level(int index) const { return m_levels[std::size_t(index)]; }
    // As the renderer samples it: blur 0 is the sharp image, 1 the diffuse average
    // (nearest texel, levels blended linearly).
    [[nodiscard]] Float3 sample(Float3 direction, float blur) const;

private:
    std::vector<std::vector<Float3>> m_levels;
};
