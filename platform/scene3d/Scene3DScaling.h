#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The driver's linear scaling of a raster up to a picture's size, learnt from the driver,
// so that the CPU can scale to the bit as it does: the software rasteriser spent a third
// of a device board's drawing on it.
//
// Each pixel of the picture mixes two columns and two rows of the raster, a column first
// and then a row, each as (a × (256 − w) + b × w + 128) >> 8. The driver draws the scaling
// as two triangles split by the diagonal from the bottom-left corner to the top-right,
// and each works its weights out on its own, so each has tables of its own.
struct Scene3DScaleTap {
    std::int32_t first = 0;
    std::int32_t second = 0;
    // Of the second, in 256ths.
    std::int32_t weight = 0;
    friend bool operator==(const Scene3DScaleTap &, const Scene3DScaleTap &) = default;
};

struct Scene3DScaling {
    QSize raster;
    QSize picture;
    // [0] for the triangle above the diagonal, [1] for the one below; rows bottom-up as
    // OpenGL counts them.
    std::array<std::vector<Scene3DScaleTap>, 2> columns;
    std::array<std::vector<Scene3DScaleTap>, 2> rows;

    // Which triangle the pixel's centre lies in.
    [[nodiscard]] int triangleOf(int x, int y) const
    {
        return (2 * qint64(y) + 1) * picture.width() > (2 * qint64(x) + 1) * picture.height() ? 0 : 1;
    }
};

// One learning frame: a raster's pixels and the picture's outer rows and columns the
// driver scaled it to, all R, G, B, A bytes, rows bottom-up.
struct Scene3DScaleSample {
    std::vector<std::uint8_t> raster;
    std::vector<std::uint8_t> bottom, top, left, right;
};

// Whether scaling `raster` up to `picture` can be learnt from the picture's outer rows and
// columns: smaller both ways, so that those sample the raster's edges alone.
[[nodiscard]] bool scene3DScalingLearnable(QSize raster, QSize picture);

// The tables every sample agrees on, when each weight is told apart; none otherwise.
[[nodiscard]] std::optional<Scene3DScaling> scene3DLearnScaling(
    QSize raster, QSize picture, const std::vector<Scene3DScaleSample> &samples);

// Whether the picture's `drawn` part, rows bottom-up, reads only the raster's `source` part.
[[nodiscard]] bool scene3DScalingReadsWithin(const Scene3DScaling &scaling, QRect drawn, QRect source);

// The picture's `drawn` part scaled from `source`, the R, G, B, A bytes of the raster's
// `sourceRect` (rows bottom-up, packed), into `into`, a premultiplied ARGB32 picture of the
// full size with rows top-down; every other pixel is transparent black.
void scene3DScaleUp(
    const Scene3DScaling &scaling, const std::uint8_t *source, QRect sourceRect, QRect drawn, QImage &into);
