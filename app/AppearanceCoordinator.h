#pragma once

#include "app/UserPreferences.h"

#include <QPalette>

#include <optional>

// Applies the theme preference to the whole application: the application palette, which
// every open window and every window opened later follows. `system` goes back to the
// palette the platform gave the application.
class AppearanceCoordinator
{
public:
    static void apply(UserPreferences::Theme theme);

    // The palette a theme sets; none for `system`.
    [[nodiscard]] static std::optional<QPalette> palette(UserPreferences::Theme theme);
    [[nodiscard]] static QPalette lightPalette();
    [[nodiscard]] static QPalette darkPalette();
};
