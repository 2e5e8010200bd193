/*
 * Drives the import sheet through its buttons and checks what reaches the metadata store and the
 * undo history. With an account in the settings, the sheet reads apps, versions and texts from the
 * fake service; applying writes the fetched text to the store as a step of the document's undo. A
 * test prepares the fake's data, opens the sheet and lets it settle before looking at a widget,
 * and settles again after a change that starts another load. Layout, fonts and the empty app list
 * are checked on the same sheet.
 */
#include "../FakeConnectFixture.h"
#include "DocumentUndo.h"
#include "appstore/ASCKeychainStore.h"
#include "appstore/AppASCSettings.h"
#include "appstore/ui/VXMetadataFetchSheet.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/support/SpinUntil.h"
#include "tests/translation/MemoryKeychain.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyles.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUuid>

namespace {

// The import sheet of the German description, against the fake App Store Connect, with
// the account settings of the application over a keychain in memory.
class MetadataImportSheetTest : public FakeConnectTest
{
protected:
    // The random suffix gives each test its own settings, so an account or default app saved by
    // one cannot show up in another.
    UserDefaults defaults { QStringLiteral("metadata-sheet-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    // Members are built in the order they are declared, so the defaults and the keychain have to
    // stand above the settings that are constructed from them.
    AppASCSettings asc { std::make_shared<ASCKeychainStore>(keychain, QStringLiteral("app.glimmet.asc")), defaults,
        clock, [] { return ASCAPIClient {}; } };
    std::shared_ptr<AppStoreMetadataStore> store = std::make_shared<AppStoreMetadataStore>();
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(Scheduler::mainThread());
    DocumentUndo document { undo };
    int integrationsOpened = 0;

    void SetUp() override
    {
        // With grouping by event off, an import forms its own undo step without waiting for a turn
        // of the event loop.
        undo->setGroupsByEvent(false);
        fake.apps.push_back({ "app-a", "com.example.a", "Example" });
        fake.versions.push_back({ "v19", "app-a", "1.9", "IOS", QString("READY_FOR_SALE"), std::nullopt });
        fake.localizations.push_back({ "loc19", "v19", "de-DE", QString("Beschreibung"), QString(""), QString("") });
        // The local "Alt" differs from the remote "Beschreibung", so a loaded sheet starts with a
        // replacement to offer.
        store->setEntry(AppStoreMetadataEntry { "Alt", "", "" }, QString("de-DE"));
    }
    // Builds the sheet for the German description. A null coordinator leaves loading intact but
    // makes the sheet refuse to replace text. The environment holds a plain pointer to the
    // settings and callbacks into the fixture, so the sheet must not outlive the test that owns
    // it.
    std::unique_ptr<VXMetadataFetchSheet> sheet(std::shared_ptr<UndoCoordinator> undoCoordinator)
    {
        MetadataFetchRequest request;
        request.field = AppStoreMetadataField::description;
        request.language = QString("de-DE");
        request.sourceLanguage = "en";
        request.languageLabel = "German";
        VXMetadataFetchSheet::Environment environment;
        environment.asc = &asc;
        environment.undoCoordinator = std::move(undoCoordinator);
        environment.openIntegrations = [this] { ++integrationsOpened; };
        environment.service = MetadataFetchService::live([this] { return client; });
        return std::make_unique<VXMetadataFetchSheet>(request, store, environment);
    }
    // The default bundle ID matches the fake's one app, so the sheet selects it and goes on to its
    // version and text without a choice in the pickers.
    void addAccount()
    {
        asc.addAccount("Main", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem));
        asc.setDefaultBundleID("com.example.a");
    }
    // Waits for the model to stop loading, then runs the event loop three more times so that
    // queued updates reach the widgets. It returns at once if no load has begun, so whatever
    // starts one must have been processed before the call. It is void because the ASSERT macros
    // need that.
    static void settle(const VXMetadataFetchSheet &shown)
    {
        ASSERT_TRUE(TestSupport::spinUntil([&] { return !shown.model()->isLoading(); }));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static QPushButton *applyButton(const VXMetadataFetchSheet &shown)
    {
        return shown.findChild<QPushButton *>("metadata.fetch.apply");
    }
};

TEST_F(MetadataImportSheetTest, WithoutCredentialsItAsksForThemAndReadsNothing)
{
    const auto shown = sheet(document.coordinator);
    settle(*shown);
    EXPECT_FALSE(shown->credentialsAvailable());
    // Page 0 of the stack is the prompt to connect an account.
    EXPECT_EQ(shown->findChild<QStackedWidget *>()->currentIndex(), 0);
    EXPECT_FALSE(applyButton(*shown)->isEnabled());
    EXPECT_TRUE(fake.log().empty());
    shown->findChild<QPushButton *>("metadata.fetch.openIntegrations")->click();
    EXPECT_EQ(integrationsOpened, 1);

    // Completing an account in Integrations connects the open sheet.
    addAccount();
    // Lets the account change reach the sheet first. Otherwise settle could find the model idle
    // before the new load starts and return too early.
    QCoreApplication::processEvents();
    settle(*shown);
    EXPECT_TRUE(shown->credentialsAvailable());
    EXPECT_EQ(shown->model()->preview(), QString("Beschreibung"));
    EXPECT_TRUE(applyButton(*shown)->isEnabled());
}

TEST_F(MetadataImportSheetTest, ApplyImportsAsOneUndoStepAndCloses)
{
    addAccount();
    const auto shown = sheet(document.coordinator);
    settle(*shown);
    EXPECT_EQ(applyButton(*shown)->text(), "Import Description");
    EXPECT_TRUE(shown->canReplace());

    // A local edit first turns Apply into a review.
    store->setEntry(AppStoreMetadataEntry { "Edited", "", "" }, QString("de-DE"));
    settle(*shown);
    EXPECT_EQ(shown->applyTitle(), "Review Current Text");
    // This click only takes "Edited" as the reviewed text; the store keeps it, and the title goes
    // back to the import wording for a second click.
    applyButton(*shown)->click();
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Edited");
    settle(*shown);
    EXPECT_EQ(shown->applyTitle(), "Import Description");

    applyButton(*shown)->click();
    EXPECT_EQ(shown->result(), QDialog::Accepted);
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Beschreibung");
    // An assertion that stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(store->fetchSource());
    EXPECT_EQ(store->fetchSource()->appID, "app-a");
    EXPECT_EQ(undo->undoActionName(), "Import Description");
    undo->undo();
    // Undo returns to the text just before the import, "Edited", not to the "Alt" the fixture
    // began with.
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Edited");
}

TEST_F(MetadataImportSheetTest, WithoutAnUndoManagerNothingIsReplaced)
{
    addAccount();
    const auto shown = sheet(nullptr);
    settle(*shown);
    EXPECT_FALSE(shown->canReplace());
    EXPECT_FALSE(applyButton(*shown)->isEnabled());
    // Called directly, past the disabled button, to show that apply itself refuses without a
    // coordinator.
    shown->apply();
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Alt");
}

TEST_F(MetadataImportSheetTest, AnEmptyTextInAppStoreConnectOffersToClearAndEqualTextsAreUpToDate)
{
    fake.localizations[0].description = QString("");
    addAccount();
    const auto shown = sheet(document.coordinator);
    settle(*shown);
    // An empty remote text counts as a found text, not a missing one: replacing "Alt" with "" is
    // offered under its own title.
    EXPECT_EQ(shown->applyTitle(), "Clear Description");
    fake.localizations[0].description = QString("Alt");
    // The sheet keeps what it has read, so a change in the fake shows up only after another load.
    // Now both sides are "Alt" and there is nothing to apply.
    shown->retry();
    settle(*shown);
    EXPECT_FALSE(applyButton(*shown)->isEnabled());
}

} // namespace

namespace {

// The sheet as drawn: the connect prompt with its symbol, the line 5 points under the
// title, the notes in the callout size, the divider over the apply button, the loading
// indicator and the up-to-date label with its check mark.
TEST_F(MetadataImportSheetTest, ItsPartsStandAndReadAsDesigned)
{
    const auto shown = sheet(nullptr);
    shown->resize(560, 700);
    // The sheet has to be shown, since isVisible is false for children of a hidden window and the
    // geometry checks below need a finished layout.
    shown->show();
    settle(*shown);
    const auto *symbol = shown->findChild<QLabel *>("metadata.fetch.connectSymbol");
    ASSERT_TRUE(symbol);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_FALSE(symbol->pixmap().isNull());

    const auto *loading = shown->findChild<QWidget *>("metadata.fetch.loading");
    // findChild also finds hidden widgets, so the indicator can be checked after loading has
    // ended.
    EXPECT_TRUE(loading->findChild<QProgressBar *>());
    EXPECT_GE(loading->minimumHeight(), 160);

    addAccount();
    QCoreApplication::processEvents();
    settle(*shown);
    const auto *title = shown->findChild<QLabel *>("metadata.fetch.title");
    const auto *close = shown->findChild<QPushButton *>("metadata.fetch.close");
    const auto *subtitle = shown->findChild<QLabel *>("metadata.fetch.subtitle");
    const int rowBottom = std::max(title->geometry().bottom(), close->geometry().bottom());
    // QRect::bottom is top + height - 1, hence the extra 1. A row from 12 with height 28 ends at
    // 39; a subtitle starting at 45 then leaves 45 - 39 - 1 = 5. The taller of title and close
    // button sets the row's end.
    EXPECT_EQ(subtitle->geometry().top() - rowBottom - 1, 5);
    EXPECT_EQ(close->size(), QSize(28, 28));
    // The title in the title-2 style of the sheet's body text, at semibold.
    EXPECT_NEAR(
        title->font().pointSizeF(), TextStyles::scale(TextStyles::Style::title2) * shown->font().pointSizeF(), 0.01);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);

