/*
 * Drives a document window through a publish to a fake App Store Connect and then reads the fake's
 * records to see what arrived. The fixture points the client at the fake through the environment,
 * adds an account and opens a window on two screens, each with a German variant. One test imports
 * and edits texts before it sends them with the screenshots; the other publishes twice, after a
 * paste and after a duplicate. Both reach the form through openPublishForm and spin the event loop
 * between steps, because menus, uploads and outcomes arrive later than the clicks that ask for
 * them.
 */
#include "app/services/AppServices.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/GlimEditCommands.h"
#include "app/shell/ShellHooks.h"
#include "app/studio/VXStudioView.h"
#include "appstore/AppASCSettings.h"
#include "appstore/VXExporterASC.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "appstore/metadata/MetadataFetchModel.h"
#include "appstore/ui/VXExporterASCForm.h"
#include "appstore/ui/VXExporterASCSheet.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "platform/Clock.h"
#include "render/RenderServices.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/FakeAppStoreConnect.h"
#include "tests/support/FakeAscCatalogs.h"
#include "tests/support/FinishedTask.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// The running program's document window publishing to the fake App Store Connect: texts
// imported from it and edited, then screenshots and texts of two languages sent from the
// export sheet.
class PublishEndToEndTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared: the fake takes the clock, and `account`
    // refers to what the fake returned, so these three cannot be reordered.
    std::shared_ptr<Clock> clock = Clock::system();
    FakeAppStoreConnect fake { clock, FakeAppStoreConnect::forTheProcessSession() };
    FakeAppStoreConnect::Account &account = fake.addAccount();
    // Installed while the fixture is built, ahead of the document that SetUp makes. Each call of
    // the factory gives an engine a core of its own.
    ScopedServices<RenderServices> engines { [](RenderServices &services) {
        services.makeEngine = [](bool) { return std::make_shared<RenderEngine>(RenderEngineService::makeCore()); };
    } };
    // The document's texts in the full store, as the application installs it.
    ScopedServices<CanvasServices> canvas { [](CanvasServices &services) {
        services.makeAppStoreMetadataStore = [] { return std::make_shared<AppStoreMetadataStore>(); };
    } };
    // A copy of the process-wide hooks, taken before SetUp replaces them, so that TearDown can put
    // them back for the tests that follow.
    ShellHooks savedHooks = ShellHooks::current();
    std::shared_ptr<GlimmetDocument> document;
    // Turns null if the window is destroyed during a test, and TearDown then has nothing to close.
    QPointer<DocumentRoot> window;
    // Empty until SetUp has added the account, so TearDown removes only an account that exists.
    std::optional<QString> accountID;

    void SetUp() override
    {
        // The client's endpoint and trust come from the environment on first use.
        qputenv("GLIMMET_ASC_BASE_URL", fake.baseURL().toString().toUtf8());
        qputenv("GLIMMET_ASC_CA_FILE", fake.authorityFile().toUtf8());
        ShellHooks::current() = ShellHooks {};
        // The records are tied together by id: version "ver" belongs to "app", both localizations
        // belong to "ver", and the asset library "lib" is looked up by "app". A changed id has to
        // change in each place, in the tests too.
        fake.apps = { { "app", "com.example.app", "Example" } };
        fake.versions = { { "ver", "app", "2.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt } };
        fake.assetLibraries["app"] = "lib";
        fake.refData = { iPhoneCatalog() };
        fake.defaultProcessedSpecId = "iphone69";
        fake.appInfos = { { "info", "app", { "en-US", "de-DE" } } };
        fake.localizations = { { "loc-en", "ver", "en-US", QString("Imported English"), QString("Imported promo") },
            { "loc-de", "ver", "de-DE", QString("Importierte Beschreibung") } };
        AppASCSettings &asc = AppServices::ascSettings();
        accountID
            = asc.addAccount("End to end", account.issuerID, account.keyID, QString::fromUtf8(account.key.privatePem))
                  .id;
        asc.setActiveAccount(*accountID);

        document = GlimmetDocument::makeNew();
        document->setNeedsTemplateChooser(false);
        // Makes the plain artboards the English ones. With the de-DE variants below, the document
        // covers the same two locales as the fake.
        document->viewModel()->setBaseLanguageCode(QString("en-US"));
        VXCanvasViewModel::ArtboardList boards;
        // Fills the list as Screen 1, Screen 1 de, Screen 2, Screen 2 de: the four artboards that
        // the upload button counts later.
        for (int i = 0; i < 2; ++i) {
            VXArtboard::Init init;
            init.name = QString("Screen %1").arg(i + 1);
            init.size = { 1320.0f / 800.0f, 2868.0f / 800.0f };
            // The width is 1320 / 800 = 1.65, so screens placed 2 apart leave a gap of 0.35
            // between them.
            init.position = { float(i) * 2, 0, 0 };
            init.sizePresetID = QString("app_store_iphone");
            init.sequenceIndex = i;
            auto base = VXArtboard::make(init);
            boards.push_back(base);
            // Copied from the base's values, so size, position, preset and sequence index agree;
            // the name, language and parent set it apart.
            VXArtboard::Init variant = init;
            variant.name += " de";
            variant.variation = VXVariation { VXVariationKind::language, "de-DE" };
            // The base has to be made first, as the variant refers to it by id.
            variant.parentID = base->id();
            boards.push_back(VXArtboard::make(variant));
        }
        document->viewModel()->setArtboards(boards);
        window = new DocumentRoot(document, {});
        window->show();
    }
    void TearDown() override
    {
        // The window closes and its pending events run before the account and the hooks go, so
        // that nothing it still does meets a changed setup.
        if (window)
            window->close();
        QApplication::processEvents();
        if (accountID)
            AppServices::ascSettings().removeAccount(*accountID);
        ShellHooks::current() = savedHooks;
    }
    QString jwt() const
    {
        return AppServices::ascSettings().makeJWT(accountID.value_or(QString()), AppASCSettings::tokenLifetime);
    }
    std::shared_ptr<AppStoreMetadataStore> store() const
    {
        // Null when the document holds another kind of store, which the first test asserts against
        // before using it.
        return std::dynamic_pointer_cast<AppStoreMetadataStore>(document->appStoreMetadata());
    }
    const FakeAppStoreConnect::Localization *localization(const QString &locale) const
    {
        // Taken by reference, since the address of an entry is returned: it points into the fake's
        // own list and holds only while that list is unchanged. An unknown locale gives null.
        for (const auto &entry : fake.localizations) {
            if (entry.locale == locale)
                return &entry;
        }
        return nullptr;
    }
    // The studio's export sheet on its App Store Connect form, with the fake's app chosen
    // and every language selected.
    void openPublishForm(QDialog *&exporter, VXExporterASCSheet *&publish)
    {
        // Results come back through the parameters because ASSERT macros need a function returning
        // void. A failed ASSERT leaves only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        window->studio()->uploadToAppStoreConnect();
        ASSERT_TRUE(TestSupport::spinUntil([&] {
            // Looked up again on each turn, as the dialog may not exist yet; one that exists but
            // is hidden does not count.
            exporter = window->findChild<QDialog *>("studio.exportSheet");
            return exporter && exporter->isVisible();
        }));
        publish = exporter->findChild<VXExporterASCSheet *>();
        ASSERT_TRUE(publish);
        const auto sheet = publish->sheet();
        auto *appMenu = publish->findChild<QToolButton *>("publishSheet.appMenu");
        ASSERT_TRUE(TestSupport::spinUntil([&] { return !sheet->ascApps().isEmpty() && appMenu->isEnabled(); }));
        // Has to come before item(), which searches the actions the menu holds at that moment.
        publish->form()->prepareMenus();
        ASSERT_TRUE(item(appMenu, "Example (com.example.app)"));
        item(appMenu, "Example (com.example.app)")->trigger();
        // Both conditions are needed: the version may be set while the platforms are still
        // loading.
        ASSERT_TRUE(TestSupport::spinUntil(
            [&] { return sheet->selectedVersionID() == QString("ver") && !sheet->isLoadingPlatforms(); }, 20'000));
        // Prepared once more, now that the chosen app has its version, before the language menu is
        // searched.
        publish->form()->prepareMenus();
        QAction *selectAll = item(publish->findChild<QToolButton *>("publishSheet.localizationMenu"), "Select All");
        ASSERT_TRUE(selectAll);
        selectAll->trigger();
    }
    // The screenshots the fake holds in the localization.
    int iPhoneScreenshots(const QString &localizationID) const
    {
        int screenshots = 0;
        // Placements of another group add nothing, so a screenshot filed under the wrong device
        // lowers the count.
        for (const auto &placement : fake.placementsOf(localizationID))
            screenshots += placement.group == "IPHONE_69" ? 1 : 0;
        return screenshots;
    }
    static QAction *item(QToolButton *button, const QString &title)
    {
        // The title has to match in full; null when no action has it, so callers assert before
        // they trigger.
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
};

TEST_F(PublishEndToEndTest, TextsImportedAndEditedAndScreenshotsOfTwoLanguagesArePublishedFromTheExportSheet)
{
    const auto texts = store();
    ASSERT_TRUE(texts) << "the full store is installed";
    // Import each language's description as the import sheet does, then edit.
    const MetadataFetchService service = MetadataFetchService::live();
    // Pairs the store's key with the server's locale. English is the base language and has no key
    // of its own: its text is read back under `baseKey` below, the German one under "de-DE".
    for (const auto &[key, locale] : { std::pair<std::optional<QString>, QString> { std::nullopt, "en-US" },
             std::pair<std::optional<QString>, QString> { QString("de-DE"), "de-DE" } }) {
        const auto imported = finished(service.metadata(jwt(), "ver", locale, CancellationToken()));
        ASSERT_TRUE(imported) << locale.toStdString();
        texts->importText(imported->description, AppStoreMetadataField::description, key, *window->undoCoordinator());
    }
    // A copy, so the edit reaches the store only through setEntry. English gains a new text and
    // German has its imported one extended, which covers both an added and a changed field.
    AppStoreMetadataEntry english = texts->entries().at(AppStoreMetadataStoring::baseKey);
    EXPECT_EQ(english.description, "Imported English");
    english.whatsNew = "Edited: faster exports.";
    texts->setEntry(AppStoreMetadataStoring::baseKey, english);
    AppStoreMetadataEntry german = texts->entries().at("de-DE");
    german.description += " (bearbeitet)";
    texts->setEntry("de-DE", german);

    QDialog *exporter = nullptr;
    VXExporterASCSheet *publish = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPublishForm(exporter, publish));
    const auto sheet = publish->sheet();
    auto *both = publish->findChild<QToolButton *>("publishSheet.uploadMode.both");
    ASSERT_TRUE(both);
    both->click();
    auto *button = publish->findChild<QPushButton *>("publishSheet.publishButton");
    // Two screens in two languages make 4. The text is awaited with the enabled state, so the
    // click cannot come while the count is still another one.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return button->text() == "Upload 4 Artboards" && button->isEnabled(); }));

    button->click();
    ASSERT_TRUE(TestSupport::spinUntil([&] { return publish->showsPublishingScreen(); }));
    auto *close = exporter->findChild<QToolButton *>("exportSheet.close");
    // No events run between the wait and this check, so it sees the publish under way; the sheet
    // must not be closed until Done has been pressed.
    EXPECT_FALSE(close->isEnabled());
    // The outcome is empty while the run goes on, so having a value marks its end, whether it
    // succeeded or failed.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return sheet->publishOutcome().has_value(); }));
    const auto outcome = *sheet->publishOutcome();
    EXPECT_TRUE(outcome.success) << outcome.message.toStdString();
    EXPECT_EQ(outcome.uploadedCount, 4);
    // The outcome screen counts them.
    auto *counted = publish->findChild<QLabel *>("publishing.sessionCount");
    ASSERT_TRUE(counted);
    // Waited for rather than read at once, as the label may reach its number after the outcome is
    // set.
    EXPECT_TRUE(TestSupport::spinUntil([&] { return counted->text() == "4"; })) << counted->text().toStdString();
    // The fake holds the texts and two screenshots per language.
    EXPECT_EQ(localization("en-US")->whatsNew, QString("Edited: faster exports."));
    EXPECT_EQ(localization("de-DE")->description, QString("Importierte Beschreibung (bearbeitet)"));
    for (const QString &id : { QString("loc-en"), QString("loc-de") })
        EXPECT_EQ(iPhoneScreenshots(id), 2) << id.toStdString();

    auto *done = publish->findChild<QPushButton *>("publishing.done");
    ASSERT_TRUE(done);
    done->click();
    // Done leads back to the form, and with that the sheet can be closed again.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !publish->showsPublishingScreen(); }));
    EXPECT_TRUE(close->isEnabled());
}

// The first screen copied and pasted, or duplicated, through the Edit menu comes with
// its German variant: the form counts it in both languages and the run places it in both.
TEST_F(PublishEndToEndTest, APastedOrDuplicatedScreenIsPublishedInEveryLanguage)
{
    struct Case {
        const char *name;
        // Runs the edit on whatever is selected; it has to add one screen and its variant in a
        // single undo step, as the round is taken back with one undo.
        std::function<void(GlimEditCommands &)> make;
    };
    const Case cases[] = {
        { "copied and pasted",
            [](GlimEditCommands &edit) {
                edit.copy();
                edit.paste();
            } },
        { "duplicated", [](GlimEditCommands &edit) { edit.duplicate(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto &viewModel = *document->viewModel();
        // Only the first base screen is selected, not its variant. That the count still goes from
        // 4 to 6 shows the variant came along.
        viewModel.assignSelection({ VXSelection::artboard(viewModel.artboards().front()->id()) });
        GlimEditCommands edit(document->viewModel(), nullptr);
        c.make(edit);
        QApplication::processEvents();
        ASSERT_EQ(viewModel.artboards().size(), 6u);

        QDialog *exporter = nullptr;
        VXExporterASCSheet *publish = nullptr;
        ASSERT_NO_FATAL_FAILURE(openPublishForm(exporter, publish));
        auto *button = publish->findChild<QPushButton *>("publishSheet.publishButton");
        auto *eligible = publish->findChild<QLabel *>("publishSheet.eligibleSummary");
        // Every language selected: more than the three source screenshots.
        ASSERT_TRUE(
            TestSupport::spinUntil([&] { return button->isEnabled() && button->text() != "Upload 3 Artboards"; }));
        // The wait above accepts any count but 3, so a wrong one is reported here with its text
        // instead of running into the time limit.
        EXPECT_EQ(eligible->text(), "6 Screenshots Eligible");
        EXPECT_EQ(button->text(), "Upload 6 Artboards");
        button->click();
        ASSERT_TRUE(TestSupport::spinUntil([&] { return publish->sheet()->publishOutcome().has_value(); }));
        const auto outcome = *publish->sheet()->publishOutcome();
        EXPECT_TRUE(outcome.success) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.startsWith("6/6 successful")) << outcome.message.toStdString();
        // Two screens and the copy make 3 in each language. The second round also expects 3
        // although the fake still holds the first round's screenshots, so a publish has to replace
        // them and not add to them.
        for (const QString &id : { QString("loc-en"), QString("loc-de") })
            EXPECT_EQ(iPhoneScreenshots(id), 3) << id.toStdString();

        // Done comes first, because the close button is disabled on the publishing screen.
        publish->findChild<QPushButton *>("publishing.done")->click();
        exporter->findChild<QToolButton *>("exportSheet.close")->click();
        ASSERT_TRUE(TestSupport::spinUntil([&] { return !exporter->isVisible(); }));
        // One step takes back the copy with its variant, from 6 to 4, so the next case starts from
        // the same document.
        window->undoCoordinator()->undo();
        QApplication::processEvents();
        ASSERT_EQ(viewModel.artboards().size(), 4u);
    }
}

} // namespace
