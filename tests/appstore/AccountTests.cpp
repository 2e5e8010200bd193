/*
 * Drives AppASCSettings, which keeps App Store Connect accounts as separate credential items in a
 * keychain and its choice of active account in user defaults. Most tests use a fixture with an
 * in-memory keychain and a manual clock, so they can seed or read stored items directly and
 * compare them with what the settings object reports. Tests about finding accounts must seed the
 * keychain before they build the settings object. One test repeats the item layout on the
 * desktop's secret service, and the last one uses a store that cannot list its items.
 */
#include "appstore/ASCKeychainStore.h"
#include "appstore/AppASCSettings.h"
#include "platform/Clock.h"
#include "platform/Observation.h"
#include "platform/UserDefaults.h"
#include "platform/gui/Keychain.h"
#include "tests/support/FakeAscCrypto.h"
#include "tests/support/NameOrderCases.h"
#include "tests/support/SecretService.h"
#include "tests/translation/MemoryKeychain.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The fixture's direct keychain access and the store behind start() must share this name, or
// seeded items would never be found.
const QString service = QStringLiteral("app.glimmet.asc");

// GoogleTest builds a new fixture for each test, so no account or default carries over. Within one
// test, all settings objects from start() share the same keychain, defaults and clock.
class AccountsTest : public ::testing::Test
{
protected:
    // The random part keeps values such as asc.activeAccount from being seen by another test or a
    // later run.
    UserDefaults defaults { QStringLiteral("asc-accounts-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    std::unique_ptr<AppASCSettings> start()
    {
        return std::make_unique<AppASCSettings>(
            std::make_shared<ASCKeychainStore>(keychain, service), defaults, clock, [] { return ASCAPIClient {}; });
    }
    // Writes past the settings object, so one that is already built is not told of the change.
    void put(const QString &account, const QByteArray &value) { keychain.items.insert({ service, account }, value); }
    // A missing item reads as an empty array, so this helper cannot tell absent from empty.
    QByteArray item(const QString &account) const { return keychain.items.value({ service, account }); }
};

// The first account has the empty ID and its items carry no suffix. Later accounts get a UUID,
// which is appended to each item name after a dot.
TEST_F(AccountsTest, TheFirstAccountTakesTheBareNamesAndTheSecondAUUID)
{
    auto settings = start();
    EXPECT_TRUE(settings->accounts().isEmpty());
    EXPECT_FALSE(settings->activeAccountID());

    // Whitespace around the fields is trimmed before saving: "  Main  " is stored as "Main" and "
    // ISS-1 \n" as "ISS-1".
    const ASCAccount first = settings->addAccount("  Main  ", " ISS-1 \n", "KEY-1", "pem one");
    EXPECT_EQ(first, (ASCAccount { "", "Main" }));
    EXPECT_EQ(item("asc_issuer_id"), "ISS-1");
    EXPECT_EQ(item("asc_key_id"), "KEY-1");
    EXPECT_EQ(item("asc_private_key_p8"), "pem one");
    EXPECT_EQ(item("asc_account_name"), "Main");
    // The result is an optional: an empty string means the bare account is active, while no value
    // means there is no account at all.
    EXPECT_EQ(settings->activeAccountID(), QString());
    EXPECT_FALSE(defaults.contains("asc.activeAccount"));
    // The first account becomes active without raising the revision. The second takes over as
    // active account and raises it to 1.
    EXPECT_EQ(settings->credentialsRevision(), 0);

    const ASCAccount second = settings->addAccount("", "ISS-2", "KEY-2", "pem two");
    EXPECT_EQ(second.name, "Account 2");
    // 36 characters are 32 hex digits and 4 hyphens, so the ID is stored without braces.
    EXPECT_EQ(second.id.size(), 36);
    EXPECT_EQ(second.id, second.id.toUpper());
    EXPECT_EQ(item("asc_issuer_id." + second.id), "ISS-2");
    EXPECT_EQ(settings->activeAccountID(), second.id);
    EXPECT_EQ(defaults.stringValue("asc.activeAccount"), second.id);
    EXPECT_EQ(settings->credentialsRevision(), 1);

    // The empty ID is reused once it is free again.
    settings->removeAccount("");
    EXPECT_EQ(settings->addAccount("Again", "i", "k", "p").id, QString());
}

TEST_F(AccountsTest, AccountsAreFoundByTheirCredentialItemsAndOrderedByName)
{
    const QString a = "0E0C1B7A-5B54-4F4E-9F51-8D8A3C1D2E01";
    const QString b = "1E0C1B7A-5B54-4F4E-9F51-8D8A3C1D2E02";
    const QString c = "2E0C1B7A-5B54-4F4E-9F51-8D8A3C1D2E03";
    // Each of the three UUID accounts gets a different credential item, which shows that any
    // single one is enough for an account to be found.
    put("asc_key_id." + a, "k");
    put("asc_account_name." + a, "Team 10");
    put("asc_private_key_p8." + b, "p");
    put("asc_account_name." + b, "team 2");
    put("asc_issuer_id." + c, "i");
    // A name of only spaces counts as no name, and the account is listed as "Untitled Account".
    put("asc_account_name." + c, "   ");
    // This suffix is no UUID, and the next item is a name without any credential; neither may
    // produce an account.
    put("asc_key_id.not-a-uuid", "k");
    put("asc_account_name.3E0C1B7A-5B54-4F4E-9F51-8D8A3C1D2E04", "Name only");
    // The bare account has no name item and is listed as "Account 1".
    put("asc_issuer_id", "i");

    auto settings = start();
    // Names compare without regard to case and with digits read as numbers, so "team 2" comes
    // before "Team 10". A plain character comparison would reverse the two.
    const QList<ASCAccount> expected { { "", "Account 1" }, { b, "team 2" }, { a, "Team 10" },
        { c, "Untitled Account" } };
    EXPECT_EQ(settings->accounts(), expected);
    EXPECT_EQ(settings->activeAccountID(), QString());

    // Equal names are ordered by ID.
    EXPECT_TRUE(AppASCSettings::accountOrder({ "A", "Same" }, { "B", "same" }));
    EXPECT_FALSE(AppASCSettings::accountOrder({ "B", "Same" }, { "A", "Same" }));
}

TEST_F(AccountsTest, AccountsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    for (const QString &name : TestSupport::mixedNames) {
        // The IDs are random, so the expected order can only come from the names.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        put("asc_key_id." + id, "k");
        put("asc_account_name." + id, name.toUtf8());
    }
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // The locale has to be switched before start() is called, because the order under test
        // follows the default locale. The scope ends with each pass, so no row affects the next.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        QStringList names;
        for (const ASCAccount &account : start()->accounts())
            names << account.name;
        EXPECT_EQ(names, row.standardOrder);
    }
}

TEST_F(AccountsTest, AFailedAddLeavesNothingBehind)
{
    auto settings = start();
    settings->addAccount("Main", "i", "k", "p");
    const auto before = keychain.items;
    // Passes everything on to the fixture's keychain except the saving of a suffixed private key.
    struct FailingStore final : ASCSecretStore {
        MemoryKeychain &keychain;
        explicit FailingStore(MemoryKeychain &k)
            : keychain(k)
        {
        }
        std::optional<QByteArray> read(const QString &account) const override
        {
            return keychain.read(service, account);
        }
        QStringList listAccounts() const override { return keychain.listAccounts(service); }
        void save(const QByteArray &data, const QString &account) override
        {
            // The trailing dot matters: the bare "asc_private_key_p8" does not match, so only an
            // account with a UUID fails here.
            if (account.startsWith("asc_private_key_p8."))
                throw KeychainError("locked");
            keychain.save(data, service, account);
        }
        void remove(const QString &account) override { keychain.remove(service, account); }
    };
    // Built over the keychain that already holds Main, so the account added next gets a UUID and
    // runs into the failing save.
    AppASCSettings failing(std::make_shared<FailingStore>(keychain), defaults, clock, [] { return ASCAPIClient {}; });
    EXPECT_THROW(failing.addAccount("Second", "i2", "k2", "p2"), KeychainError);
    // Whatever was saved for the second account before the throw must be gone again, with Main's
    // items unchanged.
    EXPECT_EQ(keychain.items, before);
    EXPECT_EQ(failing.accounts().size(), 1);
}

TEST_F(AccountsTest, EditingKeepsWhatIsNotGivenAndCountsOnlyCredentialChanges)
{
    auto settings = start();
    settings->addAccount("Main", "i", "k", "p");
    const QString other = settings->addAccount("Other", "i2", "k2", "p2").id;
    // Adding Other made it active. The revision follows the active account's credentials, so the
    // test switches back first and takes its baseline after the switch.
    settings->setActiveAccount("");
    const int revision = settings->credentialsRevision();

    // A blank name and a missing key both mean "keep what is stored". Issuer and key ID are the
    // same as before, so nothing counts as a change.
    settings->updateAccount("", "  ", "i", "k", std::nullopt);
    EXPECT_EQ(item("asc_account_name"), "Main");
    EXPECT_EQ(item("asc_private_key_p8"), "p");
    EXPECT_EQ(settings->credentialsRevision(), revision);

    settings->updateAccount("", "Renamed", "i", "k", std::nullopt);
    EXPECT_EQ(settings->credentialsRevision(), revision);
    settings->updateAccount("", "Renamed", "i", "k-new", std::nullopt);
    EXPECT_EQ(settings->credentialsRevision(), revision + 1);
    // Other is not the active account, so its new credentials are saved without raising the
    // revision.
    settings->updateAccount(other, "Other", "i2", "k3", QString("p3"));
    EXPECT_EQ(settings->credentialsRevision(), revision + 1);
    EXPECT_EQ(item("asc_private_key_p8." + other), "p3");

    // A failed save puts every changed item back.
    keychain.failing.insert("asc_private_key_p8");
    EXPECT_THROW(settings->updateAccount("", "X", "i-x", "k-x", QString("p-x")), KeychainError);
    keychain.failing.clear();
    EXPECT_EQ(item("asc_issuer_id"), "i");
    // The rollback restores the value from just before the failed call, "k-new", not the "k" of
    // the first add.
    EXPECT_EQ(item("asc_key_id"), "k-new");
}

TEST_F(AccountsTest, RemovingTheActiveAccountFallsBackAndRewritesTheActiveKey)
{
    auto settings = start();
    settings->addAccount("Zed", "i", "k", "p");
    const QString b = settings->addAccount("Beta", "i", "k", "p").id;
    const QString a = settings->addAccount("Alpha", "i", "k", "p").id;
    // The default bundle ID is kept per account. Alpha was added last and is active, so the key
    // ends in its ID.
    settings->setDefaultBundleID("com.example.app");
    EXPECT_TRUE(defaults.contains("asc.default.bundleID." + a));

    settings->removeAccount(a);
    EXPECT_FALSE(defaults.contains("asc.default.bundleID." + a));
    // The bare account is preferred over the first by name: Beta sorts before Zed, yet Zed, which
    // has the empty ID, becomes active.
    EXPECT_EQ(settings->activeAccountID(), QString());
    EXPECT_EQ(defaults.stringValue("asc.activeAccount"), QString());

    settings->removeAccount("");
    // With no bare account left, the choice falls on the remaining one.
    EXPECT_EQ(settings->activeAccountID(), b);
    settings->removeAccount(b);
    EXPECT_FALSE(settings->activeAccountID());
    EXPECT_FALSE(defaults.contains("asc.activeAccount"));
    EXPECT_TRUE(keychain.items.isEmpty());
}

TEST_F(AccountsTest, TokensNeedAllThreeCredentials)
{
    auto settings = start();
    // Signing needs a real private key; placeholder text such as "p" in the other tests is enough
    // only for storage.
    const auto key = FakeAscCrypto::generateKey();
    settings->addAccount("Main", "ISS", "KID", QString::fromUtf8(key.privatePem));
    EXPECT_TRUE(settings->hasCompleteCredentials(""));
    // A signed JWT has three parts joined by two dots.
    EXPECT_EQ(settings->makeJWT("", 900).count('.'), 2);
    const auto provider = settings->makeDefaultJWT("");
    const QString early = provider();
    // Moving the manual clock makes the provider issue a new token without a real wait.
    clock->advanceSeconds(901);
    EXPECT_NE(provider(), early);

    // These two bytes are not valid UTF-8. The item exists, so hasPrivateKey() stays true, but
    // signing reports the credentials as missing.
    put("asc_private_key_p8", QByteArray("\xff\xfe", 2));
    EXPECT_TRUE(settings->hasPrivateKey());
    try {
        (void)settings->makeJWT("", 900);
        // Without this line the test would pass if makeJWT() returned normally, since the catch
        // block would simply be skipped.
        ADD_FAILURE() << "signed without a readable key";
    } catch (const ASCAPIError &error) {
        EXPECT_EQ(error.kind(), ASCAPIError::Kind::missingCredentials);
        EXPECT_EQ(error.errorDescription(), "Missing Issuer ID, Key ID, or Private Key.");
    }
    keychain.items.remove({ service, "asc_key_id" });
    EXPECT_FALSE(settings->hasCompleteCredentials(""));
    EXPECT_FALSE(settings->hasKeyID());
    EXPECT_THROW((void)settings->makeJWT("", 900), ASCAPIError);
}

TEST_F(AccountsTest, ChangesAreObservedPerProperty)
{
    auto settings = start();
    int changes = 0;
    // The first closure reads only credentialsRevision(), so changes to other properties must not
    // run the second one.
    const Cancellable watch
        = ObservationTracking::track([&] { (void)settings->credentialsRevision(); }, [&] { ++changes; });
    settings->addAccount("One", "i", "k", "p");
    // The account list has changed here, but the revision is still 0. The second add raises it and
    // triggers the callback.
    EXPECT_EQ(changes, 0);
    settings->addAccount("Two", "i", "k", "p");
    EXPECT_EQ(changes, 1);
}

// The layout on the desktop's real keychain.
TEST(AccountsOnTheKeychain, TheItemsLiveUnderTheServiceWithScopedAccounts)
{
    ASSERT_TRUE(TestSupport::ensureSecretService());
    // A random service name keeps these items apart from a user's own accounts and from other
    // runs.
    const QString testService = "app.glimmet.asc.test-" + QUuid::createUuid().toString(QUuid::Id128);
    Keychain keychain;
    UserDefaults defaults("asc-keychain-" + QUuid::createUuid().toString(QUuid::Id128));
    AppASCSettings settings(std::make_shared<ASCKeychainStore>(keychain, testService), defaults,
        std::make_shared<ManualClock>(), [] { return ASCAPIClient {}; });
    settings.addAccount("First", "i1", "k1", "p1");
    const QString id = settings.addAccount("Second", "i2", "k2", "p2").id;
    QStringList accounts = keychain.listAccounts(testService);
    // The expected list is in sorted order, so the test does not depend on the order in which the
    // keychain lists its items.
    accounts.sort();
    EXPECT_EQ(accounts,
        (QStringList { "asc_account_name", "asc_account_name." + id, "asc_issuer_id", "asc_issuer_id." + id,
            "asc_key_id", "asc_key_id." + id, "asc_private_key_p8", "asc_private_key_p8." + id }));
    // A second settings object must find the same accounts and active ID, which shows that they
    // come from the keychain and the defaults and not from the first object's memory.
    AppASCSettings reopened(std::make_shared<ASCKeychainStore>(keychain, testService), defaults,
        std::make_shared<ManualClock>(), [] { return ASCAPIClient {}; });
    EXPECT_EQ(reopened.accounts(), settings.accounts());
    EXPECT_EQ(reopened.activeAccountID(), id);
    // Removing both accounts also cleans up the real keychain. A failed EXPECT above does not stop
    // the test, so this still runs.
    settings.removeAccount(id);
    settings.removeAccount("");
    EXPECT_TRUE(keychain.listAccounts(testService).isEmpty());
}

} // namespace

