/*
 * Keeps byte arrays in a hash keyed by the pair of service and account, with public fields so a
 * test can fill or inspect them directly. Read, save and remove check the account before they
 * touch the hash, so one name in the failing set blocks that account under every service and
 * leaves its data as it was.
 */
#pragma once

#include "platform/gui/Keychain.h"

#include <QHash>
#include <QSet>

// A keychain in memory, for tests of what sits on top of it. Reads and writes of the
// accounts in `failing` throw, as a locked or broken keychain would.
class MemoryKeychain final : public Keychain
{
public:
    std::optional<QByteArray> read(const QString &service, const QString &account) const override
    {
        // Counted before the failure check, so a read that throws still adds one.
        ++reads;
        if (failing.contains(account))
            throw KeychainError(QStringLiteral("locked"));
        const auto found = items.constFind(key(service, account));
        return found == items.cend() ? std::nullopt : std::optional(*found);
    }
    QStringList listAccounts(const QString &service) const override
    {
        // Comes in hash order, so sort before comparing; failing accounts are listed too.
        QStringList accounts;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (it.key().first == service)
                accounts.append(it.key().second);
        }
        return accounts;
    }
    void save(const QByteArray &data, const QString &service, const QString &account) override
    {
        if (failing.contains(account))
            throw KeychainError(QStringLiteral("locked"));
        items.insert(key(service, account), data);
    }
    void remove(const QString &service, const QString &account) override
    {
        if (failing.contains(account))
            throw KeychainError(QStringLiteral("locked"));
        items.remove(key(service, account));
    }

    QHash<std::pair<QString, QString>, QByteArray> items;
    QSet<QString> failing;
    mutable int reads = 0;

private:
    static std::pair<QString, QString> key(const QString &service, const QString &account)
    {
        return { service, account };
    }
};