    const double callout = TextStyles::scale(TextStyles::Style::callout) * shown->font().pointSizeF();
    for (const char *name : { "metadata.fetch.busyNote", "metadata.fetch.undoNote", "metadata.fetch.error" }) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(shown->findChild<QLabel *>(name)->font().pointSizeF(), callout, 0.01);
    }
    const auto *undoNote = shown->findChild<QLabel *>("metadata.fetch.undoNote");
    const auto *divider = shown->findChild<QFrame *>("metadata.fetch.divider");
    const auto *apply = applyButton(*shown);
    EXPECT_TRUE(undoNote->isVisible());
    // geometry is relative to the parent widget, so these comparisons hold only while the note,
    // the divider and the button share one parent.
    EXPECT_GT(divider->geometry().top(), undoNote->geometry().bottom());
    EXPECT_GT(apply->geometry().top(), divider->geometry().bottom());

    fake.localizations[0].description = QString("Alt");
    shown->retry();
    settle(*shown);
    const auto *upToDate = shown->findChild<SymbolLabel *>("metadata.fetch.upToDate");
    EXPECT_TRUE(upToDate->isVisible());
    EXPECT_EQ(upToDate->symbol(), "checkmark.circle");
    EXPECT_EQ(upToDate->text(), "Already up to date");
}

TEST_F(MetadataImportSheetTest, AKeyThatSeesNoAppsSaysSoWithThePickersOff)
{
    // The version and its text stay in the fake, but with no app to select the sheet cannot lead
    // to them, so all three pickers are off.
    fake.apps.clear();
    addAccount();
    const auto shown = sheet(document.coordinator);
    settle(*shown);
    EXPECT_EQ(shown->emptyStateMessage(),
        "No apps are available to this API key. Check its app access in App Store Connect.");
    EXPECT_FALSE(shown->findChild<QComboBox *>("metadata.fetch.app")->isEnabled());
    EXPECT_FALSE(shown->findChild<QComboBox *>("metadata.fetch.platform")->isEnabled());
    EXPECT_FALSE(shown->findChild<QComboBox *>("metadata.fetch.version")->isEnabled());
}

} // namespace
