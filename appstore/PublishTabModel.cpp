/*
 * Passes the page's reads and writes on to the account settings and the user defaults, keeping
 * only the test status and the number of running tests itself. Changes in the settings come back
 * through the observer set up in the constructor, which emits changed() so that the page can read
 * again. The connection test is a coroutine that may resume after the model is gone.
 */
#include "appstore/PublishTabModel.h"

#include "appstore/ASCAPIError.h"
#include "appstore/AppASCSettings.h"
#include "platform/CancellationToken.h"
#include "platform/UserDefaults.h"

PublishTabModel::PublishTabModel(AppASCSettings &settings, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_defaults(defaults)
{
    m_observation = m_settings.registrar().observe(
        { "accounts", "activeAccountID", "credentialsRevision" }, [this](ObservationKey key, auto phase) {
            if (phase != ObservationRegistrar::Phase::DidSet)
                return;
            // A switch of account, or new credentials, makes an old result meaningless.
            if (key != "accounts")
                m_testStatus.reset();
            emit changed();
        });
}

std::optional<ASCAccount> PublishTabModel::activeAccount() const
{
    const auto id = m_settings.activeAccountID();
    if (!id)
        return std::nullopt;
    // An active identifier that matches no account in the list gives none, just as when no account
    // is active.
    for (const ASCAccount &account : m_settings.accounts()) {
        if (account.id == *id)
            return account;
    }
    return std::nullopt;
}

bool PublishTabModel::hasCompleteCredentials() const
{
    return m_settings.hasCompleteCredentials(m_settings.activeAccountID().value_or(QString()));
}

bool PublishTabModel::choose(const QString &tag)
{
    if (tag == addAccountTag)
        return true;
    m_settings.setActiveAccount(tag);
    return false;
}

bool PublishTabModel::rememberTargetApp() const
{
    // Counts as on until the user has stored a choice.
    return m_defaults.boolValue(AppASCSettings::rememberTargetAppKey, true);
}

void PublishTabModel::setRememberTargetApp(bool remember)
{
    m_defaults.setValue(AppASCSettings::rememberTargetAppKey, remember);
    emit changed();
}

void PublishTabModel::setTestStatus(std::optional<QString> status)
{
    m_testStatus = std::move(status);
    emit changed();
}

QCoro::Task<> PublishTabModel::testConnection()
{
    // Taken before the first suspension, while the model surely exists; it expires together with
    // m_alive.
    const std::weak_ptr<bool> alive = m_alive;
    // A count rather than a flag: when one of two overlapping tests ends, 2 becomes 1 and
    // isTesting() stays true.
    ++m_testing;
    emit changed();
    std::optional<QString> result;
    try {
        // Named, not a temporary: gcc 12 mishandles temporaries in an awaited call.
        const CancellationToken token;
        co_await m_settings.testConnection(token);
        result = QString::fromUtf8("Success");
    } catch (const ASCAPIError &error) {
        result = error.errorDescription();
    } catch (const std::exception &error) {
        result = QString::fromUtf8(error.what());
    }
    // Past this point members are touched, which a destroyed model no longer has.
    if (alive.expired())
        co_return;
    // Lowered before the status is set, so listeners of changed() see the result and the finished
    // test together.
    --m_testing;
    setTestStatus(result);
}

void PublishTabModel::removeActiveAccount()
{
    const auto id = m_settings.activeAccountID();
    if (!id)
        return;
    try {
        m_settings.removeAccount(*id);
        setTestStatus(std::nullopt);
    } catch (const std::exception &) {
        setTestStatus(tr("Failed to remove account"));
    }
}

void PublishTabModel::appear()
{
    setTestStatus(std::nullopt);
}
