#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/ASCAccount.h"
#include "appstore/ASCSecretStore.h"
#include "platform/CancellationToken.h"
#include "platform/Observed.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class UserDefaults;

// The App Store Connect API-key accounts: which exist, their names, the active one, and
// the secrets that sign their tokens. Secrets live only in the secret store; user
// defaults hold the active account and each account's remembered app. Main thread.
class AppASCSettings
{
public:
    static inline const QString issuerIDItem = QStringLiteral("asc_issuer_id");
    static inline const QString keyIDItem = QStringLiteral("asc_key_id");
    static inline const QString privateKeyItem = QStringLiteral("asc_private_key_p8");
    static inline const QString accountNameItem = QStringLiteral("asc_account_name");
    static inline const QString activeAccountKey = QStringLiteral("asc.activeAccount");
    static inline const QString rememberTargetAppKey = QStringLiteral("asc.rememberTargetApp");
    static constexpr double tokenLifetime = 900;

    // `clock` dates the tokens; `makeClient` builds the client of the connection test.
    AppASCSettings(std::shared_ptr<ASCSecretStore> store, UserDefaults &defaults, std::shared_ptr<Clock> clock,
        std::function<ASCAPIClient()> makeClient);

    const QString defaultBundleIDKey = QStringLiteral("asc.default.bundleID");

    [[nodiscard]] QList<ASCAccount> accounts() const;
    [[nodiscard]] std::optional<QString> activeAccountID() const;
    [[nodiscard]] int credentialsRevision() const;
    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    void reloadAccounts();
    void setActiveAccount(const QString &id);
    ASCAccount addAccount(
        const QString &name, const QString &issuerID, const QString &keyID, const QString &privateKeyPEM);
    // `privateKeyPEM` none keeps the stored key; an empty name keeps the stored name.
    void updateAccount(const QString &id, const QString &name, const QString &issuerID, const QString &keyID,
        const std::optional<QString> &privateKeyPEM);
    void removeAccount(const QString &id);

    [[nodiscard]] bool hasCompleteCredentials(const QString &accountID) const;
    [[nodiscard]] bool hasIssuerID() const;
    [[nodiscard]] bool hasKeyID() const;
    [[nodiscard]] bool hasPrivateKey() const;
    [[nodiscard]] std::optional<QString> privateKeyPEM(const QString &accountID) const;
    // The key ID as stored, to name the key to the user; none when unset or unreadable.
    [[nodiscard]] std::optional<QString> keyID(const QString &accountID) const;

    [[nodiscard]] QString makeJWT(const QString &accountID, double lifetime) const;
    // A fresh 900 s token of that account at every call.
    [[nodiscard]] std::function<QString()> makeDefaultJWT(const QString &accountID) const;

    QCoro::Task<> testConnection(CancellationToken token) const;
    static QCoro::Task<> testCredentials(ASCAPIClient client, QString issuerID, QString keyID, QString privateKeyPEM,
        std::shared_ptr<Clock> clock, CancellationToken token);

    [[nodiscard]] QString defaultBundleID() const;
    void setDefaultBundleID(const QString &bundleID);
    [[nodiscard]] bool rememberTargetApp() const;

    [[nodiscard]] QString scopedDefaultsKey(const QString &accountID) const;
    [[nodiscard]] static QString scopedKeychainAccount(const QString &item, const QString &accountID);
    // Case-insensitive, digit runs by value ("Team 2" before "Team 10"), then by ID.
    [[nodiscard]] static bool accountOrder(const ASCAccount &a, const ASCAccount &b);

private:
    [[nodiscard]] std::optional<QByteArray> readQuietly(const QString &item, const QString &accountID) const;
    [[nodiscard]] bool hasItem(const QString &item) const;
    void setAccounts(QList<ASCAccount> accounts);
    void setActiveAccountID(std::optional<QString> id);
    void bumpRevision();

    std::shared_ptr<ASCSecretStore> m_store;
    UserDefaults &m_defaults;
    std::shared_ptr<Clock> m_clock;
    std::function<ASCAPIClient()> m_makeClient;
    mutable ObservationRegistrar m_registrar;
    Observed<QList<ASCAccount>> m_accounts { m_registrar, "accounts" };
    Observed<std::optional<QString>> m_activeAccountID { m_registrar, "activeAccountID" };
    Observed<int> m_credentialsRevision { m_registrar, "credentialsRevision", 0 };
};
