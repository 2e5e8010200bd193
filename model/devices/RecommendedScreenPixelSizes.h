#pragma once

#include <QHash>
#include <QSize>
#include <QString>

// The screen image size, in pixels, that fills each device model's screen exactly,
// keyed by the model's asset name. Models missing here have no recommendation.
[[nodiscard]] const QHash<QString, QSize> &recommendedScreenPixelSizes();
