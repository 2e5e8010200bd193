#pragma once

#include <QDBusMessage>
#include <QObject>
#include <functional>

// Receives the settings portal's SettingChanged signal for DesktopColorSchemeWatcher; kept
// out of its header so that users of the watcher need no D-Bus headers.
class PortalSettingsReceiver : public QObject
{
    Q_OBJECT

public:
    PortalSettingsReceiver(std::function<void(const QString &, const QString &)> onChange, QObject *parent)
        : QObject(parent)
        , m_onChange(std::move(onChange))
    {
    }

public Q_SLOTS:
    void settingChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 2)
            m_onChange(arguments.at(0).toString(), arguments.at(1).toString());
    }

private:
    std::function<void(const QString &, const QString &)> m_onChange;
};
