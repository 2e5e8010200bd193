/*
 * Translates two numberings of the arrow keys into one enum with stateless switches. An empty
 * result means the key is not an arrow, which callers must check before using it.
 */
#include "canvas/view/NavigationDirection.h"

#include <Qt>

std::optional<NavigationDirection> NavigationDirections::fromKeyCode(int keyCode)
{
    switch (keyCode) {
    case 123:
        return NavigationDirection::left;
    case 124:
        return NavigationDirection::right;
    case 125:
        return NavigationDirection::down;
    case 126:
        return NavigationDirection::up;
    default:
        return std::nullopt;
    }
}

// Expects the bare key: a value combined with modifier bits equals none of the cases and gives no
// direction.
std::optional<NavigationDirection> NavigationDirections::fromQtKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return NavigationDirection::left;
    case Qt::Key_Right:
        return NavigationDirection::right;
    case Qt::Key_Down:
        return NavigationDirection::down;
    case Qt::Key_Up:
        return NavigationDirection::up;
    default:
        return std::nullopt;
    }
}
