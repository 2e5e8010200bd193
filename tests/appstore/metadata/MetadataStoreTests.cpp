/*
 * Exercises the store that keeps App Store texts per language: how keys resolve, how revisions
 * count, what gets announced and how imports undo. A write resolves its key first, then raises the
 * revision of the fields whose text differs, then announces the change through objectWillChange
 * and, depending on the operation, the notification center. The import tests add an undo manager,
 * reached through the document's coordinator, and check that undo and redo pass through the same
 * revision counting.
 */
#include "DocumentUndo.h"
#include "appstore/metadata/AppStoreMetadataEntryUpdated.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"

#include <gtest/gtest.h>

namespace {

using Field = AppStoreMetadataField;

// Every "AppStoreMetadataEntryUpdated" posted while it lives.
struct EntryUpdates {
    std::vector<QVariantMap> posts;
    // The callback writes to `posts` through `this`, so an instance has to stay where it was
    // built. `posts` is declared first and is therefore destroyed last, after the observation has
    // ended.
    Cancellable observation
        = NotificationCenter::defaultCenter().addObserver(AppStoreMetadataEntryUpdated::notificationName(), nullptr,
            [this](const Notification &n) { posts.push_back(n.userInfo); });
};

AppStoreMetadataEntry texts(const QString &description, const QString &promotional, const QString &whatsNew)
{
    return { description, promotional, whatsNew };
}

TEST(MetadataStoreKeys, BlankAndAbsentKeysAddressTheBaseEntry)
{
    struct Row {
        std::optional<QString> key;
        QString stored;
    };
    // Whitespace decides whether a key is blank, but a key that isn't blank is stored untouched: "
    // de" keeps its space and "zh-hans" its case.
    const std::vector<Row> rows {
        { std::nullopt, "__BASE__" },
        { QString("   "), "__BASE__" },
        { QString("\n"), "__BASE__" },
        { QString(""), "__BASE__" },
        { QString(" de"), " de" },
        { QString("de-DE"), "de-DE" },
        { QString("zh-hans"), "zh-hans" },
    };
    for (const Row &row : rows) {
        AppStoreMetadataStore store;
        store.setEntry(texts("d", "", ""), row.key);
        ASSERT_EQ(store.entries().size(), 1u) << row.stored.toStdString();
        EXPECT_EQ(store.entries().begin()->first, row.stored);
        EXPECT_EQ(store.entry(row.key).description, "d");
        EXPECT_EQ(store.revision(Field::description, row.key), 1);
    }
}

TEST(MetadataStoreKeys, ReadingAMissingLanguageCreatesNothingAndBaseIsNoLanguageKey)
{
    AppStoreMetadataStore store;
    EXPECT_EQ(store.entry(QString("fr")), AppStoreMetadataEntry {});
    EXPECT_TRUE(store.entries().empty());
    store.setEntry(texts("a", "", ""), std::nullopt);
    store.setEntry(texts("b", "", ""), QString("fr"));
    // Both entries are stored, yet the base entry is left out of the language list.
    EXPECT_EQ(store.languageKeys(), QStringList { "fr" });
    // Setting an empty text where there was none is no change, so the count stays at 0.
    EXPECT_EQ(store.revision(Field::whatsNew, QString("fr")), 0);
}

TEST(MetadataStoreRevisions, EachOperationCountsTheFieldsItChanges)
{
    struct Row {
        const char *name;
        std::function<void(AppStoreMetadataStore &)> act;
        int promotional;
        int description;
        int whatsNew;
        // Whether the operation posts one notification. The same flag serves as the expectation
        // for the fetch source, which survives in exactly the rows that post.
        bool posts;
    };
    // Every row starts from "de" holding a description and a promotional text (revisions 1, 1, 0).
    const std::vector<Row> rows {
        { "same entry", [](auto &s) { s.setEntry(texts("D", "P", ""), QString("de")); }, 1, 1, 0, true },
        { "promotional only", [](auto &s) { s.setEntry(texts("D", "P2", ""), QString("de")); }, 2, 1, 0, true },
        { "remove", [](auto &s) { s.removeEntry(QString("de")); }, 2, 2, 0, true },
        { "remove missing", [](auto &s) { s.removeEntry(QString("fr")); }, 1, 1, 0, true },
        { "replace dropping it", [](auto &s) { s.replaceAll({}); }, 2, 2, 0, false },
        { "replace with more",
            [](auto &s) {
                // "D" and "P" equal what "de" already holds, so just the new "W" moves its
                // revision, from 0 to 1.
                s.replaceAll({ { "de", texts("D", "P", "W") } });
            },
            1, 1, 1, false },
    };
    for (const Row &row : rows) {
        AppStoreMetadataStore store;
        store.replaceAll({ { "de", texts("D", "P", "") } });
        // Has to follow replaceAll, which clears the fetch source. The observers below are
        // attached after both calls, so the setup isn't counted.
        store.setFetchSource(AppStoreMetadataStore::FetchSource { "app", "IOS", 3 });
        EntryUpdates updates;
        int willChange = 0;
        const Cancellable watch = store.objectWillChange().subscribe([&](bool) { ++willChange; });
        row.act(store);
        EXPECT_EQ(store.revision(Field::promotional, QString("de")), row.promotional) << row.name;
        EXPECT_EQ(store.revision(Field::description, QString("de")), row.description) << row.name;
        EXPECT_EQ(store.revision(Field::whatsNew, QString("de")), row.whatsNew) << row.name;
        EXPECT_EQ(willChange, 1) << row.name;
        EXPECT_EQ(updates.posts.size(), row.posts ? 1u : 0u) << row.name;
        // Only a full replacement forgets where the last import came from.
        EXPECT_EQ(store.fetchSource().has_value(), row.posts) << row.name;
    }
}

TEST(MetadataStoreRevisions, RemovalPostsTheEmptyEntryUnderTheResolvedKey)
{
    AppStoreMetadataStore store;
    store.setEntry(texts("D", "", ""), QString(" "));
    EntryUpdates updates;
    // The entry was written under " " and is removed under an absent key; both resolve to the base
    // key, which is also the one posted.
    store.removeEntry(std::optional<QString>());
    ASSERT_EQ(updates.posts.size(), 1u);
    EXPECT_EQ(updates.posts[0]["languageKey"].toString(), "__BASE__");
    EXPECT_EQ(updates.posts[0]["entry"].value<AppStoreMetadataEntry>(), AppStoreMetadataEntry {});
    EXPECT_TRUE(store.entries().empty());
}

class MetadataImportUndo : public ::testing::Test
{
protected:
    std::shared_ptr<AppStoreMetadataStore> store = std::make_shared<AppStoreMetadataStore>();
    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>(Scheduler::mainThread());
    DocumentUndo document { undo };

