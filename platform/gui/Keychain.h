#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>
#include <stdexcept>

// A keychain call that failed for another reason than a missing item.
class KeychainError : public std::runtime_error
{
public:
    explicit KeychainError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Generic secret items addressed by a service and an account, in the desktop's Secret
// Service (libsecret, one schema with the two attributes). Saving replaces the item in one
// write, so a failed write leaves the old item as it was. The calls block on the session
// bus: make them off the main thread, except the reads a cache answers. Thread-safe.
class Keychain
{
public:
    // `collection`: the Secret Service collection new items go to; the default one unless
    // given (an alias such as "session", or a collection's object path).
    explicit Keychain(QString collection = {});
    virtual ~Keychain() = default;
    Keychain(const Keychain &) = delete;
    Keychain &operator=(const Keychain &) = delete;

    // The item's bytes, or none when there is no such item.
    [[nodiscard]] virtual std::optional<QByteArray> read(const QString &service, const QString &account) const;
    // The accounts of the service's items, in no particular order.
    [[nodiscard]] virtual QStringList listAccounts(const QString &service) const;
    virtual void save(const QByteArray &data, const QString &service, const QString &account);
    // Deleting an item that does not exist succeeds.
    virtual void remove(const QString &service, const QString &account);

    // The application's keychain, on the default collection.
    [[nodiscard]] static Keychain &shared();

private:
    void forget(const QString &service, const QString &account);

    QString m_collection;
    // Reads answered since the last write of the same item.
    mutable std::mutex m_lock;
    mutable QHash<QString, std::optional<QByteArray>> m_cache;
};
