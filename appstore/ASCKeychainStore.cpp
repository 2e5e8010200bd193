/*
 * Passes each call on to the keychain with this store's service name filled in, so an account name
 * alone picks the entry, and hands back what the keychain returns without changing or caching it.
 */
#include "appstore/ASCKeychainStore.h"

#include "platform/gui/Keychain.h"

ASCKeychainStore::ASCKeychainStore(Keychain &keychain, QString service)
    : m_keychain(keychain)
    , m_service(std::move(service))
{
}

std::optional<QByteArray> ASCKeychainStore::read(const QString &account) const
{
    return m_keychain.read(m_service, account);
}

QStringList ASCKeychainStore::listAccounts() const
{
    return m_keychain.listAccounts(m_service);
}

void ASCKeychainStore::save(const QByteArray &data, const QString &account)
{
    m_keychain.save(data, m_service, account);
}

void ASCKeychainStore::remove(const QString &account)
{
    m_keychain.remove(m_service, account);
}
