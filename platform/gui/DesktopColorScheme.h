#pragma once

#include <QString>

// The desktop's light or dark preference, as the freedesktop settings portal tells it
// ("org.freedesktop.appearance" "color-scheme").
enum class DesktopColorScheme { noPreference, dark, light };

// No portal on the session bus, or no answer within a moment, is no preference; the
// portal is never started for this.
[[nodiscard]] DesktopColorScheme readDesktopColorScheme(
    const QString &service = QStringLiteral("org.freedesktop.portal.Desktop"));
