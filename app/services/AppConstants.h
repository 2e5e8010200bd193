#pragma once

#include <QEasingCurve>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Process-wide values of the application shell, each computed once on first use.
namespace AppConstants {

// Whether the studio window uses the framed workspace: on unless the program was started
// with "--classic-workspace". Evaluated once from the process's arguments.
[[nodiscard]] bool framedWorkspaceEnabled();
[[nodiscard]] bool framedWorkspaceEnabled(const QStringList &arguments);

// The application's name in window titles and the About window: the display name when
// set, else the application name, else the process name.
[[nodiscard]] QString appDisplayName();
[[nodiscard]] QString appDisplayName(
    const QString &displayName, const QString &applicationName, const QString &processName);

// The application icon of every window: the installed icon ("glimmet" in the icon theme),
// else the artwork among the application's resources.
[[nodiscard]] QIcon applicationIcon();

// The address of the product's issue form.
[[nodiscard]] QString issueFormAddress();

// The issue form, filled in with the template, the application version (when known) and
// the system; absent when the address does not parse.
[[nodiscard]] std::optional<QUrl> bugReportURL(const std::optional<QString> &appVersion, const QString &systemVersion);
// The running system as the bug-report link names it ("Ubuntu 24.04 LTS, Linux 6.8.0").
[[nodiscard]] QString systemVersionDescription();

// The App Store preview sheet's overshooting ease: a cubic curve through (0.3, 1.4) and (0.5, 1.0).
[[nodiscard]] QEasingCurve previewOvershootTimingFunction();

} // namespace AppConstants
