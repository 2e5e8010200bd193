#pragma once

#include "app/settings/UserPreferences.h"
#include "platform/gui/DesktopColorScheme.h"

#include <QPalette>
#include <functional>

// Applies the theme preference to the whole application: the application palette, which
// every open window and every window opened later follows. `system` follows the desktop's
// light or dark preference, light when it states none.
class AppearanceCoordinator
{
public:
    static void apply(UserPreferences::Theme theme);

    // The palette a theme sets.
    [[nodiscard]] static QPalette palette(UserPreferences::Theme theme);
    // Where `system` learns the desktop's preference; by default the settings portal.
    static void setDesktopSchemeSource(std::function<DesktopColorScheme()> source);
    [[nodiscard]] static QPalette lightPalette();
    [[nodiscard]] static QPalette darkPalette();
};
