/*
 * Checks the list model behind the language list: the titles it gives to language codes, and what
 * deleting languages does to the artboards, the metadata and the active layer. With an undo
 * coordinator attached to the view model, a deletion of several languages is one undoable step;
 * without one it takes effect directly. In both cases the source layer, passed as nullopt, is left
 * in place.
 */
#include "TranslationTestSupport.h"
#include "canvas/BasicAppStoreMetadataStore.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "platform/UndoManager.h"
#include "translation/LanguageLayerListModel.h"

TEST(LanguageList, RowTitles)
{
    // Language names can depend on the default locale, so the test fixes it and puts the saved one
    // back at the end. A failing EXPECT does not leave the function, so the last line is still
    // reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The language subtag's name and, in brackets, the subtags after it; the source row by
    // the name of its whole code's language, without brackets.
    const std::pair<const char *, const char *> cases[] = {
        { "fr", "French (fr)" },
        { "en", "English (en)" },
        { "en-US", "English (us)" },
        { "pt-BR", "Portuguese (br)" },
        { "pt-pt", "Portuguese (pt)" },
        { "de-DE", "German (de)" },
        { "zh-Hans", "Chinese (hans)" },
        { "zh-Hant", "Chinese (hant)" },
        { "zh-HK", "Chinese (hant)" },
        { "es-419", "Spanish (419)" },
        { "xx-YY", "XX (yy)" },
    };
    // Two cases do not simply copy the subtag: zh-HK is titled by its script, hant, and xx, which
    // has no known name, is shown in upper case.
    for (const auto &[code, title] : cases)
        EXPECT_EQ(LanguageLayerListModel::displayName(code), title) << code;
    EXPECT_EQ(LanguageLayerListModel::sourceDisplayName(std::nullopt), "Base");
    const std::pair<const char *, const char *> sources[] = { { "en", "English" }, { "en-US", "English" },
        { "pt-BR", "Portuguese" }, { "zh-Hans", "Chinese" }, { "es-419", "Spanish" }, { "xx-YY", "XX-YY" } };
    // A code without a known name is shown whole in upper case, so xx-YY becomes XX-YY here but XX
    // (yy) as a row.
    for (const auto &[code, title] : sources)
        EXPECT_EQ(LanguageLayerListModel::sourceDisplayName(QString(code)), title) << code;
    QLocale::setDefault(saved);
}

namespace {
class LanguageListTest : public QueueTest
{
protected:
    std::shared_ptr<BasicAppStoreMetadataStore> metadata = std::make_shared<BasicAppStoreMetadataStore>();
};
} // namespace

TEST_F(LanguageListTest, DeletingTwoLanguagesIsOneUndoStep)
{
    const auto undo = std::make_shared<UndoManager>(scheduler);
    const auto coordinator = UndoCoordinator::make(viewModel, { scheduler, {}, {} });
    coordinator->bindUndoManager(undo);
    // The deletion finds the coordinator through the view model, and the coordinator must already
    // be bound to the undo manager for the step to be recorded there.
    viewModel->setUndoCoordinator(coordinator);
    const auto home = addBase();
    addVariant(home, "de");
    addVariant(home, "fr");
    addVariant(home, "ja");
    metadata->setEntry("de", { "Hallo", "", "" });
    LanguageLayerWrites(*languages).setActiveLanguage(QStringLiteral("de"));

    // Three entries are passed but the source is skipped, which is why the action name below
    // counts 2.
    LanguageLayerListModel({ viewModel, languages, queue, metadata, {} })
        .deleteLanguages({ std::nullopt, QStringLiteral("de"), QStringLiteral("fr") });
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "ja" }));
    // The shown layer, de, was among those deleted, so the source layer takes its place.
    EXPECT_EQ(languages->activeLanguage(), std::nullopt);
    EXPECT_EQ(metadata->entries().count("de"), 0u);
    // An ASSERT, because undoing some other action would make the checks below meaningless.
    ASSERT_EQ(undo->undoActionName(), "Delete 2 Localizations");
    undo->undo();
    EXPECT_EQ(LanguageLayerManager::languageCodes(viewModel->artboards()), QStringList({ "de", "fr", "ja" }));
    // The same single undo also restores the metadata entry, not just the artboards.
    EXPECT_EQ(metadata->entries().count("de"), 1u);
}

TEST_F(LanguageListTest, WithoutACoordinatorDeletingIsImmediate)
{
    const auto home = addBase();
    addVariant(home, "de");
    metadata->setEntry("de", { "Hallo", "", "" });
    LanguageLayerListModel({ viewModel, languages, queue, metadata, {} }).deleteLanguages({ QStringLiteral("de") });
    EXPECT_TRUE(LanguageLayerManager::languageCodes(viewModel->artboards()).isEmpty());
    EXPECT_EQ(metadata->entries().count("de"), 0u);

    // A selection of the source row alone leaves nothing to delete.
    LanguageLayerListModel({ viewModel, languages, queue, metadata, {} }).deleteLanguages({ std::nullopt });
    EXPECT_EQ(viewModel->artboards().size(), 1u) << "the source row is never deleted";
}
