#pragma once

#include <QString>
#include <optional>

// Whether the desktop plays its animations, as the freedesktop settings portal tells it
// (GNOME's "enable-animations", KDE's animation speed). None without a portal on the
// session bus or an answer within `timeoutMs`; the portal is never started for this.
[[nodiscard]] std::optional<bool> readDesktopAnimationsEnabled(
    const QString &service = QStringLiteral("org.freedesktop.portal.Desktop"), int timeoutMs = 300);