    void SetUp() override
    {
        // The tests call undo right after an import, with no event loop turn in between, so steps
        // must not wait for one to be closed.
        undo->setGroupsByEvent(false);
        // A plain setEntry registers no undo step. It leaves "de" with revisions 1 for
        // description, 1 for promotional and 0 for whatsNew.
        store->setEntry(texts("Old", "Promo", ""), QString("de"));
    }
};

TEST_F(MetadataImportUndo, AnImportIsOneNamedStepThatUndoesAndRedoes)
{
    store->importText("New", Field::description, QString("de"), *document.coordinator);
    EXPECT_EQ(store->entry(QString("de")).description, "New");
    EXPECT_EQ(undo->undoActionName(), "Import Description");

    undo->undo();
    EXPECT_EQ(store->entry(QString("de")), texts("Old", "Promo", ""));
    EXPECT_EQ(undo->redoActionName(), "Import Description");
    undo->redo();
    EXPECT_EQ(store->entry(QString("de")).description, "New");
    // Undo and redo are changes like any other: 1 from SetUp, 2 after the import, 3 after the
    // undo, 4 after the redo. The promotional text was never touched and stays at 1.
    EXPECT_EQ(store->revision(Field::description, QString("de")), 4);
    EXPECT_EQ(store->revision(Field::promotional, QString("de")), 1);
}

TEST_F(MetadataImportUndo, ImportingTheSameTextRegistersNothing)
{
    store->importText("Promo", Field::promotional, QString("de"), *document.coordinator);
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(store->revision(Field::promotional, QString("de")), 1);
}

TEST_F(MetadataImportUndo, AStepOutlivingItsStoreDoesNothing)
{
    store->importText("New", Field::whatsNew, QString("de"), *document.coordinator);
    // Drops the fixture's reference while the step is still registered. The step must not keep the
    // store alive or rely on it: undoing finds nothing to change and so registers no redo.
    store.reset();
    undo->undo();
    EXPECT_FALSE(undo->canRedo());
}

TEST(MetadataStoreBasic, BasicStoreRemovesAsGiven)
{
    BasicAppStoreMetadataStore store;
    store.setEntry("de", texts("D", "", ""));
    store.removeEntry("de");
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(AppStoreMetadataStoring::resolvedKey(QString(" \t")), "__BASE__");
}

} // namespace
