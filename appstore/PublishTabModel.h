#pragma once

#include "appstore/ASCAccount.h"
#include "platform/Cancellable.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class AppASCSettings;
class UserDefaults;

// What the settings window's Integrations page shows and does, without widgets: the
// active account, switching and removing accounts, the connection test and its status,
// and "Remember Target App". Accounts belong to the App Store Connect settings.
class PublishTabModel : public QObject
{
    Q_OBJECT
public:
    // The account picker's entry that opens the add sheet instead of choosing an account.
    static inline const QString addAccountTag = QStringLiteral("add-account");

    PublishTabModel(AppASCSettings &settings, UserDefaults &defaults, QObject *parent = nullptr);

    [[nodiscard]] AppASCSettings &settings() const { return m_settings; }
    [[nodiscard]] std::optional<ASCAccount> activeAccount() const;
    // The active account's credentials are all there; the test needs them.
    [[nodiscard]] bool hasCompleteCredentials() const;

    // An account's identifier, or `addAccountTag`; true when the add sheet should open.
    [[nodiscard]] bool choose(const QString &tag);

    [[nodiscard]] bool rememberTargetApp() const;
    void setRememberTargetApp(bool remember);

    [[nodiscard]] const std::optional<QString> &testStatus() const { return m_testStatus; }
    [[nodiscard]] bool isTesting() const { return m_testing > 0; }
    QCoro::Task<> testConnection();
    void removeActiveAccount();
    // The page came on screen.
    void appear();

signals:
    void changed();

private:
    void setTestStatus(std::optional<QString> status);

    AppASCSettings &m_settings;
    UserDefaults &m_defaults;
    std::optional<QString> m_testStatus;
    int m_testing = 0;
    Cancellable m_observation;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