namespace {

// A store whose listing fails, as a locked keychain's does.
struct UnlistableStore final : ASCSecretStore {
    QHash<QString, QByteArray> items;
    std::optional<QByteArray> read(const QString &account) const override
    {
        const auto found = items.constFind(account);
        // A missing item gives no value, which differs from an item that is present but empty.
        return found == items.cend() ? std::nullopt : std::optional(*found);
    }
    QStringList listAccounts() const override { throw KeychainError("locked"); }
    void save(const QByteArray &data, const QString &account) override { items.insert(account, data); }
    void remove(const QString &account) override { items.remove(account); }
};

TEST(AccountsWithoutAListing, OnlyTheBareNamesAreFound)
{
    UserDefaults defaults("asc-unlistable-" + QUuid::createUuid().toString(QUuid::Id128));
    const auto store = std::make_shared<UnlistableStore>();
    store->items.insert("asc_private_key_p8", "p");
    // An account with a UUID can only be discovered by listing, so this one stays unseen. The bare
    // names are fixed and can be read directly.
    store->items.insert("asc_issuer_id.0E0C1B7A-5B54-4F4E-9F51-8D8A3C1D2E01", "i");
    AppASCSettings settings(store, defaults, std::make_shared<ManualClock>(), [] { return ASCAPIClient {}; });
    EXPECT_EQ(settings.accounts(), (QList<ASCAccount> { { "", "Account 1" } }));
    EXPECT_EQ(settings.activeAccountID(), QString());
    EXPECT_TRUE(settings.rememberTargetApp());
    // Written straight to the defaults after the settings object was built; the next call must
    // pick it up. With no stored value the answer is true.
    defaults.setValue("asc.rememberTargetApp", false);
    EXPECT_FALSE(settings.rememberTargetApp());
}

} // namespace
