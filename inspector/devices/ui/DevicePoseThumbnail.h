#pragma once

#include <QImage>
#include <QSize>

struct VXDevicePosePreset;

// The picture on a pose button: the pose's stand-in projected straight on, lit from the
// upper left, the facing panels outlined.
namespace DevicePoseThumbnail {

// Draws into a transparent image of `size` points; empty when no face points at the viewer.
[[nodiscard]] QImage render(const VXDevicePosePreset &preset, float screenAspect, QSize size, bool dark,
    bool increasedContrast = false, qreal devicePixelRatio = 1);

} // namespace DevicePoseThumbnail
