/*
 * Checks the settings' connection test from stored account to server answer, and that secrets stay
 * out of what it reports. The fixture adds an in-memory keychain and its own defaults to the fake
 * server, and the settings get their client from the fixture. One case follows the active account
 * and typed-in credentials; the other collects failure texts, upload lines and Qt's log, then
 * searches them all for parts of the key and token.
 */
#include "FakeConnectFixture.h"
#include "appstore/ASCEndpoint.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/AppASCSettings.h"
#include "platform/UserDefaults.h"
#include "tests/translation/MemoryKeychain.h"

#include <QUuid>
#include <mutex>

namespace {

// Every message Qt logs while it lives.
class LogCapture
{
public:
    // Installing a handler returns the one before it, which the destructor puts back. Captures
    // must therefore end in the reverse order of their start.
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // logging.
    static QStringList lines()
    {
        const std::lock_guard guard(lock());
        return captured();
    }

private:
    // Qt takes a plain function here, so the handler is static and its state must be too. It does
    // not pass messages on, so they are not printed while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        const std::lock_guard guard(lock());
        captured().append(message);
    }
    // Qt calls the handler on whichever thread logs, so the list is touched only under this lock.
    static std::mutex &lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    // The list belongs to the class and is not cleared: a later capture in the same process still
    // sees earlier lines.
    static QStringList &captured()
    {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler m_previous = nullptr;
};

class ConnectionTest : public FakeConnectTest
{
protected:
    // A fresh UUID in the name keeps one test's settings from being read by another.
    UserDefaults defaults { "asc-connection-" + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    // Declared last because its initializer uses the keychain and the defaults. The lambda hands
    // out a copy of the fixture's client.
    AppASCSettings settings { std::make_shared<ASCKeychainStore>(keychain), defaults, clock,
        [this] { return client; } };
};

TEST_F(ConnectionTest, TheActiveAccountIsCheckedAgainstAppStoreConnect)
{
    EXPECT_EQ(failure(settings.testConnection(token)), "Missing Issuer ID, Key ID, or Private Key.");
    settings.addAccount("Main", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
    finished(settings.testConnection(token));
    const auto sent = fake.requests("GET", "/v1/apps");
    // One request in all: the attempt without an account above failed before anything was sent.
    ASSERT_EQ(sent.size(), 1u);

    settings.addAccount("Wrong issuer", "someone-else", account.keyID, QString::fromUtf8(account.key.privatePem));
    // The account added last is the one checked, so the unknown issuer now gets the 401.
    EXPECT_EQ(apiError(settings.testConnection(token)).status(), 401);

    // Typed values are checked before anything is stored.
    const auto stored = keychain.items;
    finished(AppASCSettings::testCredentials(
        client, account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem), clock, token));
    EXPECT_EQ(failure(AppASCSettings::testCredentials(client, account.issuerID, account.keyID, "junk", clock, token)),
        "Invalid .p8 private key format.");
    // Neither the accepted nor the malformed key changed the keychain.
    EXPECT_EQ(keychain.items, stored);
}

TEST_F(ConnectionTest, NeitherTheKeyNorATokenReachesTheLogOrAnErrorText)
{
    // Starts before the account is added, so storing the key and signing the token are listened to
    // as well.
    LogCapture capture;
    const QString pem = QString::fromUtf8(account.key.privatePem);
    settings.addAccount("Main", account.issuerID, account.keyID, pem);
    const QString token1 = settings.makeJWT("", 900);
    QStringList texts;
    fake.fault("GET", "/v1/apps", { FakeAppStoreConnect::error(500, "X", "Broken") });
    texts.append(failure(settings.testConnection(token)));
    fake.fault("GET", "/v1/apps", { FakeAppStoreConnect::Reply { .cutShort = true } });
    texts.append(failure(settings.testConnection(token)));
    texts.append(failure(client.testCredentials("not.a.token", token)));
    QStringList lines;
    fake.fault("PUT", "/u", { FakeAppStoreConnect::Reply { 401, "" } });
    texts.append(failure(client.performUploadOperation(
        { "PUT", fake.baseURL().toString() + "/u", {}, {}, 1, 0 }, 0, 1, "ab",
        [&](const QString &line) { lines.append(line); }, token)));
    (void)ASCEndpoint::from("http://127.0.0.1:1", "/nonexistent");

    // The PEM's second line is the first line of the key itself; the first is only the fixed
    // header, which would prove nothing.
    const QString keyBody = pem.section('\n', 1, 1);
    ASSERT_FALSE(keyBody.isEmpty());
    for (const QString &text : texts + lines + LogCapture::lines()) {
        EXPECT_FALSE(text.contains(keyBody)) << text.toStdString();
        // The part after the second dot is the signature: "a.b.c" gives "c".
        EXPECT_FALSE(text.contains(token1.section('.', 2))) << text.toStdString();
        // Catches an authorization header quoted whole, whichever token it carries.
        EXPECT_FALSE(text.contains("Bearer")) << text.toStdString();
    }
    EXPECT_FALSE(texts.first().isEmpty());
    // The capture heard the refused address, so it was listening.
    EXPECT_FALSE(LogCapture::lines().filter("not https").isEmpty());
}

} // namespace
