/*
 * Turns a lighting image into a fixed stack of increasingly blurred levels and looks up radiance
 * by direction and blur. make() brings the image to the common layout and filters each further
 * level from that sharp version, while fromLevels() takes finished levels after checking them. A
 * map from either has the full number of levels and texels, which sample() relies on when it
 * indexes them.
 */
#include "platform/scene3d/Scene3DEnvironmentMap.h"

#include "platform/scene3d/Scene3DEnvironmentImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int texelCount = Scene3DEnvironmentMap::levelWidth * Scene3DEnvironmentMap::levelHeight;

// The image averaged (or, when smaller, sampled) onto the level layout.
std::vector<Float3> resampled(const Scene3DEnvironmentImage &image)
{
    constexpr int w = Scene3DEnvironmentMap::levelWidth, h = Scene3DEnvironmentMap::levelHeight;
    std::vector<Float3> sum(texelCount);
    std::vector<int> count(texelCount, 0);
    for (int y = 0; y < image.height; ++y) {
        // Integer scaling puts each pixel into exactly one texel: of 1024 columns, 0 to 15 land in
        // texel column 0.
        const int ty = y * h / image.height;
        for (int x = 0; x < image.width; ++x) {
            const int t = ty * w + x * w / image.width;
            sum[std::size_t(t)] = sum[std::size_t(t)] + image.pixel(x, y);
            ++count[std::size_t(t)];
        }
    }
    for (int ty = 0; ty < h; ++ty) {
        for (int tx = 0; tx < w; ++tx) {
            const std::size_t t = std::size_t(ty * w + tx);
            // An image smaller than the layout leaves gaps: 32 columns fill only the even ones of
            // 64. A gap takes the pixel at its scaled position, so column 3 reads pixel column 1.
            if (count[t] > 0)
                sum[t] = sum[t] * (1.0f / float(count[t]));
            else
                sum[t] = image.pixel(
                    std::min(tx * image.width / w, image.width - 1), std::min(ty * image.height / h, image.height - 1));
        }
    }
    return sum;
}

// Phong-like lobe exponent standing in for a roughness of `blur`; 1 is the cosine lobe.
float lobeExponent(float blur)
{
    // A blur of 0.2 gives 2 / 0.0016 - 2 = 1248, a narrow lobe; a blur of 1 gives 0, which is
    // raised to 1. Zero would divide by zero, and make() starts at level 1 to stay clear of it.
    const float b2 = blur * blur;
    return std::max(2 / (b2 * b2) - 2, 1.0f);
}

} // namespace

std::shared_ptr<const Scene3DEnvironmentMap> Scene3DEnvironmentMap::make(const Scene3DEnvironmentImage &image)
{
    auto map = std::make_shared<Scene3DEnvironmentMap>();
    // An image whose sizes do not fit its pixels still gives a full stack, of default texels, so
    // the result is never null.
    if (image.width < 1 || image.height < 1
        || image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) {
        map->m_levels.assign(levelCount, std::vector<Float3>(texelCount));
        return map;
    }
    const std::vector<Float3> source = resampled(image);
    std::vector<Float3> directions(texelCount);
    std::vector<float> solidAngles(texelCount);
    constexpr float pi = std::numbers::pi_v<float>;
    for (int y = 0; y < levelHeight; ++y) {
        const float theta = pi * (float(y) + 0.5f) / float(levelHeight);
        for (int x = 0; x < levelWidth; ++x) {
            directions[std::size_t(y * levelWidth + x)]
                = Scene3DEnvironmentImage::direction(x, y, levelWidth, levelHeight);
            // Rows near the poles cover less of the sphere, about 0.05 for row 0 against almost 1
            // at the middle. The weights are divided out later, so only their ratio matters.
            solidAngles[std::size_t(y * levelWidth + x)] = std::sin(theta);
        }
    }
    map->m_levels.push_back(source);
    for (int level = 1; level < levelCount; ++level) {
        // Levels 1 to 5 stand for blurs 0.2 to 1. Each is filtered from the source, not from the
        // level before, so the blurs do not add up.
        const float exponent = lobeExponent(float(level) / float(levelCount - 1));
        // Texels whose weight would stay below 1e-4 of the peak are left out.
        const float cutoff = exponent > 1 ? std::exp(std::log(1e-4f) / exponent) : 0.0f;
        std::vector<Float3> blurred(texelCount);
        for (int t = 0; t < texelCount; ++t) {
            const Float3 n = directions[std::size_t(t)];
            Float3 sum;
            float weights = 0;
            for (int s = 0; s < texelCount; ++s) {
                const float c = n.dot(directions[std::size_t(s)]);
                // For exponent 1248 the cutoff is about 0.993, a cone of some 7° round the
                // direction. On the last level it is 0, which leaves the facing hemisphere.
                if (c <= cutoff)
                    continue;
                const float w = (exponent > 1 ? std::pow(c, exponent) : c) * solidAngles[std::size_t(s)];
                sum = sum + source[std::size_t(s)] * w;
                weights += w;
            }
            // Dividing by the weights keeps an evenly coloured image at the same brightness on
            // every level.
            blurred[std::size_t(t)] = weights > 0 ? sum * (1 / weights) : source[std::size_t(t)];
        }
        map->m_levels.push_back(std::move(blurred));
    }
    return map;
}

std::shared_ptr<const Scene3DEnvironmentMap> Scene3DEnvironmentMap::fromLevels(std::vector<std::vector<Float3>> levels)
{
    if (levels.size() != std::size_t(levelCount))
        return nullptr;
    const auto usable = [](float v) { return std::isfinite(v) && v >= 0; };
    for (const auto &level : levels) {
        if (level.size() != std::size_t(texelCount))
            return nullptr;
        for (const Float3 &texel : level)
            if (!usable(texel.x) || !usable(texel.y) || !usable(texel.z))
                return nullptr;
    }
    auto map = std::make_shared<Scene3DEnvironmentMap>();
    map->m_levels = std::move(levels);
    return map;
}

Float3 Scene3DEnvironmentMap::sample(Float3 direction, float blur) const
{
    constexpr float pi = std::numbers::pi_v<float>;
    const float length = direction.length();
    // A zero direction has no angle and reads straight up instead.
    const Float3 d = length > 0 ? direction * (1 / length) : Float3 { 0, 1, 0 };
    // Reverses Scene3DEnvironmentImage::direction(): -z gives u = 0.5, column 32. A u or v of
    // exactly 1 would fall one past the end, hence the clamps on x and y.
    const float u = 0.5f + std::atan2(d.x, -d.z) / (2 * pi);
    const float v = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / pi;
    const int x = std::clamp(int(u * levelWidth), 0, levelWidth - 1);
    const int y = std::clamp(int(v * levelHeight), 0, levelHeight - 1);
    // A blur of 0.5 is level 2.5, half of level 2 and half of level 3. At blur 1 both indices are
    // the last level.
    const float level = std::clamp(blur, 0.0f, 1.0f) * float(levelCount - 1);
    const int lower = int(level);
    const int upper = std::min(lower + 1, levelCount - 1);
    const float f = level - float(lower);
    const std::size_t t = std::size_t(y * levelWidth + x);
    return m_levels[std::size_t(lower)][t] * (1 - f) + m_levels[std::size_t(upper)][t] * f;
}
