#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Where the account settings keep their secrets: items addressed by their account
// attribute. Every call may throw.
class ASCSecretStore
{
public:
    virtual ~ASCSecretStore() = default;
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString &account) const = 0;
    [[nodiscard]] virtual QStringList listAccounts() const = 0;
    virtual void save(const QByteArray &data, const QString &account) = 0;
    virtual void remove(const QString &account) = 0;
};
