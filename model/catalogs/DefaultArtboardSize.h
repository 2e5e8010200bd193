#pragma once

#include "platform/SimdTypes.h"

#include <QSize>

// The pixel size of a new artboard when the "app_store_iphone_medium" size preset is
// missing from the catalog.
inline constexpr QSize kDefaultArtboardPixelSize { 1206, 2622 };

// The size of a new artboard in scene units: the "app_store_iphone_medium" preset's
// pixels, else kDefaultArtboardPixelSize, over 800 pixels a unit.
[[nodiscard]] Float2 defaultArtboardSceneSize();
