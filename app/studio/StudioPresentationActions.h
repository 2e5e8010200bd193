#pragma once

#include <functional>

// What the focused studio window offers the menus right now; an empty action is not
// available, and its menu item is disabled.
struct StudioPresentationActions {
    std::function<void()> newArtboard;
    std::function<void()> preview;
    std::function<void()> saveImages;
};
