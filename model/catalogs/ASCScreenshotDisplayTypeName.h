#pragma once

#include <QString>

struct ArtboardSizePreset;

// The App Store Connect name of a size preset's display type: the fixed iPhone names,
// else the preset's own label.
[[nodiscard]] QString ascScreenshotDisplayTypeName(const ArtboardSizePreset &preset);
