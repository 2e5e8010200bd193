/*
 * Calls the localization handlers directly, or the dispatcher by tool name, and compares the exact
 * answer text together with the state left in the document. A shared fixture hands the view model
 * a fake translation queue that notes requests as strings in calls, so a test sees what would be
 * translated without any translation running. The tests build source artboards and language
 * variants, run a tool, then count the variants or read their text blocks. Display names depend on
 * the process-wide default locale, which the fixture pins before a test and puts back afterwards.
 */
#include "ToolTestSupport.h"
#include "agent/MCPDesignTools+Artboards.h"
#include "agent/MCPDesignTools+Localization.h"
#include "agent/MCPToolDispatch.h"
#include "canvas/CanvasServices.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/writes/TranslationSettingsWrites.h"
#include "model/core/VXTextBlock.h"
#include "tests/canvas/viewmodel/FakeTranslationQueue.h"

#include <QLocale>
#include <algorithm>

namespace {

using namespace MCPDesignTools;

class LocalizationToolTest : public ToolTest
{
protected:
    // The view model is given this same object, so what a tool enqueues can be read here in calls.
    std::shared_ptr<FakeTranslationQueue> queue = std::make_shared<FakeTranslationQueue>();
    // A default-constructed QLocale takes the current default, and member initialisers run before
    // the constructor body, so this holds the locale from before the test pins its own.
    QLocale savedLocale;

    LocalizationToolTest()
    {
        // The expected names are English, so the default must not come from the machine that runs
        // the test.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        viewModel().setTranslationQueue(queue);
    }
    // The default locale belongs to the whole process; without this, a test that switches to fr_FR
    // would change the names seen by later tests in the same run.
    ~LocalizationToolTest() override { QLocale::setDefault(savedLocale); }

