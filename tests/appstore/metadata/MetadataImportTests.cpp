/*
 * Tests the model behind the import without any widgets: loading apps, versions and a preview from
 * the fake service, then applying that preview to the store. Loads are started with run and finish
 * on the event loop, so a test settles the model before reading its lists, preview or error. An
 * apply compares the store's text with the text last reviewed and succeeds only with a
 * coordinator, leaving one undo step. Further tests cover name order, status titles, error texts
 * and a late answer from a superseded load.
 */
#include "../FakeConnectFixture.h"
#include "DocumentUndo.h"
#include "appstore/metadata/MetadataFetchModel.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "tests/support/NameOrderCases.h"
#include "tests/support/SpinUntil.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>

namespace {

using Version = ASCAPIClient::VersionItem;

// An import of the German description against the fake App Store Connect.
class MetadataImportTest : public FakeConnectTest
{
protected:
    std::shared_ptr<AppStoreMetadataStore> store = std::make_shared<AppStoreMetadataStore>();
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(Scheduler::mainThread());
    DocumentUndo document { undo };

    void SetUp() override
    {
        undo->setGroupsByEvent(false);
        // The apps go in out of order on purpose: "Beta 9" has to come before "beta 10", which
        // needs numbers compared by value and case ignored.
        fake.apps.push_back({ "app-b", "com.example.b", "beta 10" });
        fake.apps.push_back({ "app-a", "com.example.a", "Beta 9" });
        fake.versions.push_back({ "v19", "app-a", "1.9", "IOS", QString("READY_FOR_SALE"), std::nullopt });
        fake.versions.push_back({ "v20", "app-a", "2.0", "IOS", QString("PREPARE_FOR_SUBMISSION"), std::nullopt });
        // 1.10 is newer than 1.9 by number though not by plain text order. Its two states also
        // disagree, and the first one decides: it reads as a previous release, not as live.
        fake.versions.push_back({ "v110", "app-a", "1.10", "IOS", QString("REPLACED_WITH_NEW_VERSION"),
            QString("READY_FOR_DISTRIBUTION") });
        // Also live and with the highest number, but on another platform, so it must not appear in
        // the iOS list or be selected there.
        fake.versions.push_back({ "vmac", "app-a", "3.0", "MAC_OS", QString("READY_FOR_SALE"), std::nullopt });
        fake.localizations.push_back(
            { "loc19", "v19", "de-DE", QString("Beschreibung"), QString("Werbung"), QString("Neu") });
        fake.localizations.push_back({ "loc20", "v20", "de-DE", QString(""), std::nullopt, std::nullopt });
        store->setEntry(AppStoreMetadataEntry { "Alt", "", "" }, QString("de-DE"));
    }

    // Makes a model for one language and field. No language means the base language, whose store
    // locale is then derived from the source language. The model gets its token through a callback
    // into the fixture, which therefore has to outlive it.
    std::shared_ptr<MetadataFetchModel> model(std::optional<QString> language = QString("de-DE"), QString source = "en",
        AppStoreMetadataField field = AppStoreMetadataField::description)
    {
        MetadataFetchRequest request;
        request.field = field;
        request.language = std::move(language);
        request.sourceLanguage = std::move(source);
        request.languageLabel = "German";
        return MetadataFetchModel::make(
            request, *store, MetadataFetchService::live([this] { return client; }), [this] { return jwt(); });
    }
    // Waits for the current load to end. This works right after run because run marks the model as
    // loading before it returns.
    static void settle(const MetadataFetchModel &m)
    {
        ASSERT_TRUE(TestSupport::spinUntil([&] { return !m.isLoading(); }));
    }
};

TEST_F(MetadataImportTest, NewestVersionsFirstWithTheLiveOnePreviewed)
{
    const auto m = model();
    m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    EXPECT_TRUE(m->isLoading());
    settle(*m);
    ASSERT_EQ(m->apps().size(), 2u);
    EXPECT_EQ(m->apps()[0].name, "Beta 9");
    EXPECT_EQ(m->appID(), "app-a");
    QStringList order;
    for (const Version &version : m->versions())
        order << version.versionString + ":" + metadataVersionStatusTitle(version);
    EXPECT_EQ(order, (QStringList { "2.0:Prepare for Submission", "1.10:Previous Release", "1.9:Live" }));
    // The selected version is the live 1.9, not the newest, 2.0, which is still being prepared and
    // has an empty German description.
    EXPECT_EQ(m->versionID(), "v19");
    EXPECT_EQ(m->preview(), QString("Beschreibung"));
    EXPECT_FALSE(m->error());
}

TEST_F(MetadataImportTest, AppsComeAsTheFileBrowserOrdersNamesInTheUsersLocale)
{
    fake.apps.clear();
    for (const QString &name : TestSupport::mixedNames) {
        // Taken before the push, so the IDs run app-0, app-1 and so on and stay distinct even if
        // two names are alike.
        const QString number = QString::number(fake.apps.size());
        fake.apps.push_back({ "app-" + number, "com.example.app" + number, name });
    }
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        // The default locale has to be in force before the model is made and sorts; it lasts for
        // one row, so the next one starts clean.
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        const auto m = model();
        // A bundle ID that no app has, which leaves no app selected and keeps the test to the
        // order of the list.
        m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.none"));
        settle(*m);
        QStringList names;
        for (const auto &app : m->apps())
            names << app.name;
        EXPECT_EQ(names, row.standardOrder);
    }
}

