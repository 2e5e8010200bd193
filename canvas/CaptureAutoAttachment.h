#pragma once

#include <QString>

// Whether a capture attaches itself to the selected device on its own: on unless the
// user turned it off.
namespace CaptureAutoAttachment {

inline const QString key = QStringLiteral("captureWidget.enableAutoAttachment");

// Reads the standard user defaults on every call; an absent key means on.
[[nodiscard]] bool isEnabled();

} // namespace CaptureAutoAttachment
