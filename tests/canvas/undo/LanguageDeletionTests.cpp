/*
 * Deletes languages from a small document and checks that undo returns the variants, the App Store
 * texts, the shown language and the translation settings. The fixture opens two bases with German
 * and French variants, and its remove() runs the deletion with a hook that notes which languages
 * were cancelled. The state is spread over the view model, the language manager and the metadata
 * store, so the tests look at these separately. Tests that address artboards by number depend on
 * the order of the list and on how a deletion shifts it.
 */
#include "UndoTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/reads/TranslationSettingsReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/LanguageDeletion.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "tests/canvas/viewmodel/FakeTranslationQueue.h"

namespace {

class LanguageDeletionTest : public UndoTest
{
public:
    void SetUp() override
    {
        auto home = board(QStringLiteral("Home"), 1, 0);
        auto list = board(QStringLiteral("List"), 2, 2);
        // The numbers at() takes follow this order: 0 is Home, 1 its German and 2 its French
        // variant, 3 is List and 4 its German one. Once French is deleted, List moves to 2 and its
        // variant to 3.
        open({ home, variant(home, "de"), variant(home, "fr"), list, variant(list, "de") });
        store->setEntry("de", { "Plane deine Woche", "", "" });
        store->setEntry("fr", { "", "", "" });
    }
    void remove(const QStringList &codes)
    {
        // The hook notes the codes instead of stopping any work, so a test can compare them, in
        // order, with the list it deleted.
        LanguageDeletion(*coordinator)
            .deleteLocalization(
                codes, languages, [this](const QString &code) { cancelled << code; }, store);
        turn();
    }
    std::shared_ptr<VXArtboard> variantOf(const QUuid &baseID, const QString &code) const
    {
        // Base and language must both match, so a variant that came back on the wrong base gives
        // null here, while variantsOf() would still count it.
        for (const auto &artboard : viewModel->artboards()) {
            if (artboard->parentID() == baseID && artboard->languageCode() == code)
                return artboard;
        }
        return nullptr;
    }
    int variantsOf(const QString &code) const
    {
        return int(
            std::ranges::count_if(viewModel->artboards(), [&](const auto &a) { return a->languageCode() == code; }));
    }

    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<BasicAppStoreMetadataStore> store = std::make_shared<BasicAppStoreMetadataStore>();
    QStringList cancelled;
};

// The App Store texts of a deleted language come back with it.
TEST_F(LanguageDeletionTest, UndoBringsBackTheVariantsAndTheAppStoreTexts)
{
    const DocumentState before = DocumentState::of(*viewModel);
    remove({ "de" });
    EXPECT_EQ(variantsOf("de"), 0);
    EXPECT_FALSE(store->entries().contains("de"));
    EXPECT_EQ(cancelled, QStringList({ "de" }));
    EXPECT_EQ(manager->undoActionName(), "Delete Localization");

    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    ASSERT_TRUE(store->entries().contains("de"));
    EXPECT_EQ(store->entries().at("de").description, "Plane deine Woche");
    manager->redo();
    EXPECT_EQ(variantsOf("de"), 0);
    EXPECT_FALSE(store->entries().contains("de"));
    // The redo deleted the entry anew, so this second undo shows that the texts survive more than
    // one round.
    manager->undo();
    EXPECT_EQ(store->entries().at("de").description, "Plane deine Woche");
}

TEST_F(LanguageDeletionTest, SeveralLanguagesAreOneStepNamedByTheirCount)
{
    struct Case {
        QStringList codes;
        QString name;
        QStringList cancelled;
    };
    // The name counts the languages that had something to delete, while the hook gets each code.
    // Japanese has no variants and no texts here, so { fr, ja } is named as one localization
    // although both are cancelled.
    const Case cases[] = {
        { { "de", "fr" }, "Delete 2 Localizations", { "de", "fr" } },
        { { "fr", "ja" }, "Delete Localization", { "fr", "ja" } },
    };
    for (const Case &c : cases) {
        // Steps and codes left by the previous case are dropped, so that the name and the list
        // read below belong to this deletion.
        manager->removeAllActions();
        cancelled.clear();
        const DocumentState before = DocumentState::of(*viewModel);
        remove(c.codes);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(manager->undoActionName(), c.name);
        manager->undo();
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(store->entries().contains("fr")) << "an empty entry is not kept";
        // The undo did not return the empty French entry, so it is set again as SetUp() wrote it,
        // for the next case.
        store->setEntry("fr", { "", "", "" });
    }
}

TEST_F(LanguageDeletionTest, TheShownLanguageAndItsSettingsComeBack)
{
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));
    TranslationSettingsWrites(*viewModel).setTranslationEngine(TranslationEngine::manual, "de");
    remove({ "de" });
    EXPECT_EQ(languages->activeLanguage(), std::nullopt);
    // The settings are taken away while the language is deleted, so the last check passes only if
    // the undo itself writes them back.
    TranslationSettingsWrites(*viewModel).removeTranslationSettings("de");
    manager->undo();
    EXPECT_EQ(languages->activeLanguage(), "de");
    EXPECT_EQ(TranslationSettingsReads(*viewModel).storedTranslationSettings("de").engine, "manual");
}

