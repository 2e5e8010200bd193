// The Integrations page and the account sheet over real account settings, a keychain in
// memory and the fake App Store Connect.
#include "FakeConnectFixture.h"
#include "appstore/ASCAccountSheetModel.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/AppASCSettings.h"
#include "appstore/PublishTabModel.h"
#include "appstore/ui/ASCAccountSheet.h"
#include "appstore/ui/PublishTab.h"
#include "platform/UserDefaults.h"
#include "tests/support/FinishedTask.h"
#include "tests/translation/MemoryKeychain.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyles.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUuid>

namespace {

class SettingsPagesTest : public FakeConnectTest
{
protected:
    UserDefaults defaults { "asc-pages-" + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::shared_ptr<ASCKeychainStore> store = std::make_shared<ASCKeychainStore>(keychain);
    AppASCSettings settings { store, defaults, clock, [this] { return client; } };
    QTemporaryDir folder;

    QString pem() const { return QString::fromUtf8(account.key.privatePem); }
    // A sheet model whose credentials test goes to the fake.
    std::unique_ptr<ASCAccountSheetModel> sheet(std::optional<ASCAccount> editing = std::nullopt)
    {
        auto test = [this](QString issuer, QString key, QString privateKey) {
            return AppASCSettings::testCredentials(client, issuer, key, privateKey, clock, token);
        };
        return std::make_unique<ASCAccountSheetModel>(settings, *store, test, std::move(editing));
    }
    // What `label` shows a person: its text as written, or what its markup renders to.
    static QString shownText(const QLabel &label)
    {
        const Qt::TextFormat format = label.textFormat();
        if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label.text())))
            return label.text();
        QTextDocument rendered;
        rendered.setHtml(label.text());
        return rendered.toPlainText();
    }
    QString keyFile(const QByteArray &bytes)
    {
        const QString path = folder.filePath("AuthKey_TEST.p8");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(SettingsPagesTest, AnAccountIsStoredOnlyAfterItsCredentialsPass)
{
    auto add = sheet();
    add->issuerID = " " + account.issuerID + "\n";
    add->keyID = account.keyID;
    EXPECT_FALSE(add->canSave()) << "no key yet";
    add->readKeyFile(keyFile("-----BEGIN PRIVATE KEY-----\njunk\n-----END PRIVATE KEY-----\n"));
    ASSERT_TRUE(add->canSave());
    EXPECT_FALSE(finished(add->save()));
    ASSERT_TRUE(add->failure());
    EXPECT_TRUE(add->failure()->startsWith("Can't connect to App Store Connect. Nothing was saved. Check the Issuer "
                                           "ID, Key ID and key, then try again. (Invalid .p8 private key format.)"))
        << add->failure()->toStdString();
    EXPECT_TRUE(keychain.items.isEmpty());

    add->readKeyFile(keyFile(account.key.privatePem));
    EXPECT_FALSE(add->failure()) << "a good import clears the failure";
    EXPECT_TRUE(finished(add->save()));
    EXPECT_EQ(keychain.items.size(), 4);
    ASSERT_EQ(settings.accounts().size(), 1);
    EXPECT_EQ(settings.accounts().front().name, "Account 1");
    EXPECT_EQ(settings.activeAccountID(), settings.accounts().front().id);
    EXPECT_EQ(settings.privateKeyPEM(settings.accounts().front().id).value_or(QString()).trimmed(), pem().trimmed());
}

// A refusal that quotes markup is shown under the fields as written: no heading, no link.
TEST_F(SettingsPagesTest, TheSheetShowsTheServersRefusalAsWritten)
{
    const QString markup = "<h1 style='color:red'>x</h1><a href='y'>Sign in again</a>";
    fake.intercept = [&](const FakeAppStoreConnect::Request &) -> std::optional<FakeAppStoreConnect::Reply> {
        return FakeAppStoreConnect::error(409, "CONFLICT", "Refused", markup);
    };
    ASCAccountSheet view(sheet(), {});
    ASCAccountSheetModel &add = view.model();
    add.issuerID = account.issuerID;
    add.keyID = account.keyID;
    add.readKeyFile(keyFile(account.key.privatePem));
    EXPECT_FALSE(finished(add.save()));

    auto *note = view.findChild<SymbolLabel *>("ascAccount.note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->symbol(), "exclamationmark.triangle.fill");
    EXPECT_TRUE(note->text().startsWith("Can't connect to App Store Connect.")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(markup)) << note->text().toStdString();
    EXPECT_EQ(note->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(keychain.items.isEmpty());
}

TEST_F(SettingsPagesTest, EditingTheNameAloneNeedsNoCheckAndAKeyFileMustBeText)
{
    const ASCAccount made = settings.addAccount("Main", account.issuerID, account.keyID, pem());
    const auto before = fake.requests("GET", "/v1/apps").size();
    auto edit = sheet(made);
    edit->loadStoredValues();
    EXPECT_EQ(edit->issuerID, account.issuerID);
    EXPECT_TRUE(edit->hasStoredKey());
    EXPECT_FALSE(edit->credentialsChanged());
    edit->name = "Renamed";
    EXPECT_TRUE(finished(edit->save()));
    EXPECT_EQ(fake.requests("GET", "/v1/apps").size(), before);
    EXPECT_EQ(settings.accounts().front().name, "Renamed");

    edit->keyID = "OTHER";
    EXPECT_TRUE(edit->credentialsChanged());
    edit->readKeyFile(keyFile(QByteArray("\xff\xfe\x00", 3)));
    EXPECT_EQ(edit->failure(), "Can't read that file. Choose the .p8 you downloaded from App Store Connect.");
    EXPECT_FALSE(edit->keyFileName());
}

TEST_F(SettingsPagesTest, TheIntegrationsPageTestsTheActiveAccountAndClearsOnASwitch)
{
    PublishTabModel page(settings, defaults);
    EXPECT_FALSE(page.activeAccount());
    EXPECT_FALSE(page.hasCompleteCredentials());
    EXPECT_TRUE(page.rememberTargetApp()) << "absent reads as on";

    settings.addAccount("Main", account.issuerID, account.keyID, pem());
    finished(page.testConnection());
    EXPECT_EQ(page.testStatus(), "Success");

    const ASCAccount wrong = settings.addAccount("Wrong", "someone-else", account.keyID, pem());
    EXPECT_FALSE(page.testStatus()) << "a new active account clears the result";
    finished(page.testConnection());
    ASSERT_TRUE(page.testStatus());
    EXPECT_NE(*page.testStatus(), "Success");
    EXPECT_TRUE(page.testStatus()->contains("401")) << page.testStatus()->toStdString();

    EXPECT_TRUE(page.choose(PublishTabModel::addAccountTag));
    EXPECT_EQ(settings.activeAccountID(), wrong.id) << "choosing Add Account keeps the active one";
    page.removeActiveAccount();
    EXPECT_EQ(settings.accounts().size(), 1);
    page.removeActiveAccount();
    EXPECT_FALSE(page.activeAccount());
    page.setRememberTargetApp(false);
    EXPECT_FALSE(settings.rememberTargetApp());
}

// The connection test's failure reads as App Store Connect wrote it, quotes, ampersands and
// markup included.
TEST_F(SettingsPagesTest, TheConnectionTestShowsTheServersWordsAsWritten)
{
    settings.addAccount("Main", account.issuerID, account.keyID, pem());
    auto model = std::make_unique<PublishTabModel>(settings, defaults);
    PublishTabModel &page = *model;
    PublishTab tab(std::move(model), {});
    auto *status = tab.findChild<SymbolLabel *>("publish.status");
    ASSERT_TRUE(status);
    for (const QString &detail : { QString("The \"limit\" & \"cursor\" parameters don't match"),
             QString("<h1 style='color:red'>x</h1><a href='y'>Sign in again</a>") }) {
        SCOPED_TRACE(detail.toStdString());
        fake.intercept = [&](const FakeAppStoreConnect::Request &) -> std::optional<FakeAppStoreConnect::Reply> {
            return FakeAppStoreConnect::error(409, "CONFLICT", "Refused", detail);
        };
        finished(page.testConnection());
        ASSERT_TRUE(page.testStatus());
        EXPECT_TRUE(page.testStatus()->contains(detail)) << page.testStatus()->toStdString();
        EXPECT_EQ(shownText(*status->textLabel()).toStdString(), page.testStatus()->toStdString());
        EXPECT_TRUE(status->symbol().isEmpty());
    }
    fake.intercept = {};
    finished(page.testConnection());
    EXPECT_EQ(shownText(*status->textLabel()).toStdString(), "Success");
    EXPECT_EQ(status->symbol(), "checkmark.circle.fill");
}

// The Integrations page and the account sheet as drawn: each text in its style, the
// symbols beside the state they stand for, the spinner in the busy buttons' place.
TEST_F(SettingsPagesTest, ThePageAndTheSheetShowTheirStatesAsDesigned)
{
    settings.addAccount("Main", account.issuerID, account.keyID, pem());
    auto model = std::make_unique<PublishTabModel>(settings, defaults);
    PublishTabModel &page = *model;
    PublishTab::Services services;
    services.openDocumentation = [] {};
    PublishTab tab(std::move(model), services);
    tab.resize(520, 700);
    tab.show();
    const double body = tab.font().pointSizeF();
    const double callout = TextStyles::scale(TextStyles::Style::callout) * body;
    const double caption = TextStyles::scale(TextStyles::Style::caption) * body;
    for (const auto &[name, size] : { std::pair { "publish.intro", callout },
             std::pair { "publish.learnMore", callout }, std::pair { "publish.footer", caption } }) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(tab.findChild<QLabel *>(name)->font().pointSizeF(), size, 0.01);
    }
    auto *test = tab.findChild<QPushButton *>("publish.test");
    const int idleWidth = test->sizeHint().width();
    auto running = page.testConnection();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.isTesting());
    EXPECT_TRUE(test->findChild<QProgressBar *>("busyIndicator")->isVisible());
    EXPECT_TRUE(test->text().isEmpty());
    EXPECT_GE(test->width(), idleWidth);
    finished(std::move(running));
    EXPECT_FALSE(test->findChild<QProgressBar *>("busyIndicator")->isVisible());
    EXPECT_EQ(test->text(), "Test Connection");
    auto *status = tab.findChild<SymbolLabel *>("publish.status");
    EXPECT_NEAR(status->font().pointSizeF(), caption, 0.01);
    EXPECT_FALSE(status->symbolLabel()->pixmap().isNull());

    // Without accounts: the key symbol beside "No Accounts".
    page.removeActiveAccount();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tab.findChild<QLabel *>("publish.noAccountsSymbol")->pixmap().isNull());

    ASCAccountSheet addSheet(sheet(), {});
    addSheet.show();
    QCoreApplication::processEvents();
    const auto *title = addSheet.findChild<QLabel *>("ascAccount.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Add Account");
    EXPECT_NEAR(title->font().pointSizeF(), TextStyles::scale(TextStyles::Style::title2) * body, 0.01);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    auto *note = addSheet.findChild<SymbolLabel *>("ascAccount.note");
    EXPECT_EQ(note->symbol(), "lock.fill");
    EXPECT_NEAR(note->font().pointSizeF(), TextStyles::scale(TextStyles::Style::subheadline) * body, 0.01);
    const auto *divider = addSheet.findChild<QFrame *>("ascAccount.divider");
    const auto *save = addSheet.findChild<QPushButton *>("ascAccount.save");
    EXPECT_GT(divider->geometry().top(), note->geometry().bottom());
    EXPECT_EQ(save->geometry().top() - divider->geometry().bottom() - 1, 16);
    EXPECT_EQ(divider->width(), addSheet.width());
    auto *imported = addSheet.findChild<QLabel *>("ascAccount.keyImported");
    EXPECT_FALSE(imported->isVisible());
    // A long file name is cut in the middle and keeps its ".p8".
    const QString longName = QString("AuthKey_") + QString(60, QLatin1Char('X')) + ".p8";
    QFile::copy(keyFile(account.key.privatePem), folder.filePath(longName));
    addSheet.model().readKeyFile(folder.filePath(longName));
    QCoreApplication::processEvents();
    EXPECT_TRUE(imported->isVisible());
    EXPECT_EQ(imported->accessibleName(), "Key imported");
    const QString shown = addSheet.findChild<QLabel *>("ascAccount.keyStatus")->text();
    EXPECT_TRUE(shown.startsWith("AuthKey_")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".p8")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

TEST_F(SettingsPagesTest, TheWidgetsAskBeforeRemovingAndShowTheEmptyState)
{
    settings.addAccount("Main", account.issuerID, account.keyID, pem());
    int asked = 0;
    bool answer = false;
    PublishTab::Services services;
    services.confirmRemove = [&](QWidget *, const QString &name) {
        ++asked;
        EXPECT_EQ(name, "Main");
        return answer;
    };
    PublishTab tab(std::make_unique<PublishTabModel>(settings, defaults), services);
    auto *remove = tab.findChild<QPushButton *>("publish.remove");
    ASSERT_TRUE(remove);
    remove->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(settings.accounts().size(), 1) << "cancelled";
    answer = true;
    remove->click();
    EXPECT_TRUE(settings.accounts().isEmpty());
    EXPECT_FALSE(tab.findChild<QPushButton *>("publish.test")->isEnabled());
    EXPECT_TRUE(tab.findChild<QWidget *>("publish.noAccounts")->isVisibleTo(&tab));

    // The sheet's save stays off until both IDs and a key are there.
    ASCAccountSheet addSheet(sheet(), {});
    auto *save = addSheet.findChild<QPushButton *>("ascAccount.save");
    EXPECT_FALSE(save->isEnabled());
}

} // namespace
