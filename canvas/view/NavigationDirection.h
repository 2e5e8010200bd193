#pragma once

#include <optional>

// An arrow key as the capture panel reads it. Directions are in artboard positions:
// up is towards greater y (the row drawn above), right towards greater x.
enum class NavigationDirection { up, down, left, right };

namespace NavigationDirections {
// The arrow keys' virtual key codes (123 left, 124 right, 125 down, 126 up); none for
// any other key.
[[nodiscard]] std::optional<NavigationDirection> fromKeyCode(int keyCode);
// From a Qt key (Qt::Key_Up, …); none for any other key.
[[nodiscard]] std::optional<NavigationDirection> fromQtKey(int key);
} // namespace NavigationDirections
