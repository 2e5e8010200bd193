#pragma once

#include <QObject>
#include <QString>

// The desktop's light or dark preference, as the freedesktop settings portal tells it
// ("org.freedesktop.appearance" "color-scheme").
enum class DesktopColorScheme { noPreference, dark, light };

// No portal on the session bus, or no answer within a moment, is no preference; the
// portal is never started for this.
[[nodiscard]] DesktopColorScheme readDesktopColorScheme(
    const QString &service = QStringLiteral("org.freedesktop.portal.Desktop"));

// Tells when the desktop's light or dark preference changes, as the settings portal
// announces it; silent when there is no session bus. Only the portal's own signal counts.
class DesktopColorSchemeWatcher : public QObject
{
    Q_OBJECT

public:
    explicit DesktopColorSchemeWatcher(
        QObject *parent = nullptr, const QString &service = QStringLiteral("org.freedesktop.portal.Desktop"));

Q_SIGNALS:
    void changed();
};
