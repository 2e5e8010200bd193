#include "platform/gui/Keychain.h"
#include "tests/support/SecretService.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Each test its own service, so programs sharing the daemon never meet.
class KeychainTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TestSupport::ensureSecretService()) << "no Secret Service on the session bus"; }
    void TearDown() override
    {
        for (const QString &account : keychain.listAccounts(service))
            keychain.remove(service, account);
    }

    Keychain keychain;
    const QString service = QStringLiteral("app.glimmet.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(KeychainTest, SavesReadsListsAndDeletes)
{
    EXPECT_EQ(keychain.read(service, "alpha"), std::nullopt);
    keychain.save("first", service, "alpha");
    keychain.save(QByteArray("\x00\xff", 2), service, "beta");
    EXPECT_EQ(keychain.read(service, "alpha"), QByteArray("first"));
    EXPECT_EQ(keychain.read(service, "beta"), QByteArray("\x00\xff", 2));
    QStringList accounts = keychain.listAccounts(service);
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList { "alpha", "beta" }));
    EXPECT_TRUE(keychain.listAccounts(service + ".other").isEmpty());

    keychain.remove(service, "alpha");
    EXPECT_EQ(keychain.read(service, "alpha"), std::nullopt);
    EXPECT_NO_THROW(keychain.remove(service, "alpha"));
    EXPECT_EQ(keychain.listAccounts(service), QStringList { "beta" });
}

TEST_F(KeychainTest, SavingReplacesTheItem)
{
    keychain.save("old", service, "key");
    keychain.save("new", service, "key");
    EXPECT_EQ(keychain.read(service, "key"), QByteArray("new"));
    EXPECT_EQ(keychain.listAccounts(service).size(), 1);
    // Another keychain object (no cache of its own yet) reads the same item.
    Keychain other;
    EXPECT_EQ(other.read(service, "key"), QByteArray("new"));
}

// The write fails (its collection does not exist): the error is thrown and the old
// value is still there, since nothing deleted it first.
TEST_F(KeychainTest, AFailingWriteKeepsTheOldItem)
{
    keychain.save("old key", service, "cloud_api_key:1");
    Keychain broken(QStringLiteral("/org/freedesktop/secrets/collection/glimmet_missing"));
    EXPECT_THROW(broken.save("new key", service, "cloud_api_key:1"), KeychainError);
    EXPECT_EQ(Keychain().read(service, "cloud_api_key:1"), QByteArray("old key"));
    EXPECT_EQ(broken.read(service, "cloud_api_key:1"), QByteArray("old key"));
}

TEST_F(KeychainTest, TheCacheFollowsWrites)
{
    EXPECT_EQ(keychain.read(service, "key"), std::nullopt);
    keychain.save("one", service, "key");
    EXPECT_EQ(keychain.read(service, "key"), QByteArray("one"));
    keychain.remove(service, "key");
    EXPECT_EQ(keychain.read(service, "key"), std::nullopt);
}

} // namespace
