/*
 * Keeps the state behind the account form and decides when it may be saved. loadStoredValues fills
 * the fields of an edited account, readKeyFile takes in a newly chosen key, and save() tests the
 * credentials if they changed before handing them to the settings. Changes made by these methods
 * are announced through changed(); writing the public text fields directly emits nothing.
 */
#include "appstore/ASCAccountSheetModel.h"

#include "appstore/ASCAPIError.h"
#include "appstore/ASCSecretStore.h"
#include "appstore/AppASCSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

std::optional<QString> utf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. decode() is lazy and runs on conversion to QString, so hasError() may be asked only
    // after that line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString describe(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ASCAPIError *>(&error))
        return api->errorDescription();
    return QString::fromUtf8(error.what());
}

} // namespace

ASCAccountSheetModel::ASCAccountSheetModel(AppASCSettings &settings, const ASCSecretStore &store, CredentialsTest test,
    std::optional<ASCAccount> editing, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(store)
    , m_test(std::move(test))
    , m_editing(std::move(editing))
{
}

std::optional<QString> ASCAccountSheetModel::storedText(const QString &item) const
{
    try {
        // Dereferences m_editing, so callers must first make sure an account is being edited. A
        // missing item, a failed read and bytes that are not UTF-8 all come back as none.
        const auto data = m_store.read(AppASCSettings::scopedKeychainAccount(item, m_editing->id));
        if (!data)
            return std::nullopt;
        return utf8(*data);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void ASCAccountSheetModel::loadStoredValues()
{
    if (!m_editing)
        return;
    name = m_editing->name;
    issuerID = storedText(AppASCSettings::issuerIDItem).value_or(QString());
    keyID = storedText(AppASCSettings::keyIDItem).value_or(QString());
    try {
        const auto key
            = m_store.read(AppASCSettings::scopedKeychainAccount(AppASCSettings::privateKeyItem, m_editing->id));
        // Only the key's presence is remembered, not its text; an empty item counts as no key.
        m_hasStoredKey = key && !key->isEmpty();
    } catch (const std::exception &) {
        m_hasStoredKey = false;
    }
    emit changed();
}

bool ASCAccountSheetModel::canSave() const
{
    // m_saving is part of the rule so that a second save cannot start while the first awaits its
    // test.
    return !issuerID.trimmed().isEmpty() && !keyID.trimmed().isEmpty() && hasKey() && !m_saving;
}

bool ASCAccountSheetModel::credentialsChanged() const
{
    // A chosen key file counts as a change without being compared with the stored key, and a new
    // account has nothing to compare with.
    if (m_privateKeyPEM || !m_editing)
        return true;
    const auto storedIssuer = storedText(AppASCSettings::issuerIDItem);
    const auto storedKeyID = storedText(AppASCSettings::keyIDItem);
    // A stored ID that cannot be read counts as changed, which leads to a test. Changing only the
    // name leaves this false, so save() skips the network.
    return !storedIssuer || issuerID.trimmed() != *storedIssuer || !storedKeyID || keyID.trimmed() != *storedKeyID;
}

void ASCAccountSheetModel::readKeyFile(const QString &path)
{
    QFile file(path);
    // A key file is a few hundred bytes; anything far larger is not one.
    constexpr qint64 limit = 1 << 20;
    std::optional<QString> text;
    // isFile() keeps directories out, and the size is checked before reading: at most 1,048,576
    // bytes are accepted. When this fails, a key chosen earlier and its file name stay in place.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.size() <= limit)
        text = utf8(file.read(limit));
    if (!text) {
        m_failure = tr("Can't read that file. Choose the .p8 you downloaded from App Store Connect.");
        emit changed();
        return;
    }
    m_privateKeyPEM = std::move(text);
    m_keyFileName = QFileInfo(path).fileName();
    m_failure.reset();
    emit changed();
}

QCoro::Task<bool> ASCAccountSheetModel::save()
{
    if (!canSave())
        co_return false;
    const bool test = credentialsChanged();
    std::optional<QString> key = m_privateKeyPEM;
    // Without a newly chosen file the stored key is fetched, since the test needs the whole set
    // even if only an ID changed.
    if (!key && m_editing)
        key = m_settings.privateKeyPEM(m_editing->id);
    if (!key)
        co_return false;
    // Trimmed copies, made before the await, ensure that the IDs stored are the ones tested even
    // if the fields are edited meanwhile.
    const QString issuer = issuerID.trimmed();
    const QString keyIdentifier = keyID.trimmed();
    m_saving = true;
    m_failure.reset();
    emit changed();
    if (test) {
        std::optional<QString> failed;
        try {
            co_await m_test(issuer, keyIdentifier, *key);
        } catch (const std::exception &error) {
            failed = describe(error);
        }
        if (failed) {
            m_failure = tr("Can't connect to App Store Connect. Nothing was saved. Check the Issuer ID, Key ID and "
                           "key, then try again. (%1)")
                            .arg(*failed);
            m_saving = false;
            emit changed();
            co_return false;
        }
    }
    bool stored = false;
    try {
        // An update passes on a key only if a file was chosen in this sheet; adding always passes
        // one.
        if (m_editing)
            m_settings.updateAccount(m_editing->id, name, issuer, keyIdentifier, m_privateKeyPEM);
        else
            m_settings.addAccount(name, issuer, keyIdentifier, *key);
        stored = true;
    } catch (const std::exception &error) {
        m_failure
            = tr("Can't save the account to your Keychain. Nothing was saved. Try again. (%1)").arg(describe(error));
    }
    m_saving = false;
    emit changed();
    co_return stored;
}
