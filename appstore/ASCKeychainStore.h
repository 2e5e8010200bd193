/*
 * Declares a secret store that binds a keychain to one service name, fixed at construction, so
 * that callers deal in account names only.
 */
#pragma once

#include "appstore/ASCSecretStore.h"

class Keychain;

// The account secrets in the desktop keychain, all under one service.
class ASCKeychainStore final : public ASCSecretStore
{
public:
    static inline const QString defaultService = QStringLiteral("app.glimmet.asc");

    ASCKeychainStore(Keychain &keychain, QString service = defaultService);

    [[nodiscard]] const QString &service() const { return m_service; }
    [[nodiscard]] std::optional<QByteArray> read(const QString &account) const override;
    [[nodiscard]] QStringList listAccounts() const override;
    void save(const QByteArray &data, const QString &account) override;
    void remove(const QString &account) override;

private:
    // Held by reference and not owned: the keychain must outlive this store.
    Keychain &m_keychain;
    QString m_service;
};