TEST_F(MetadataImportTest, StatusTitles)
{
    // The second state counts when the first is missing. A state without its own wording is split
    // at the underscores and each word capitalised, as in "Waiting For Export Compliance", while
    // the list test expects a small "for" in "Prepare for Submission". With neither state the
    // title is a fixed text.
    const std::vector<std::pair<Version, QString>> rows {
        { { "1", "1", "IOS", QString("READY_FOR_SALE"), std::nullopt }, "Live" },
        { { "1", "1", "IOS", std::nullopt, QString("READY_FOR_DISTRIBUTION") }, "Live" },
        { { "1", "1", "IOS", QString("METADATA_REJECTED"), std::nullopt }, "Rejected" },
        { { "1", "1", "IOS", QString("DEVELOPER_REMOVED_FROM_SALE"), std::nullopt }, "Removed from Sale" },
        { { "1", "1", "IOS", QString("WAITING_FOR_EXPORT_COMPLIANCE"), std::nullopt },
            "Waiting For Export Compliance" },
        { { "1", "1", "IOS", std::nullopt, std::nullopt }, "Unknown Status" },
    };
    for (const auto &[version, title] : rows)
        EXPECT_EQ(metadataVersionStatusTitle(version), title) << title.toStdString();
}

TEST_F(MetadataImportTest, TheTwoErrorTexts)
{
    // "tlh" maps to no store locale, so the load ends with an error and no preview. "fr" below
    // does map, to fr-FR, but the selected version has no text for it, which gives the other
    // message.
    auto noLocale = model(QString("tlh"));
    noLocale->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*noLocale);
    EXPECT_EQ(noLocale->error(), QString("This document language has no supported App Store Connect locale."));
    EXPECT_FALSE(noLocale->preview());

    // The base language takes its locale from the document's source language.
    auto base = model(std::nullopt, "fr");
    base->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*base);
    EXPECT_EQ(base->error(),
        QString("This version has no metadata for fr-FR. Choose another version or add this "
                "language in App Store Connect."));
}

TEST_F(MetadataImportTest, AFailedListShowsTheClientsWordsAndKeepsWhatLoaded)
{
    // The fault hits the second request of the load, after the app list has arrived: both apps
    // stay listed and the versions stay empty.
    fake.fault("GET", "/v1/apps/app-a/appStoreVersions", { FakeAppStoreConnect::error(500, "ERR", "Broken") });
    const auto m = model();
    m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*m);
    EXPECT_EQ(m->apps().size(), 2u);
    ASSERT_TRUE(m->error());
    EXPECT_FALSE(m->error()->isEmpty());
    EXPECT_TRUE(m->versions().empty());
}

// Answers with the entry once the timer fires. The entry is taken by value so that it lives in the
// coroutine's frame across the wait; the timer is a plain pointer and must still exist when it
// fires.
QCoro::Task<std::optional<AppStoreMetadataEntry>> heldBack(QTimer *gate, AppStoreMetadataEntry entry)
{
    co_await qCoro(gate, &QTimer::timeout);
    co_return entry;
}

TEST_F(MetadataImportTest, ASupersededLoadLeavesNoTrace)
{
    QTimer gate;
    gate.setSingleShot(true);
    MetadataFetchService service = MetadataFetchService::live([this] { return client; });
    // Kept before the member is replaced, so the wrapper below can pass other versions on to the
    // real call.
    const auto liveMetadata = service.metadata;
    // The first version's text comes back only once the second one's is in.
    service.metadata = [&gate, liveMetadata](QString jwt, QString versionID, QString locale, CancellationToken token) {
        if (versionID == "v20")
            return heldBack(&gate, AppStoreMetadataEntry { "Stale", "", "" });
        return liveMetadata(std::move(jwt), std::move(versionID), std::move(locale), std::move(token));
    };
    MetadataFetchRequest request;
    request.language = QString("de-DE");
    const auto m = MetadataFetchModel::make(request, *store, service, [this] { return jwt(); });
    m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*m);
    m->setVersionID("v20");
    m->run(MetadataFetchModel::loadPreview());
    m->setVersionID("v19");
    m->run(MetadataFetchModel::loadPreview());
    // Settles although v20's answer is still held back, so the loading state follows the newest
    // load and not every load ever started.
    settle(*m);
    EXPECT_EQ(m->preview(), QString("Beschreibung"));
    bool released = false;
    QObject::connect(&gate, &QTimer::timeout, [&] { released = true; });
    // A zero timeout fires only when the event loop runs, so nothing is released before the wait
    // below. The extra event round after it gives the stale text time to arrive and overwrite the
    // preview, if it could.
    gate.start(0);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return released; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m->preview(), QString("Beschreibung"));
    // Cancelling also discards a preview that had already loaded.
    m->cancel();
    EXPECT_FALSE(m->preview());
    EXPECT_FALSE(m->isLoading());
}

