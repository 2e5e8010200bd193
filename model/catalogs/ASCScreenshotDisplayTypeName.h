#pragma once

#include <QSet>
#include <QString>

struct ArtboardSizePreset;

// The App Store Connect name of a size preset's display type: the fixed iPhone names,
// else the preset's own label.
[[nodiscard]] QString ascScreenshotDisplayTypeName(const ArtboardSizePreset &preset);

// A size preset as a person names the display it is for: its device and size, without
// the store ("iPhone 6.3″", "Apple Watch Ultra", "Apple Vision Pro").
[[nodiscard]] QString ascDisplaySizeName(const ArtboardSizePreset &preset);

// The display types that satisfy App Store Connect's required medium iPhone size.
[[nodiscard]] const QSet<QString> &ascRequiredMediumIPhoneTypes();
// Every App Store iPhone display type: the required medium ones and the optional larger ones.
[[nodiscard]] const QSet<QString> &ascIPhoneDisplayTypes();
