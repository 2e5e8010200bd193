#pragma once

#include "platform/SimdTypes.h"

#include <QString>
#include <QStringList>

class VXArtboard;

// How an artboard is sorted by asset purpose: its navigator families, whether it is an
// App Store screenshot, its size within its paired group and its size label. Each
// reads the artboard's size preset, stored purpose and size through its getters.

// The family of its size preset and effective purpose.
[[nodiscard]] QString familyKey(const VXArtboard &artboard);
// Shared header and search-results artwork is listed under both sections.
[[nodiscard]] QStringList familyKeys(const VXArtboard &artboard);
[[nodiscard]] bool isAppStoreScreenshot(const VXArtboard &artboard);
// Its size in scene units at the common height of its paired group.
[[nodiscard]] Float2 pairedGroupScale(const VXArtboard &artboard);
// "Header", "Search Results", "Shared Header & Search Results", the preset's label or "Custom".
[[nodiscard]] QString creativePurposeLabel(const VXArtboard &artboard);
