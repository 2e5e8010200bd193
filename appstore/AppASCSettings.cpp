/*
 * Keeps App Store Connect credentials for several accounts in a secret store, tracks which account
 * is active and signs tokens from the stored items. An account is a group of store entries sharing
 * an ID suffix, while the active choice and the bundle IDs live in UserDefaults. Edits go to the
 * store first, then reloadAccounts rebuilds the list from what the store holds. Reads of single
 * items go through readQuietly, so a failed read looks like a missing item; adding, updating and
 * removing rethrow a store failure once their cleanup is done.
 */
#include "appstore/AppASCSettings.h"

#include "platform/Clock.h"
#include "platform/TextOrder.h"
#include "platform/UserDefaults.h"

#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>

namespace {

// The order matters: makeJWT passes the values on by position. The account name is left out
// because it is not a credential.
const QStringList &ascCredentialItems()
{
    static const QStringList items { AppASCSettings::issuerIDItem, AppASCSettings::keyIDItem,
        AppASCSettings::privateKeyItem };
    return items;
}

QByteArray ascTrimmedUtf8(const QString &text)
{
    // Drops spaces and line breaks around a pasted value; those inside a PEM text stay.
    return text.trimmed().toUtf8();
}

std::optional<QString> ascDecodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // Malformed bytes give nothing, rather than text with replacement characters in it.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool ascIsUUIDText(const QString &text)
{
    // QUuid also accepts the form in braces, which has 38 characters; the length test leaves only
    // the plain one. The all-zero UUID counts as null and is refused.
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

AppASCSettings::AppASCSettings(std::shared_ptr<ASCSecretStore> store, UserDefaults &defaults,
    std::shared_ptr<Clock> clock, std::function<ASCAPIClient()> makeClient)
    : m_store(std::move(store))
    , m_defaults(defaults)
    , m_clock(std::move(clock))
    , m_makeClient(std::move(makeClient))
{
    reloadAccounts();
}

QList<ASCAccount> AppASCSettings::accounts() const
{
    return m_accounts.get();
}

std::optional<QString> AppASCSettings::activeAccountID() const
{
    return m_activeAccountID.get();
}

int AppASCSettings::credentialsRevision() const
{
    return m_credentialsRevision.get();
}

void AppASCSettings::setAccounts(QList<ASCAccount> accounts)
{
    m_accounts.set(std::move(accounts));
}

void AppASCSettings::setActiveAccountID(std::optional<QString> id)
{
    m_activeAccountID.set(std::move(id));
}

void AppASCSettings::bumpRevision()
{
    m_credentialsRevision.mutate([](int &revision) { ++revision; });
}

QString AppASCSettings::scopedKeychainAccount(const QString &item, const QString &accountID)
{
    // The empty ID stands for the account stored under bare item names. For ID X, an item named
    // key is stored as key.X.
    return accountID.isEmpty() ? item : item + QLatin1Char('.') + accountID;
}

QString AppASCSettings::scopedDefaultsKey(const QString &accountID) const
{
    return accountID.isEmpty() ? defaultBundleIDKey : defaultBundleIDKey + QLatin1Char('.') + accountID;
}

bool AppASCSettings::accountOrder(const ASCAccount &a, const ASCAccount &b)
{
    if (const int order = TextOrder::localizedStandardCompare(a.name, b.name); order != 0)
        return order < 0;
    // Equal names fall back to the ID, so the order does not depend on how the store lists its
    // entries.
    return a.id < b.id;
}

std::optional<QByteArray> AppASCSettings::readQuietly(const QString &item, const QString &accountID) const
{
    try {
        return m_store->read(scopedKeychainAccount(item, accountID));
    } catch (...) {
        return std::nullopt;
    }
}

void AppASCSettings::reloadAccounts()
{
    QStringList attributes;
    try {
        attributes = m_store->listAccounts();
    } catch (...) {
        attributes.clear();
        // Without a listing, only the bare names can be probed, so this path finds at most the
        // account with the empty ID.
        for (const QString &item : ascCredentialItems()) {
            if (readQuietly(item, QString()))
                attributes.append(item);
        }
    }
    QList<QString> ids;
    QSet<QString> seen;
    for (const QString &attribute : std::as_const(attributes)) {
        for (const QString &item : ascCredentialItems()) {
            std::optional<QString> id;
            // A bare item name means the empty ID, and an item name, a dot and a UUID mean that
            // UUID. Other entries are ignored, so a stored name alone does not make an account.
            if (attribute == item)
                id = QString();
            else if (attribute.startsWith(item + QLatin1Char('.')) && ascIsUUIDText(attribute.mid(item.size() + 1)))
                id = attribute.mid(item.size() + 1);
            // An account's three credentials all yield the same ID, which is listed once. One of
            // them is enough to list the account, even if it is incomplete.
            if (id && !seen.contains(*id)) {
                seen.insert(*id);
                ids.append(*id);
            }
        }
    }
    QList<ASCAccount> accounts;
    for (const QString &id : std::as_const(ids)) {
        QString name;
        if (const auto bytes = readQuietly(accountNameItem, id)) {
            if (const auto text = ascDecodeUtf8(*bytes))
                name = text->trimmed();
        }
        // The substitute name is for display and is not written back to the store.
        if (name.isEmpty())
            name = id.isEmpty() ? QStringLiteral("Account 1") : QStringLiteral("Untitled Account");
        accounts.append({ id, name });
    }
    std::stable_sort(accounts.begin(), accounts.end(), accountOrder);
    setAccounts(accounts);

    std::optional<QString> active;
    const QString stored = m_defaults.stringValue(activeAccountKey);
    // The key's presence is tested separately because an empty string is itself a valid ID. If the
    // stored choice is gone, the empty ID comes next, then the first account in sorted order; with
    // no accounts, nothing is active.
    if (m_defaults.contains(activeAccountKey) && seen.contains(stored))
        active = stored;
    else if (seen.contains(QString()))
        active = QString();
    else if (!m_accounts.peek().isEmpty())
        active = m_accounts.peek().front().id;
    setActiveAccountID(active);
}

void AppASCSettings::setActiveAccount(const QString &id)
{
    // Choosing the active account again must not raise the revision.
    if (m_activeAccountID.peek() == id)
        return;
    // An ID that is not in the list is ignored, so callers must reload before selecting a new
    // account.
    if (std::ranges::none_of(m_accounts.peek(), [&](const ASCAccount &a) { return a.id == id; }))
        return;
    setActiveAccountID(id);
    m_defaults.setValue(activeAccountKey, id);
    bumpRevision();
}

ASCAccount AppASCSettings::addAccount(
    const QString &name, const QString &issuerID, const QString &keyID, const QString &privateKeyPEM)
{
    const bool emptyTaken = std::ranges::any_of(m_accounts.peek(), [](const ASCAccount &a) { return a.id.isEmpty(); });
    // The empty ID is used when free, as for the first account; later accounts get an upper-case
    // UUID.
    const QString id = emptyTaken ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : QString();
    QString trimmedName = name.trimmed();
    // With one account present, a blank name becomes "Account 2".
    if (trimmedName.isEmpty())
        trimmedName = QStringLiteral("Account %1").arg(m_accounts.peek().size() + 1);
    const QList<std::pair<QString, QString>> items { { accountNameItem, trimmedName }, { issuerIDItem, issuerID },
        { keyIDItem, keyID }, { privateKeyItem, privateKeyPEM } };
    try {
        for (const auto &[item, value] : items)
            m_store->save(ascTrimmedUtf8(value), scopedKeychainAccount(item, id));
    } catch (...) {
        // Undoes a partial save by removing all four items, written or not. Each removal has its
        // own try, so one failure does not stop the rest, and the bare throw below passes on the
        // original save error.
        for (const auto &[item, value] : items) {
            try {
                m_store->remove(scopedKeychainAccount(item, id));
            } catch (...) {
            }
        }
        throw;
    }
    // Must come before setActiveAccount, which accepts only listed IDs.
    reloadAccounts();
    setActiveAccount(id);
    return { id, trimmedName };
}

void AppASCSettings::updateAccount(const QString &id, const QString &name, const QString &issuerID,
    const QString &keyID, const std::optional<QString> &privateKeyPEM)
{
    QList<std::pair<QString, QString>> changes { { issuerIDItem, issuerID }, { keyIDItem, keyID } };
    // No key given means the stored key stays, and a blank name likewise keeps the old one.
    if (privateKeyPEM)
        changes.append({ privateKeyItem, *privateKeyPEM });
    if (!name.trimmed().isEmpty())
        changes.append({ accountNameItem, name });
    // Entry i holds the earlier value of changes[i]; both the rollback and the comparison below
    // depend on that pairing.
    QList<std::optional<QByteArray>> before;
    for (const auto &change : std::as_const(changes))
        before.append(readQuietly(change.first, id));
    try {
        for (const auto &[item, value] : std::as_const(changes))
            m_store->save(ascTrimmedUtf8(value), scopedKeychainAccount(item, id));
    } catch (...) {
        // Each item is restored in its own try, so a second failure neither stops the others nor
        // replaces the error that is rethrown.
        for (qsizetype i = 0; i < changes.size(); ++i) {
            try {
                const QString account = scopedKeychainAccount(changes[i].first, id);
                if (before[i])
                    m_store->save(*before[i], account);
                else
                    m_store->remove(account);
            } catch (...) {
            }
        }
        throw;
    }
    bool credentialsChanged = false;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // Compares what the store now holds with the earlier bytes, so saving the same key ID with
        // extra spaces around it is no change. A new name does not count either.
        if (changes[i].first != accountNameItem && readQuietly(changes[i].first, id) != before[i])
            credentialsChanged = true;
    }
    reloadAccounts();
    // Editing an account that is not active leaves the revision alone.
    if (credentialsChanged && m_activeAccountID.peek() == id)
        bumpRevision();
}

void AppASCSettings::removeAccount(const QString &id)
{
    // Removal carries on after a failure so that as much as possible is deleted. The first error
    // is kept and rethrown at the very end, when the list and the defaults have been brought up to
    // date.
    std::exception_ptr firstFailure;
    for (const QString &item : { issuerIDItem, keyIDItem, privateKeyItem, accountNameItem }) {
        try {
            m_store->remove(scopedKeychainAccount(item, id));
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    m_defaults.remove(scopedDefaultsKey(id));
    if (m_activeAccountID.peek() == id) {
        // Once the removed ID is no longer listed, the reload picks a successor by its usual
        // fallback. That choice is then saved here, because reloadAccounts itself does not write
        // to the defaults.
        reloadAccounts();
        if (m_activeAccountID.peek())
            m_defaults.setValue(activeAccountKey, *m_activeAccountID.peek());
        else
            m_defaults.remove(activeAccountKey);
        bumpRevision();
    } else {
        reloadAccounts();
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

bool AppASCSettings::hasCompleteCredentials(const QString &accountID) const
{
    for (const QString &item : ascCredentialItems()) {
        const auto bytes = readQuietly(item, accountID);
        // Tests only that there are bytes. makeJWT is stricter and also needs each item to decode
        // as UTF-8.
        if (!bytes || bytes->isEmpty())
            return false;
    }
    return true;
}

bool AppASCSettings::hasItem(const QString &item) const
{
    // With no active account, this looks under the bare item names.
    const auto bytes = readQuietly(item, activeAccountID().value_or(QString()));
    return bytes && !bytes->isEmpty();
}

bool AppASCSettings::hasIssuerID() const
{
    return hasItem(issuerIDItem);
}

bool AppASCSettings::hasKeyID() const
{
    return hasItem(keyIDItem);
}

bool AppASCSettings::hasPrivateKey() const
{
    return hasItem(privateKeyItem);
}

std::optional<QString> AppASCSettings::privateKeyPEM(const QString &accountID) const
{
    const auto bytes = readQuietly(privateKeyItem, accountID);
    // An empty stored item comes back as empty text here, whereas keyID reports it as nothing.
    return bytes ? ascDecodeUtf8(*bytes) : std::nullopt;
}

std::optional<QString> AppASCSettings::keyID(const QString &accountID) const
{
    const auto bytes = readQuietly(keyIDItem, accountID);
    return bytes && !bytes->isEmpty() ? ascDecodeUtf8(*bytes) : std::nullopt;
}

QString AppASCSettings::makeJWT(const QString &accountID, double lifetime) const
{
    QStringList values;
    for (const QString &item : ascCredentialItems()) {
        const auto bytes = readQuietly(item, accountID);
        const auto text = bytes ? ascDecodeUtf8(*bytes) : std::nullopt;
        // Absent, undecodable and empty items all end in the same missing-credentials error.
        if (!text || text->isEmpty())
            throw ASCAPIError::missingCredentials();
        values.append(*text);
    }
    return ASCAPIClient::makeJWT(values[0], values[1], values[2], lifetime, *m_clock);
}

std::function<QString()> AppASCSettings::makeDefaultJWT(const QString &accountID) const
{
    // Captures this, so the settings object must outlive the returned function. The ID is copied,
    // so a later switch of the active account does not change whose token is signed, while edited
    // credentials take effect on the next call.
    return [this, accountID] { return makeJWT(accountID, tokenLifetime); };
}

QCoro::Task<> AppASCSettings::testConnection(CancellationToken token) const
{
    const QString jwt = makeJWT(m_activeAccountID.peek().value_or(QString()), tokenLifetime);
    // The client lives in the coroutine frame, so it stays valid while the request is awaited.
    const ASCAPIClient client = m_makeClient();
    auto testing = client.testCredentials(jwt, std::move(token));
    co_await testing;
}

// Works only from its arguments, so credentials can be tried before they are saved. They are taken
// by value because the coroutine may outlive the caller's own copies.
QCoro::Task<> AppASCSettings::testCredentials(ASCAPIClient client, QString issuerID, QString keyID,
    QString privateKeyPEM, std::shared_ptr<Clock> clock, CancellationToken token)
{
    const QString jwt = ASCAPIClient::makeJWT(issuerID, keyID, privateKeyPEM, tokenLifetime, *clock);
    auto testing = client.testCredentials(jwt, std::move(token));
    co_await testing;
}

QString AppASCSettings::defaultBundleID() const
{
    return m_defaults.stringValue(scopedDefaultsKey(activeAccountID().value_or(QString())));
}

void AppASCSettings::setDefaultBundleID(const QString &bundleID)
{
    // Uses the same scoped key as defaultBundleID, so each account keeps its own bundle ID and
    // switching accounts switches the value. With no active account, the key is that of the empty
    // ID.
    m_defaults.setValue(scopedDefaultsKey(m_activeAccountID.peek().value_or(QString())), bundleID);
}

bool AppASCSettings::rememberTargetApp() const
{
    return m_defaults.boolValue(rememberTargetAppKey, true);
}