TEST_F(LanguageDeletionTest, AVariantComesBackOnItsOwnBaseWhereverItIsNow)
{
    remove({ "fr" });
    // Renamed and moved since: still its base.
    at(0)->setName(QStringLiteral("Renamed"));
    // Name and place now both differ from what the deletion saw, which leaves the base's id to
    // find it by.
    at(0)->setSequenceIndex(7);
    manager->undo();
    ASSERT_TRUE(variantOf(at(0)->id(), QStringLiteral("fr")));
    EXPECT_EQ(variantOf(at(0)->id(), QStringLiteral("fr"))->textBlocks().front().translatedString, "fr translation");
}

// Only when the base is gone does its place, then its name, tell where the variant goes.
TEST_F(LanguageDeletionTest, WithoutItsBaseAVariantFindsOneByPlaceThenName)
{
    struct Case {
        const char *name;
        QString replacementName;
        qint64 replacementIndex;
        bool restored;
    };
    const Case cases[] = {
        { "same place, new name", QStringLiteral("Other"), 1, true },
        { "same name, new place", QStringLiteral("Home"), 9, true },
        { "neither", QStringLiteral("Other"), 9, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Run again by hand, because the previous case replaced the artboards.
        SetUp();
        manager->removeAllActions();
        remove({ "fr" });
        // The base goes without a step and another artboard takes its place.
        const auto home = at(0);
        // With French gone, 2 and 3 are List and its German variant. The old Home had index 1, so
        // a board at 1 matches by place, one called Home at 9 matches by name, and Other at 9
        // matches by neither and gets no variant.
        viewModel->setArtboards({ board(c.replacementName, c.replacementIndex), at(2), at(3) });
        ASSERT_FALSE(viewModel->artboard(home->id()));
        manager->undo();
        EXPECT_EQ(variantsOf("fr"), c.restored ? 1 : 0);
    }
}

// Two screenshots can share a number (an older document, an edit by hand): each still
// gets its own translation back.
TEST_F(LanguageDeletionTest, VariantsOfTwoBasesInOnePlaceGoBackToTheirOwnBases)
{
    auto first = board(QStringLiteral("First"), 1, 0);
    auto second = board(QStringLiteral("Second"), 1, 2);
    // Both bases have sequence index 1, so their place cannot tell them apart. The text changed
    // below, on the second base's variant at 3, shows whether the two translations were swapped.
    open({ first, variant(first, "ja"), second, variant(second, "ja") });
    auto blocks = at(3)->textBlocks();
    blocks.front().translatedString = QStringLiteral("二番目");
    at(3)->setTextBlocks(blocks);
    const DocumentState before = DocumentState::of(*viewModel);
    remove({ "ja" });
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
    const auto restored = variantOf(second->id(), QStringLiteral("ja"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->textBlocks().front().translatedString, QStringLiteral("二番目"));
}

// Without a hook of its own, deleting stops the language's work in the window's queue.
TEST_F(LanguageDeletionTest, TheWindowsQueueStopsTheDeletedLanguagesWork)
{
    const auto queue = std::make_shared<FakeTranslationQueue>();
    viewModel->setTranslationQueue(queue);
    LanguageDeletion(*coordinator).deleteLocalization({ "de" }, languages, {}, store);
    turn();
    EXPECT_EQ(queue->calls, QStringList { "cancel de" });
    EXPECT_EQ(variantsOf("de"), 0);

    // Undone, the variants' texts without a translation are queued again; redone, stopped.
    queue->calls.clear();
    manager->undo();
    turn();
    QStringList requeued;
    for (const auto &artboard : viewModel->artboards()) {
        // Null for a variant, which is thereby passed over. For a base the expected call is its
        // id, the language and the number of stale blocks, as in "id de 2".
        const auto german = artboard->variation() ? nullptr : variantOf(artboard->id(), "de");
        if (const auto stale = german ? StaleTranslations::outOfDateBlockIDs(*artboard, *german) : QSet<QUuid> {};
            !stale.isEmpty())
            requeued << QStringLiteral("%1 de %2").arg(artboard->id().toString(QUuid::WithoutBraces)).arg(stale.size());
    }
    ASSERT_FALSE(requeued.isEmpty());
    // Both lists are sorted, since the order in which the bases are queued is not checked. The
    // assertion above keeps two empty lists from passing as equal.
    requeued.sort();
    queue->calls.sort();
    EXPECT_EQ(queue->calls.join(" | ").toStdString(), requeued.join(" | ").toStdString());
    queue->calls.clear();
    manager->redo();
    turn();
    EXPECT_EQ(queue->calls, QStringList { "cancel de" });
}

} // namespace
