#pragma once

#include <QRect>
#include <QSizeF>
#include <optional>

class QWidget;

// The size the preview sheet is laid out for: from the window's content on screen,
// clipped to what shows of the window's screen when it has one, or the sheet's
// standard 600 × 680 without a window.
namespace PreviewPresentationArea {

[[nodiscard]] QSizeF presentationSize(const std::optional<QRect> &content, const std::optional<QRect> &visibleScreen);
[[nodiscard]] QSizeF forWindow(const QWidget *window);

} // namespace PreviewPresentationArea
