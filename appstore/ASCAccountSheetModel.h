#pragma once

#include "appstore/ASCAccount.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class AppASCSettings;
class ASCSecretStore;

// The account sheet's fields and rules without widgets: an account is stored only once
// its credentials have signed a token that App Store Connect accepted.
class ASCAccountSheetModel : public QObject
{
    Q_OBJECT
public:
    // Checks typed credentials against App Store Connect; throws what the client throws.
    using CredentialsTest = std::function<QCoro::Task<>(QString issuerID, QString keyID, QString privateKeyPEM)>;

    // `editing`: the account to change; none adds one.
    ASCAccountSheetModel(AppASCSettings &settings, const ASCSecretStore &store, CredentialsTest test,
        std::optional<ASCAccount> editing, QObject *parent = nullptr);

    [[nodiscard]] bool isEditing() const { return m_editing.has_value(); }

    QString name;
    QString issuerID;
    QString keyID;
    [[nodiscard]] const std::optional<QString> &keyFileName() const { return m_keyFileName; }
    [[nodiscard]] bool hasStoredKey() const { return m_hasStoredKey; }
    [[nodiscard]] bool hasKey() const { return m_privateKeyPEM || m_hasStoredKey; }
    [[nodiscard]] bool isSaving() const { return m_saving; }
    [[nodiscard]] const std::optional<QString> &failure() const { return m_failure; }

    // Reads the edited account's IDs and whether a key is stored.
    void loadStoredValues();
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool credentialsChanged() const;
    // Reads a chosen ".p8" file as it stands.
    void readKeyFile(const QString &path);
    // Tests when needed, then stores; true when the account was stored and the sheet closes.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    [[nodiscard]] std::optional<QString> storedText(const QString &item) const;

    AppASCSettings &m_settings;
    const ASCSecretStore &m_store;
    CredentialsTest m_test;
    std::optional<ASCAccount> m_editing;
    std::optional<QString> m_privateKeyPEM;
    std::optional<QString> m_keyFileName;
    bool m_hasStoredKey = false;
    bool m_saving = false;
    std::optional<QString> m_failure;
};
