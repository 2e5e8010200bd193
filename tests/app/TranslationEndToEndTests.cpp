#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "agent/MCPToolDispatch.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/LanguageLayerManager.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "tests/translation/MemoryKeychain.h"
#include "translation/AppTranslationSettings.h"
#include "translation/TranslationQueue.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using Server = TestSupport::LoopbackHttpServer;

// A document window of the running program, its translation going to a cloud model at
// the loopback server, edited by an agent through the localization tools.
class TranslationEndToEndTest : public ::testing::Test
{
protected:
    Server server;
    UserDefaults defaults { QStringLiteral("translation-end-to-end-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::shared_ptr<AppTranslationSettings> settings = std::make_shared<AppTranslationSettings>(defaults, keychain);
    ScopedServices<CanvasServices> installed { [this](
                                                   CanvasServices &canvas) { canvas.translationSettings = settings; } };
    ShellHooks savedHooks = ShellHooks::current();
    // The document's own timers (propagation to variants, the translation refresh) on a clock
    // the test moves; the window's queue and workers keep the main thread's.
    std::shared_ptr<ManualScheduler> timers = std::make_shared<ManualScheduler>();
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew({ timers, nullptr });
    MCPDocumentRegistry registry;
    QPointer<DocumentRoot> window;

    TranslationEndToEndTest()
    {
        ShellHooks::current() = ShellHooks {};
        settings->setDefaultEngine(TranslationEngine::openAI);
        CloudModelConfig model = settings->cloudConfigs().front();
        model.baseURL = server.url(QStringLiteral("/v1")).toString();
        settings->updateCloudConfig(model);
        settings->setAPIKey(QStringLiteral("sk-end-to-end"), model.id);
        server.route({}, QStringLiteral("/v1/responses"),
            Server::translator([](const QString &input, const QString &target) { return target + ": " + input; }));

        openWindow();
    }
    // Three screens of two texts, shown in a window and offered to the agent.
    void openWindow()
    {
        document->setNeedsTemplateChooser(false);
        auto &viewModel = *document->viewModel();
        for (int i = 0; i < 3; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.sizePresetID = QStringLiteral("app_store_iphone");
            init.size = { 1.6125f, 3.495f };
            init.position = { float(i) * 2, 0, 0 };
            init.sequenceIndex = i;
            init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Title %1").arg(i)),
                VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Subtitle %1").arg(i)) };
            viewModel.appendArtboards({ VXArtboard::make(std::move(init)) });
        }
        window = new DocumentRoot(document, {});
        window->show();
        registry.registerDocument(document);
    }
    ~TranslationEndToEndTest() override
    {
        if (window)
            window->close();
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }

    MCPToolResult tool(const std::string &name, nlohmann::json arguments)
    {
        arguments["documentId"] = MCPDocumentRegistry::documentID(*document, nullptr).toStdString();
        auto task = MCPToolDispatch::dispatch(MCPToolCall { name, std::move(arguments), {}, &registry });
        EXPECT_TRUE(TestSupport::spinUntil([&] { return task.isReady(); }));
        return QCoro::waitFor(std::move(task));
    }
    static std::string text(const MCPToolResult &result)
    {
        return result.content.empty() ? std::string() : result.content.front().value("text", std::string());
    }
    std::vector<std::shared_ptr<VXArtboard>> variantsIn(const QString &code) const
    {
        std::vector<std::shared_ptr<VXArtboard>> found;
        for (const auto &artboard : document->viewModel()->artboards()) {
            if (artboard->languageCode() == code)
                found.push_back(artboard);
        }
        return found;
    }
    bool everyBlockTranslated(const QString &code) const
    {
        const auto variants = variantsIn(code);
        return variants.size() == 3 && std::all_of(variants.begin(), variants.end(), [](const auto &variant) {
            const auto &blocks = variant->textBlocks();
            return !blocks.empty() && std::all_of(blocks.begin(), blocks.end(), [](const VXTextBlock &block) {
                return block.translatedString.has_value();
            });
        });
    }
};

TEST_F(TranslationEndToEndTest, AnAgentAddsTwoLanguagesThatTheCloudModelTranslates)
{
    EXPECT_EQ(text(tool("localization_add_language", { { "languageCode", "fr" } })),
        "Language 'fr' added. Created 3 variant artboard(s). Translation queued.");
    EXPECT_EQ(text(tool("localization_add_language", { { "languageCode", "de" } })),
        "Language 'de' added. Created 3 variant artboard(s). Translation queued.");
    const auto &queue = window->translationQueue();
    ASSERT_TRUE(TestSupport::spinUntil(
        [&] { return everyBlockTranslated("fr") && everyBlockTranslated("de") && !queue->hasAnyWork(); }, 30'000));

    for (const QString &code : { QStringLiteral("fr"), QStringLiteral("de") }) {
        for (const auto &variant : variantsIn(code)) {
            const auto base = document->viewModel()->artboard(*variant->parentID());
            for (std::size_t i = 0; i < variant->textBlocks().size(); ++i) {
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
    ASSERT_EQ(listed.at("existingLanguages").size(), 1u);
    EXPECT_EQ(listed.at("existingLanguages").at(0).at("code"), "fr");
    EXPECT_EQ(listed.at("existingLanguages").at(0).at("variantCount"), 3);
}

// A new document on a system with no language of its own (the C locale) has the source
// the publish form assumes, and its translations say so: no "auto" source.
TEST_F(TranslationEndToEndTest, ANewDocumentWithoutASystemLanguageTranslatesFromEnglish)
{
    window->close();
    QApplication::processEvents();
    registry.unregisterDocument(*document);
    const QLocale saved;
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
    ASSERT_EQ(german->parentID(), base->id());
    ASSERT_EQ(french->parentID(), base->id());
    const std::string title = base->textBlocks()[0].id.toString(QUuid::WithoutBraces).toStdString();
    const std::string subtitle = base->textBlocks()[1].id.toString(QUuid::WithoutBraces).toStdString();
    const std::string id = german->id().toString(QUuid::WithoutBraces).toStdString();
    ASSERT_FALSE(tool("localization_set_translated_text",
        { { "artboardId", id }, { "textBlockId", subtitle }, { "translatedString", "Untertitel, von Hand" } })
                     .isError.value_or(false));
    ASSERT_FALSE(document->viewModel()->languageManager()->activeLanguage());
    server.clearLog();

    const std::string baseID = base->id().toString(QUuid::WithoutBraces).toStdString();
    ASSERT_FALSE(tool(
        "design_upsert_text_block", { { "artboardId", baseID }, { "textBlockId", title }, { "string", "Fresh title" } })
                     .isError.value_or(false));
    for (int step = 0; step < 50; ++step) {
        timers->advance(std::chrono::milliseconds(100));
        QApplication::processEvents();
    }
    ASSERT_TRUE(TestSupport::spinUntil([&] { return server.log().size() == 2 && !queue->hasAnyWork(); }));
    for (const auto &request : server.log())
        EXPECT_EQ(Server::userContent(request).at("inputs"), nlohmann::json::array({ "Fresh title" }));
    EXPECT_EQ(german->textBlocks()[0].translatedString, QStringLiteral("de: Fresh title"));
    EXPECT_EQ(german->textBlocks()[1].translatedString, QStringLiteral("Untertitel, von Hand"));
    EXPECT_EQ(french->textBlocks()[0].translatedString, QStringLiteral("fr: Fresh title"));
    EXPECT_EQ(french->textBlocks()[1].translatedString, QStringLiteral("fr: Subtitle 0"));
}

} // namespace
