#include "platform/gui/Keychain.h"

#include <QDBusConnection>

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// In a session without a bus, libsecret and QtDBus each start one (X11 autolaunch), and
// two such starts at once wait on each other for seconds. The keychain lets QtDBus, which
// the rest of the program shares, start it first; libsecret then finds it.
void awaitSessionBus()
{
    static const bool connected = QDBusConnection::sessionBus().isConnected();
    Q_UNUSED(connected);
}

// Every call into libsecret goes through here.
const SecretSchema *schema()
{
    awaitSessionBus();
    static const SecretSchema value = [] {
        SecretSchema made {};
        made.name = "app.glimmet.GenericPassword";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = { "service", SECRET_SCHEMA_ATTRIBUTE_STRING };
        made.attributes[1] = { "account", SECRET_SCHEMA_ATTRIBUTE_STRING };
        made.attributes[2] = { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING };
        return made;
    }();
    return &value;
}

// Throws the error's message when there is one; frees it either way.
void throwOnError(GError *error, const char *what)
{
    if (!error)
        return;
    const QString message = QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(error->message));
    g_error_free(error);
    throw KeychainError(message);
}

QString cacheKey(const QString &service, const QString &account)
{
    return service + QChar(0) + account;
}

// Programs that share one Secret Service but not one user (the test programs, run side by
// side) each set GLIMMET_KEYCHAIN_SCOPE, so that one's accounts are never another's.
QByteArray scopedService(const QString &service)
{
    static const QString scope = qEnvironmentVariable("GLIMMET_KEYCHAIN_SCOPE");
    return (scope.isEmpty() ? service : service + QLatin1Char('#') + scope).toUtf8();
}

} // namespace

Keychain::Keychain(QString collection)
    : m_collection(std::move(collection))
{
}

Keychain &Keychain::shared()
{
    // Never released: a pooled read may still be waiting for the bus while the process ends.
    static Keychain *const keychain = new Keychain;
    return *keychain;
}

std::optional<QByteArray> Keychain::read(const QString &service, const QString &account) const
{
    const QString key = cacheKey(service, account);
    {
        const std::lock_guard guard(m_lock);
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            return *cached;
    }
    const QByteArray serviceText = scopedService(service);
    const QByteArray accountText = account.toUtf8();
    GError *error = nullptr;
    SecretValue *value = secret_password_lookup_binary_sync(
        schema(), nullptr, &error, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    throwOnError(error, "Reading the keychain failed");
    std::optional<QByteArray> data;
    if (value) {
        gsize length = 0;
        const gchar *bytes = secret_value_get(value, &length);
        data = QByteArray(bytes, qsizetype(length));
        secret_value_unref(value);
    }
    const std::lock_guard guard(m_lock);
    m_cache.insert(key, data);
    return data;
}

QStringList Keychain::listAccounts(const QString &service) const
{
    const QByteArray serviceText = scopedService(service);
    GError *error = nullptr;
    GList *found = secret_password_search_sync(
        schema(), SECRET_SEARCH_ALL, nullptr, &error, "service", serviceText.constData(), nullptr);
    throwOnError(error, "Listing the keychain failed");
    QStringList accounts;
    for (GList *entry = found; entry; entry = entry->next) {
        auto *item = static_cast<SecretRetrievable *>(entry->data);
        GHashTable *attributes = secret_retrievable_get_attributes(item);
        if (const auto *account = static_cast<const char *>(g_hash_table_lookup(attributes, "account")))
            accounts.append(QString::fromUtf8(account));
        g_hash_table_unref(attributes);
    }
    g_list_free_full(found, g_object_unref);
    return accounts;
}

void Keychain::save(const QByteArray &data, const QString &service, const QString &account)
{
    forget(service, account);
    const QByteArray serviceText = scopedService(service);
    const QByteArray accountText = account.toUtf8();
    const QByteArray collection = m_collection.toUtf8();
    const QByteArray label = (service + QLatin1Char(' ') + account).toUtf8();
    SecretValue *value = secret_value_new(data.constData(), data.size(), "application/octet-stream");
    GError *error = nullptr;
    // Stored with the same attributes, the new value replaces the old item in one step.
    secret_password_store_binary_sync(schema(),
        m_collection.isEmpty() ? SECRET_COLLECTION_DEFAULT : collection.constData(), label.constData(), value, nullptr,
        &error, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    secret_value_unref(value);
    forget(service, account);
    throwOnError(error, "Saving to the keychain failed");
}

void Keychain::remove(const QString &service, const QString &account)
{
    forget(service, account);
    const QByteArray serviceText = scopedService(service);
    const QByteArray accountText = account.toUtf8();
    GError *error = nullptr;
    secret_password_clear_sync(
        schema(), nullptr, &error, "service", serviceText.constData(), "account", accountText.constData(), nullptr);
    forget(service, account);
    throwOnError(error, "Deleting from the keychain failed");
}

void Keychain::forget(const QString &service, const QString &account)
{
    const std::lock_guard guard(m_lock);
    m_cache.remove(cacheKey(service, account));
}