    // Each call adds one more source artboard with a single text block. Adding a language later
    // makes one variant per source, so the number of calls decides the count in the answer.
    std::shared_ptr<VXArtboard> boardWithText(const QString &text = QStringLiteral("Hello"))
    {
        auto board = addBoard();
        board->setTextBlocks({ VXTextBlock::makeDefault(QStringLiteral("title"), 0, text) });
        return board;
    }
    static std::string id(const QUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toStdString(); }
    int variantsIn(const QString &code)
    {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise, so two sources that both have a
        // French variant give 2.
        for (const auto &artboard : viewModel().artboards())
            count += artboard->languageCode() == code;
        return count;
    }
};

TEST_F(LocalizationToolTest, ListingShowsLanguagesSuggestionsAndTheBase)
{
    const auto home = addBoard();
    auto listed = nlohmann::json::parse(text(localizationListLanguages(call())));
    EXPECT_EQ(listed.at("existingLanguages"), nlohmann::json::array());
    ASSERT_EQ(listed.at("availableLanguages").size(), 12u);
    EXPECT_EQ(
        listed.at("availableLanguages").at(0), (nlohmann::json { { "code", "es" }, { "displayName", "Spanish" } }));
    EXPECT_EQ(listed.at("baseLanguageCode"), "en-US") << "a new document has a source language";

    // With a second source, de and fr get two variants each while qx below gets one, which shows
    // that variantCount runs over the whole document and not over one artboard.
    const auto settings = addBoard("Settings");
    for (const auto &base : { home, settings }) {
        addVariant(base, "fr");
        addVariant(base, "de");
    }
    // The locale has no name for this code, so the listing shows it as "QX".
    addVariant(home, "qx");
    // Setting the base to the value it already has still succeeds.
    EXPECT_FALSE(failed(localizationSetBaseLanguage(call(nullptr, { { "languageCode", "en-US" } }))));
    listed = nlohmann::json::parse(text(localizationListLanguages(call())));
    const auto &existing = listed.at("existingLanguages");
    // Entries come sorted by code, not by name or by the order of adding: fr was added before de,
    // and "French" would sort before "German", yet de is at index 0.
    ASSERT_EQ(existing.size(), 3u);
    EXPECT_EQ(
        existing.at(0), (nlohmann::json { { "code", "de" }, { "displayName", "German" }, { "variantCount", 2 } }));
    EXPECT_EQ(existing.at(1).at("code"), "fr");
    EXPECT_EQ(existing.at(2), (nlohmann::json { { "code", "qx" }, { "displayName", "QX" }, { "variantCount", 1 } }));
    // 12 suggestions less de and fr, which now have variants, leave 10; qx was not among them.
    EXPECT_EQ(listed.at("availableLanguages").size(), 10u);
    EXPECT_EQ(listed.at("baseLanguageCode"), "en-US");
    EXPECT_EQ(listed.at("baseLanguageDisplayName"), "English");
    EXPECT_EQ(viewModel().baseLanguageCode(), "en-US");
}

// Every step that names a language beside its code names the code's language alone, in the
// user's locale, every word capitalised, the code upper-cased when the locale has no name:
// the listings, the metadata listing and a refused deletion, called as an agent calls them.
TEST_F(LocalizationToolTest, ToolsNameTheLanguageOfTheCodeAlone)
{
    // Dispatch picks the handler by the request's name, so the name has to be set before the
    // request is moved in.
    const auto run = [&](const char *tool, nlohmann::json extra = nlohmann::json::object()) {
        MCPToolCall request = call(nullptr, std::move(extra));
        request.name = tool;
        return finish(MCPToolDispatch::dispatch(std::move(request)));
    };
    const auto home = addBoard();
    // Script and region are dropped from a name: zh-Hans, zh-Hant and zh-HK all read "Chinese".
    // The fallback keeps the whole code instead, so xx-YY reads "XX-YY".
    const std::pair<const char *, const char *> names[] = { { "en", "English" }, { "en-US", "English" },
        { "de-DE", "German" }, { "fr", "French" }, { "pt-BR", "Portuguese" }, { "zh-Hans", "Chinese" },
        { "zh-Hant", "Chinese" }, { "es-419", "Spanish" }, { "zh-HK", "Chinese" }, { "xx-YY", "XX-YY" } };
    // Nothing is removed between rows, so the listings grow with each one. That is why an entry is
    // looked up by its code and not by position.
    for (const auto &row : names) {
        const std::string code = row.first, name = row.second;
        const auto variant = addVariant(home, row.first);
        document->appStoreMetadata()->setEntry(row.first, { "Text", "", "" });
        // The code is now the base as well as a variant's language. Its metadata entry must still
        // be listed, because that listing leaves out the entry under the base key, not the one
        // under the base language's code.
        EXPECT_FALSE(failed(run("localization_set_base_language", { { "languageCode", code } })));

        // The display name of the entry for the code in a listing's array, none without one.
        const auto nameIn = [&](const nlohmann::json &entries) -> std::optional<std::string> {
            for (const auto &entry : entries) {
                if (entry.at("code") == code)
                    return entry.at("displayName").get<std::string>();
            }
            return std::nullopt;
        };
        const auto listed = nlohmann::json::parse(text(run("localization_list_languages")));
        EXPECT_EQ(nameIn(listed.at("existingLanguages")), name) << code;
        EXPECT_EQ(listed.at("baseLanguageDisplayName"), name) << code;
        const auto metadata = nlohmann::json::parse(text(run("localization_list_metadata_languages")));
        EXPECT_EQ(nameIn(metadata.at("metadataLanguages")), name) << code;

        // Deleting a translation by itself is refused, so the variant stays in the document for
        // the rows that follow.
        const std::string refusal = text(run("design_delete_artboard",
            { { "artboardId", variant->id().toString(QUuid::WithoutBraces).toStdString() } }));
        // A match at position 0 means the answer starts with this text; whatever follows it is
        // left open.
        EXPECT_EQ(refusal.rfind("artboardId is the " + name + " (" + code + ") translation of \"Home\"", 0), 0u)
            << refusal;
    }
    // "pt-BR" does not hide the suggestion "pt", named the same way.
    const auto suggested = nlohmann::json::parse(text(run("localization_list_languages"))).at("availableLanguages");
    EXPECT_NE(std::find(suggested.begin(), suggested.end(),
                  nlohmann::json { { "code", "pt" }, { "displayName", "Portuguese" } }),
        suggested.end())
        << suggested.dump();

    // In the user's locale, and capitalised there too.
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    // "de-CH" sorts before the "de-DE" left by the loop, so the new entry is the one at index 0
    // below.
    const auto german = addVariant(home, "de-CH");
    EXPECT_FALSE(failed(run("localization_set_base_language", { { "languageCode", "en-GB" } })));
    const auto listed = nlohmann::json::parse(text(run("localization_list_languages")));
    EXPECT_EQ(listed.at("baseLanguageDisplayName"), "Anglais");
    EXPECT_EQ(listed.at("existingLanguages").at(0),
        (nlohmann::json { { "code", "de-CH" }, { "displayName", "Allemand" }, { "variantCount", 1 } }));
    // The answer to renaming a variant names its language too, and must follow the same locale as
    // the listings.
    const auto renamed = designRenameArtboard(call(german, { { "name", "Accueil" } }));
    EXPECT_NE(text(renamed).find("the Allemand (de-CH) translation"), std::string::npos) << text(renamed);
}

TEST_F(LocalizationToolTest, AddingALanguageMakesVariantsAndQueuesThem)
{
    // Two sources, so one added language makes two variants.
    const auto home = boardWithText();
    const auto list = boardWithText("List");
    const auto result = localizationAddLanguage(call(nullptr, { { "languageCode", "fr" } }));
    EXPECT_EQ(text(result), "Language 'fr' added. Created 2 variant artboard(s). Translation queued.");
    EXPECT_EQ(variantsIn("fr"), 2);
    // The queue is given the source artboard's id and the language, not the variant's id. The word
    // "all" marks a request that is not narrowed to certain blocks; translating a single artboard
    // is noted with a block count instead, such as "ja 2".
    EXPECT_TRUE(queue->calls.contains(QString::fromStdString(id(home->id())) + " fr all"));
    EXPECT_TRUE(queue->calls.contains(QString::fromStdString(id(list->id())) + " fr all"));

    // The variants made by the first call are what makes the language count as existing now.
    const auto again = localizationAddLanguage(call(nullptr, { { "languageCode", "fr" } }));
    EXPECT_TRUE(failed(again));
    EXPECT_EQ(text(again), "Language 'fr' already exists in the project.");
}

TEST_F(LocalizationToolTest, AddingWithoutTranslationQueuesNothing)
{
    boardWithText();
    // The flag is accepted as text in any case, here "FALSE". The number 1 is refused, as the
    // table of errors below shows.
    const auto result
        = localizationAddLanguage(call(nullptr, { { "languageCode", "de" }, { "autoTranslate", "FALSE" } }));
    EXPECT_EQ(text(result), "Language 'de' added. Created 1 variant artboard(s).");
    EXPECT_EQ(variantsIn("de"), 1);
    EXPECT_TRUE(queue->calls.isEmpty()) << queue->calls.join(", ").toStdString();
}

TEST_F(LocalizationToolTest, AddingToADocumentWithoutSourcesReportsNone)
{
    // With no source artboard the count is 0, and the answer keeps its usual form and is no error.
    const auto result = localizationAddLanguage(call(nullptr, { { "languageCode", "it" } }));
    EXPECT_EQ(text(result), "Language 'it' added. Created 0 variant artboard(s). Translation queued.");
}

TEST_F(LocalizationToolTest, RemovingALanguageRemovesItsVariants)
{
    const auto home = addBoard();
    addVariant(home, "fr");
    addVariant(home, "de");
    EXPECT_EQ(text(localizationRemoveLanguage(call(nullptr, { { "languageCode", "fr" } }))),
        "Language 'fr' and all its variants removed.");
    EXPECT_EQ(variantsIn("fr"), 0);
    EXPECT_EQ(variantsIn("de"), 1);
    // Removing a language that has no variants gives the same answer as a real removal.
    EXPECT_EQ(text(localizationRemoveLanguage(call(nullptr, { { "languageCode", "ko" } }))),
        "Language 'ko' and all its variants removed.");
}

TEST_F(LocalizationToolTest, SettingATranslationWritesTheBlock)
{
    const auto home = boardWithText();
    const auto variant = addVariant(home, "de");
    // Copying the blocks copies their ids, so both artboards now hold a block with the same id and
    // only the artboard id tells the tool which one to write. The last assertion checks that the
    // source's block gained no translation.
    variant->setTextBlocks(home->textBlocks());
    const QUuid block = variant->textBlocks().front().id;
    const std::string blockText = id(block);
    const auto result = localizationSetTranslatedText(
        call(variant, { { "textBlockId", blockText }, { "translatedString", "Hallo" } }));
    EXPECT_EQ(text(result), "Translated text set on text block " + blockText + ".");
    EXPECT_EQ(variant->textBlocks().front().translatedString, "Hallo");
    EXPECT_EQ(home->textBlocks().front().translatedString, std::nullopt);
}

// A translation the agent writes counts as typed: work still waiting for that block of the
// language leaves it out. An empty text writes no translation and keeps nothing out.
TEST_F(LocalizationToolTest, ATranslationSetIsLeftOutOfTheWorkWaitingForIt)
{
    const auto home = boardWithText();
    const auto variant = addVariant(home, "de");
    variant->setTextBlocks(home->textBlocks());
    const QUuid block = variant->textBlocks().front().id;
    for (const char *written : { "Hallo", "" }) {
        queue->calls.clear();
        (void)localizationSetTranslatedText(
            call(variant, { { "textBlockId", id(block) }, { "translatedString", written } }));
        // The note carries the source artboard's id although the text was written on the variant,
        // since waiting work is known by source and language. The first character of an empty
        // string is zero, so that row expects no note.
        EXPECT_EQ(queue->calls,
            *written ? QStringList { QStringLiteral("written %1 de %2")
                                         .arg(home->id().toString(QUuid::WithoutBraces),
                                             block.toString(QUuid::WithoutBraces)) }
                     : QStringList {})
            << written;
    }
}

// The run is one "Translate Artboard" step, without the texts the user translated by
// hand; a language translated by hand, or without a variant of the artboard, says so.
TEST_F(LocalizationToolTest, QueueingAnArtboardsTranslation)
{
    // The rows compare undo action names, so the undo manager has to be bound before any edit is
    // made.
    bindUndo();
    const auto home = boardWithText();
    home->setTextBlocks({ home->textBlocks().front(), VXTextBlock::makeDefault("subtitle", 1, "World") });
    const auto japanese = addVariant(home, "ja");
    japanese->setTextBlocks(home->textBlocks());
    addVariant(home, "de")->setTextBlocks(home->textBlocks());
    // Only de is set to manual, so its row is refused while the ja rows can still be queued.
    TranslationSettingsWrites(viewModel()).setTranslationEngine(TranslationEngine::manual, "de");
    const QString homeID = QString::fromStdString(id(home->id()));
    const std::string sent = id(home->id());
    struct Row {
        const char *name;
        std::function<void()> arrange;
        const char *code;
        bool failure;
        std::string answer;
        QStringList queued;
    };
    // The rows share one document and build on each other, so their order matters. Of the two
    // Japanese blocks the first row queues 2; the second row writes one by hand and queues 1; the
    // third writes the other and queues none. A run with nothing left to queue is still a success,
    // while a manual language or a missing variant is a failure.
    const Row rows[] = {
        { "every text", [] {}, "ja", false, "Translation queued for artboard " + sent + " -> 'ja'.",
            { homeID + " ja 2" } },
        { "one written by hand",
            [&] {
                TextEdits(*coordinator)
                    .recordVariantTextEdit(japanese->id(), japanese->textBlocks()[1].id, QStringLiteral("世界"));
                // Committed inside arrange, so the edit is finished before the loop reads the undo
                // name and calls the tool.
                TextEdits(*coordinator).commitAll();
            },
            "ja", false,
            "Translation queued for artboard " + sent
                + " -> 'ja'. 1 text block(s) translated by hand were left as written.",
            { homeID + " ja 1" } },
        { "all written by hand",
            [&] {
                // Block 1 is still hand-written from the row before, so with block 0 both are now
                // left alone.
                TextEdits(*coordinator)
                    .recordVariantTextEdit(japanese->id(), japanese->textBlocks()[0].id, QStringLiteral("こんにちは"));
                TextEdits(*coordinator).commitAll();
            },
            "ja", false,
            "Nothing to translate on artboard " + sent
                + " -> 'ja'. 2 text block(s) translated by hand were left as written.",
            {} },
        { "translated by hand", [] {}, "de", true,
            "Translation not queued: the translation provider for 'de' is Manual. Set its texts with "
            "localization_set_translated_text.",
            {} },
        { "no variant", [] {}, "fr", true,
            "Translation not queued: artboard " + sent
                + " has no 'fr' variant. Add the language with localization_add_language first.",
            {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // Cleared after arrange, so nothing noted by the setup or by an earlier row is taken for
        // this call's work.
        queue->calls.clear();
        // Read after arrange as well, because the hand-written edits change the undo name
        // themselves.
        const QString before = undoManager->undoActionName();
        const auto result = localizationTranslateArtboard(call(home, { { "languageCode", row.code } }));
        EXPECT_EQ(failed(result), row.failure);
        EXPECT_EQ(text(result), row.answer);
        EXPECT_EQ(queue->calls, row.queued);
        // A call that queues nothing must leave the undo name as it was.
        EXPECT_EQ(undoManager->undoActionName(), row.queued.isEmpty() ? before : QStringLiteral("Translate Artboard"));
    }
}

// Every failure names its cause and changes nothing.
TEST_F(LocalizationToolTest, ErrorsAsATable)
{
    const auto home = boardWithText();
    const auto variant = addVariant(home, "de");
    variant->setTextBlocks(home->textBlocks());
    const std::string block = id(variant->textBlocks().front().id);
    // A well-formed id that belongs to nothing here, so the lookup fails and not the parsing. The
    // answer must repeat it in the upper case it was sent in.
    const std::string unknown = "6F1C1C1E-8D8E-4F55-9A44-0C1F0F0A1B2C";
    using Handler = MCPToolResult (*)(const MCPToolCall &);
    struct Row {
        // These handlers return their result directly, so a plain function pointer fits and finish
        // is not needed.
        Handler handler;
        // When null, the call carries no artboardId unless extra supplies one.
        std::shared_ptr<VXArtboard> artboard;
        nlohmann::json extra;
        std::string expected;
    };
    // A null or a number for languageCode counts as missing, and that is checked before
    // autoTranslate: a lone bad autoTranslate still reports the missing code. An id that cannot be
    // parsed is "missing or invalid", while a readable one that matches nothing is "not found".
    // Translating takes source artboards only, so a variant's own id is not found either.
    const Row rows[] = {
        { localizationSetBaseLanguage, nullptr, {}, "Missing required parameter: languageCode" },
        { localizationSetBaseLanguage, nullptr, { { "languageCode", nullptr } },
            "Missing required parameter: languageCode" },
        { localizationAddLanguage, nullptr, { { "languageCode", 7 } }, "Missing required parameter: languageCode" },
        { localizationAddLanguage, nullptr, { { "autoTranslate", 1 } }, "Missing required parameter: languageCode" },
        { localizationAddLanguage, nullptr, { { "languageCode", "fr" }, { "autoTranslate", 1 } },
            "Invalid parameters. Nothing was changed.\n- autoTranslate: expected true or false, got 1." },
        { localizationAddLanguage, nullptr, { { "languageCode", "de" } },
            "Language 'de' already exists in the project." },
        { localizationRemoveLanguage, nullptr, {}, "Missing required parameter: languageCode" },
        { localizationSetTranslatedText, nullptr, { { "textBlockId", block }, { "translatedString", "x" } },
            "Missing or invalid artboardId" },
        { localizationSetTranslatedText, nullptr,
            { { "artboardId", "not-a-uuid" }, { "textBlockId", block }, { "translatedString", "x" } },
            "Missing or invalid artboardId" },
        { localizationSetTranslatedText, variant, { { "textBlockId", 3 }, { "translatedString", "x" } },
            "Missing or invalid textBlockId" },
        { localizationSetTranslatedText, variant, { { "textBlockId", block } },
            "Missing required parameter: translatedString" },
        { localizationSetTranslatedText, nullptr,
            { { "artboardId", unknown }, { "textBlockId", block }, { "translatedString", "x" } },
            "Artboard not found: " + unknown },
        { localizationSetTranslatedText, variant, { { "textBlockId", unknown }, { "translatedString", "x" } },
            "Text block not found: " + unknown },
        { localizationTranslateArtboard, nullptr, { { "languageCode", "fr" } },
            "Missing or invalid artboardId (must be a base artboard)" },
        { localizationTranslateArtboard, home, {}, "Missing required parameter: languageCode" },
        { localizationTranslateArtboard, variant, { { "languageCode", "fr" } },
            "Artboard not found: " + id(variant->id()) },
        { localizationTranslateArtboard, nullptr, { { "artboardId", unknown }, { "languageCode", "fr" } },
            "Artboard not found: " + unknown },
    };
    for (const Row &row : rows) {
        const auto result = row.handler(call(row.artboard, row.extra));
        EXPECT_TRUE(failed(result)) << row.expected;
        EXPECT_EQ(text(result), row.expected);
    }
    EXPECT_TRUE(queue->calls.isEmpty());
    EXPECT_EQ(variant->textBlocks().front().translatedString, std::nullopt);
    // One row asked for fr with a bad autoTranslate, so arguments must be checked before variants
    // are made.
    EXPECT_EQ(variantsIn("fr"), 0);
    EXPECT_EQ(viewModel().baseLanguageCode(), "en-US") << "the new document's source, untouched";

    // Home has no fr variant either, yet the answer speaks of the queue, so the queue is checked
    // first.
    viewModel().setTranslationQueue(nullptr);
    const auto noQueue = localizationTranslateArtboard(call(home, { { "languageCode", "fr" } }));
    EXPECT_EQ(text(noQueue), "Translation queue not available. Ensure the document is fully loaded.");
}

} // namespace
