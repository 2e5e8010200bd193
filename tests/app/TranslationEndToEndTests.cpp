/*
 * Calls the localization and design tools by name, as an agent would, and follows the texts
 * through the window's translation queue to a loopback HTTP server and back into the language
 * variants. The tests look at both ends: the requests in the server's log and the translated
 * strings on the artboards. Translation goes on after a tool has answered, so they spin the event
 * loop until the blocks are filled before they compare.
 */
#include "TranslationWindowTest.h"

namespace {

using Server = TestSupport::LoopbackHttpServer;

class TranslationEndToEndTest : public TranslationWindowTest
{
};

TEST_F(TranslationEndToEndTest, AnAgentAddsTwoLanguagesThatTheCloudModelTranslates)
{
    EXPECT_EQ(text(tool("localization_add_language", { { "languageCode", "fr" } })),
        "Language 'fr' added. Created 3 variant artboard(s). Translation queued.");
    // Added without waiting for French, so the queue has to cope with work for two languages.
    EXPECT_EQ(text(tool("localization_add_language", { { "languageCode", "de" } })),
        "Language 'de' added. Created 3 variant artboard(s). Translation queued.");
    const auto &queue = window->translationQueue();
    // Filled blocks alone are not enough: the queue must be idle too, or the log could still grow
    // while it is being counted.
    ASSERT_TRUE(TestSupport::spinUntil(
        [&] { return everyBlockTranslated("fr") && everyBlockTranslated("de") && !queue->hasAnyWork(); }, 30'000));

    for (const QString &code : { QStringLiteral("fr"), QStringLiteral("de") }) {
        for (const auto &variant : variantsIn(code)) {
            const auto base = document->viewModel()->artboard(*variant->parentID());
            for (std::size_t i = 0; i < variant->textBlocks().size(); ++i) {
                // The server answers with the language code before the source text, so the
                // expected string shows both the right language and the right block. Blocks of
                // variant and base are paired by index.
                EXPECT_EQ(variant->textBlocks()[i].translatedString, code + ": " + base->textBlocks()[i].string);
                EXPECT_EQ(base->textBlocks()[i].translatedString, std::nullopt);
            }
        }
    }
    // One request per artboard and language, each with the artboard's two texts.
    ASSERT_EQ(server.log().size(), 6u);
    for (const auto &request : server.log()) {
        EXPECT_EQ(request.path, "/v1/responses");
        EXPECT_EQ(request.header("Authorization"), "Bearer sk-end-to-end");
        EXPECT_EQ(Server::userContent(request).at("inputs").size(), 2u);
    }
    EXPECT_FALSE(document->viewModel()->criticalAlert());
    EXPECT_EQ(settings->cloudConfigs().front().apiKeyHeaderName, "Authorization");

    EXPECT_EQ(text(tool("localization_remove_language", { { "languageCode", "de" } })),
        "Language 'de' and all its variants removed.");
    EXPECT_TRUE(variantsIn("de").empty());
    EXPECT_EQ(variantsIn("fr").size(), 3u);
    const auto listed = nlohmann::json::parse(text(tool("localization_list_languages", nlohmann::json::object())));
    // The list holds the added languages and not the source language, so French is its one entry
    // after the removal.
    ASSERT_EQ(listed.at("existingLanguages").size(), 1u);
    EXPECT_EQ(listed.at("existingLanguages").at(0).at("code"), "fr");
    EXPECT_EQ(listed.at("existingLanguages").at(0).at("variantCount"), 3);
}

// A new document on a system with no language of its own (the C locale) has the source
// the publish form assumes, and its translations say so: no "auto" source.
TEST_F(TranslationEndToEndTest, ANewDocumentWithoutASystemLanguageTranslatesFromEnglish)
{
    // The fixture's own document is closed and unregistered before the pointer is replaced, while
    // it can still be passed to the registry.
    window->close();
    QApplication::processEvents();
    registry.unregisterDocument(*document);
    const QLocale saved;
    // The C locale is the default just while makeNew() runs. It is put back before the first
    // expectation, so a failure cannot leave it set for other tests.
    QLocale::setDefault(QLocale::c());
    document = GlimmetDocument::makeNew();
    QLocale::setDefault(saved);
    EXPECT_EQ(document->viewModel()->baseLanguageCode(), "en-US");
    openWindow();
    EXPECT_EQ(window->languageManager().baseLanguageCode(), "en-US");

    EXPECT_EQ(text(tool("localization_add_language", { { "languageCode", "fr" } })),
        "Language 'fr' added. Created 3 variant artboard(s). Translation queued.");
    ASSERT_TRUE(TestSupport::spinUntil([&] { return everyBlockTranslated("fr"); }));
    ASSERT_EQ(server.log().size(), 3u);
    // A missing key reads as an empty string, so it fails the comparison instead of throwing.
    for (const auto &request : server.log())
        EXPECT_EQ(Server::userContent(request).value("sourceLanguage", ""), "en-US");
}

// A title edited by the agent while the canvas shows the source layer is translated again
// into every language, alone: the subtitle the user corrected by hand stays as typed.
TEST_F(TranslationEndToEndTest, ASourceEditOnTheSourceLayerIsTranslatedAgainInEveryLanguage)
{
    tool("localization_add_language", { { "languageCode", "fr" } });
    tool("localization_add_language", { { "languageCode", "de" } });
    const auto &queue = window->translationQueue();
    ASSERT_TRUE(TestSupport::spinUntil(
        [&] { return everyBlockTranslated("fr") && everyBlockTranslated("de") && !queue->hasAnyWork(); }, 30'000));
    const auto base = document->viewModel()->artboards().front();
    const auto german = variantsIn("de").front();
    const auto french = variantsIn("fr").front();
    // Both variants must belong to the artboard that is edited, or the checks at the end would
    // look at texts the edit does not concern.
    ASSERT_EQ(german->parentID(), base->id());
    ASSERT_EQ(french->parentID(), base->id());
    const std::string title = base->textBlocks()[0].id.toString(QUuid::WithoutBraces).toStdString();
    const std::string subtitle = base->textBlocks()[1].id.toString(QUuid::WithoutBraces).toStdString();
    const std::string id = german->id().toString(QUuid::WithoutBraces).toStdString();
    ASSERT_FALSE(tool("localization_set_translated_text",
        { { "artboardId", id }, { "textBlockId", subtitle }, { "translatedString", "Untertitel, von Hand" } })
                     .isError.value_or(false));
    ASSERT_FALSE(document->viewModel()->languageManager()->activeLanguage());
    // Forgets the requests of the first translation, so that the count below covers the edit
    // alone.
    server.clearLog();

    const std::string baseID = base->id().toString(QUuid::WithoutBraces).toStdString();
    ASSERT_FALSE(tool(
        "design_upsert_text_block", { { "artboardId", baseID }, { "textBlockId", title }, { "string", "Fresh title" } })
                     .isError.value_or(false));
    // Moves the manual timers on by 50 steps of 100 ms, 5 seconds in all. Events are handled
    // between the steps, so work that one timer starts can set the next.
    for (int step = 0; step < 50; ++step) {
        timers->advance(std::chrono::milliseconds(100));
        QApplication::processEvents();
    }
    // One request per language. A third would make the condition false again, and the wait would
    // run out.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return server.log().size() == 2 && !queue->hasAnyWork(); }));
    // The subtitle is not sent along, though the first translation sent both texts of an artboard
    // together.
    for (const auto &request : server.log())
        EXPECT_EQ(Server::userContent(request).at("inputs"), nlohmann::json::array({ "Fresh title" }));
    EXPECT_EQ(german->textBlocks()[0].translatedString, QStringLiteral("de: Fresh title"));
    // The German subtitle keeps the text set by hand, while the French one below still has its
    // first machine translation.
    EXPECT_EQ(german->textBlocks()[1].translatedString, QStringLiteral("Untertitel, von Hand"));
    EXPECT_EQ(french->textBlocks()[0].translatedString, QStringLiteral("fr: Fresh title"));
    EXPECT_EQ(french->textBlocks()[1].translatedString, QStringLiteral("fr: Subtitle 0"));
}

} // namespace