TEST_F(MetadataImportTest, ARememberedSourceThatIsGoneFallsBackToTheBundle)
{
    const auto m = model();
    // Neither the remembered app ID nor the bundle ID is in the list. That leaves the selection
    // empty and loads no versions, but it is not reported as an error.
    m->run(MetadataFetchModel::loadApps(AppStoreMetadataStore::FetchSource { "gone", "IOS", 0 }, "nothing"));
    settle(*m);
    EXPECT_EQ(m->apps().size(), 2u);
    EXPECT_EQ(m->appID(), "");
    EXPECT_TRUE(m->versions().empty());
    EXPECT_FALSE(m->error());
}

TEST_F(MetadataImportTest, ApplyReviewsChangedTextFirstAndUndoesAsImportDescription)
{
    const auto m = model();
    m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*m);

    // The third argument says that a translation of this language is running, which blocks the
    // import whatever the texts are.
    EXPECT_FALSE(m->apply(*store, document.coordinator, true, 7));
    EXPECT_EQ(m->error(), QString("Wait for this language’s translation to finish before replacing its text."));

    store->setEntry(AppStoreMetadataEntry { "Edited", "", "" }, QString("de-DE"));
    EXPECT_FALSE(m->apply(*store, document.coordinator, false, 7));
    EXPECT_EQ(m->error(), QString("The local text changed. Review the current text before replacing it."));
    // Makes "Edited" the reviewed text, against which the next apply checks the store. Without
    // this call apply would go on refusing.
    m->reviewCurrentText(*store);
    EXPECT_TRUE(m->showingUpdatedText());
    EXPECT_EQ(m->reviewedText(), "Edited");

    // An import is always a step: without the document's coordinator nothing is replaced.
    EXPECT_FALSE(m->apply(*store, nullptr, false, 7));
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Edited");

    EXPECT_TRUE(m->apply(*store, document.coordinator, false, 7));
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Beschreibung");
    // The last argument of apply, 7, is stored with the app and platform as the remembered source.
    EXPECT_EQ(store->fetchSource(), (AppStoreMetadataStore::FetchSource { "app-a", "IOS", 7 }));
    EXPECT_EQ(undo->undoActionName(), "Import Description");
    undo->undo();
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Edited");
    undo->redo();
    EXPECT_EQ(store->entry(QString("de-DE")).description, "Beschreibung");
}

TEST_F(MetadataImportTest, TextsOfALanguageAddedAsLowerCaseChineseAreFound)
{
    fake.localizations.push_back({ "loczh", "v19", "zh-Hans", QString("描述"), QString(""), QString("") });
    store->setEntry(AppStoreMetadataEntry { "旧", "", "" }, QString("zh-hans"));
    const auto m = model(QString("zh-hans"));
    m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*m);
    EXPECT_EQ(m->preview(), QString("描述"));
    EXPECT_TRUE(m->apply(*store, document.coordinator, false, 1));
    EXPECT_EQ(store->entry(QString("zh-hans")).description, "描述");
    // The service knows the language as zh-Hans, yet the import writes under the document's own
    // key, zh-hans, and must not create a second entry.
    EXPECT_EQ(store->entries().count("zh-Hans"), 0u);
}

TEST_F(MetadataImportTest, EqualTextIsNoReplacement)
{
    store->setEntry(AppStoreMetadataEntry { "Beschreibung", "", "" }, QString("de-DE"));
    const auto m = model();
    m->run(MetadataFetchModel::loadApps(std::nullopt, "com.example.a"));
    settle(*m);
    // With both texts equal, apply returns false without an error and registers no step, so the
    // user gets no undo that changes nothing.
    EXPECT_FALSE(m->apply(*store, document.coordinator, false, 1));
    EXPECT_FALSE(m->error());
    EXPECT_FALSE(undo->canUndo());
}

} // namespace
