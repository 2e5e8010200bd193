#pragma once

#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "agent/MCPToolDispatch.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "app/studio/VXStudioView.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/core/VXTextBlock.h"
#include "platform/ManualScheduler.h"
#include "platform/UserDefaults.h"
#include "tests/app/TestArtboards.h"
#include "tests/app/WaitUntil.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/WidgetClicks.h"
#include "tests/translation/MemoryKeychain.h"
#include "translation/AppTranslationSettings.h"
#include "translation/TranslationQueue.h"
#include "translation/ui/LanguageAddSheet.h"
#include "translation/ui/LanguageLayerList.h"

#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A document window of the running program, its translation going to a cloud model at
// the loopback server, edited by the user through the undo front end and by an agent
// through the localization tools.
class TranslationWindowTest : public ::testing::Test
{
public:
    using Server = TestSupport::LoopbackHttpServer;

    Server server;
    UserDefaults defaults { QStringLiteral("translation-window-") + QUuid::createUuid().toString(QUuid::Id128) };
    MemoryKeychain keychain;
    std::shared_ptr<AppTranslationSettings> settings = std::make_shared<AppTranslationSettings>(defaults, keychain);
    // The App Store texts in the store the program installs, which the metadata pane edits.
    ScopedServices<CanvasServices> installed { [this](CanvasServices &canvas) {
        canvas.translationSettings = settings;
        canvas.makeAppStoreMetadataStore = [] { return std::make_shared<AppStoreMetadataStore>(); };
    } };
    ShellHooks savedHooks = ShellHooks::current();
    // The document's own timers (propagation to variants, the translation refresh) on a clock
    // the test moves; the window's queue and workers keep the main thread's.
    std::shared_ptr<ManualScheduler> timers = std::make_shared<ManualScheduler>();
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew({ timers, nullptr });
    MCPDocumentRegistry registry;
    QPointer<DocumentRoot> window;
    QTemporaryDir savedFolder;
    // What the model answers: "<target>: <input>" and the suffix, held until released
    // while `slow`, HTTP 500 while `failing`.
    bool slow = false;
    bool failing = false;
    QString suffix;

    TranslationWindowTest()
    {
        ShellHooks::current() = ShellHooks {};
        settings->setDefaultEngine(TranslationEngine::openAI);
        CloudModelConfig model = settings->cloudConfigs().front();
        model.baseURL = server.url(QStringLiteral("/v1")).toString();
        settings->updateCloudConfig(model);
        settings->setAPIKey(QStringLiteral("sk-end-to-end"), model.id);
        server.route({}, QStringLiteral("/v1/responses"),
            [this, translate = Server::translator([this](const QString &input, const QString &target) {
                return target + ": " + input + suffix;
            })](const Server::Request &request) {
                Server::Reply reply = failing ? Server::text(500, "overloaded") : translate(request);
                reply.held = slow;
                return reply;
            });

        openWindow();
    }
    // Three screens of two texts, shown in a window and offered to the agent.
    void openWindow()
    {
        document->setNeedsTemplateChooser(false);
        auto &viewModel = *document->viewModel();
        for (int i = 0; i < 3; ++i) {
            VXArtboard::Init init = iphoneScreenInRow(i);
            init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Title %1").arg(i)),
                VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Subtitle %1").arg(i)) };
            viewModel.appendArtboards({ VXArtboard::make(std::move(init)) });
        }
        window = new DocumentRoot(document, {});
        window->show();
        registry.registerDocument(document);
    }
    ~TranslationWindowTest() override
    {
        server.releaseHeld();
        if (window)
            window->close();
        QApplication::processEvents();
        ShellHooks::current() = savedHooks;
    }

    // Quits with the document saved as it is, then opens the file in a new window.
    void saveQuitAndReopen()
    {
        ASSERT_TRUE(savedFolder.isValid());
        const QString path = savedFolder.filePath(QStringLiteral("Saved.glimmet"));
        document->saveAs(path);
        window->close();
        QApplication::processEvents();
        document = GlimmetDocument::open(path, { timers, nullptr });
        window = new DocumentRoot(document, {});
        window->show();
        registry.registerDocument(document);
        reopened();
        QApplication::processEvents();
    }
    // The new window is up, before its first events.
    virtual void reopened() { }

    // The user adds the languages of the rows ("fr-FR") in the Add Localization sheet, with
    // the engine of that title in its picker (absent: the one it starts with).
    void addInTheSheet(const QStringList &rows, const std::optional<QString> &engine = std::nullopt)
    {
        auto *studio = window->studio();
        ASSERT_TRUE(studio);
        studio->toggleLocalizationPanel();
        QApplication::processEvents();
        LanguageAddSheet *sheet = studio->languageAddSheet();
        ASSERT_TRUE(sheet);
        if (engine) {
            auto *picker = sheet->findChild<QComboBox *>("languageAddSheet.enginePicker");
            ASSERT_TRUE(picker);
            picker->setCurrentIndex(picker->findText(*engine));
        }
        for (const QString &name : rows) {
            const QString objectName = QStringLiteral("languageAddSheet.row.") + name;
            ASSERT_TRUE(waitUntil([&] {
                auto *row = sheet->findChild<QWidget *>(objectName);
                return row && row->isVisible() && row->height() > 20;
            }));
            TestSupport::clickMiddleOf(*sheet->findChild<QWidget *>(objectName));
        }
        auto *add = sheet->findChild<QPushButton *>("languageAddSheet.addButton");
        ASSERT_TRUE(add);
        add->click();
        ASSERT_TRUE(waitUntil([&] { return !studio->isShowingLocalizationPanel(); }));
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
    static std::string id(const QUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toStdString(); }
    std::vector<std::shared_ptr<VXArtboard>> variantsIn(const QString &code) const
    {
        std::vector<std::shared_ptr<VXArtboard>> found;
        for (const auto &artboard : document->viewModel()->artboards()) {
            if (artboard->languageCode() == code)
                found.push_back(artboard);
        }
        return found;
    }
    // The screen's base artboard, in the document's order.
    std::shared_ptr<VXArtboard> base(int screen) const
    {
        for (const auto &artboard : document->viewModel()->artboards()) {
            if (!artboard->variation() && screen-- == 0)
                return artboard;
        }
        return nullptr;
    }
    // The language's variant of the screen.
    std::shared_ptr<VXArtboard> variant(const QString &code, int screen = 0) const
    {
        for (const auto &artboard : variantsIn(code)) {
            if (artboard->parentID() == base(screen)->id())
                return artboard;
        }
        return nullptr;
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
    const std::shared_ptr<TranslationQueue> &queue() const { return window->translationQueue(); }
    UndoCoordinator &undo() const { return *window->undoCoordinator(); }

    // Runs the document's timers and the event loop until `condition` holds.
    bool runUntil(const std::function<bool()> &condition, int milliseconds = int(TestSupport::hangBound.count()))
    {
        return TestSupport::spinUntil(
            [&] {
                timers->advance(std::chrono::milliseconds(50));
                return condition();
            },
            milliseconds);
    }
    // Until the queue has nothing left and no held answer waits.
    bool runUntilIdle()
    {
        return runUntil([&] { return !queue()->hasAnyWork() && server.heldCount() == 0; });
    }
    // Lets the document's timers run for a while: propagation, the translation refresh.
    void runTimers(int milliseconds = 6'000)
    {
        for (int passed = 0; passed < milliseconds; passed += 50) {
            timers->advance(std::chrono::milliseconds(50));
            QApplication::processEvents();
        }
    }

    // The user picks the provider of that title in the language's row menu.
    void chooseProvider(const QString &code, const QString &title)
    {
        auto *list = window->findChild<LanguageLayerList *>();
        ASSERT_TRUE(list);
        QWidget holder;
        QMenu *menu = list->buildProviderMenu(code, &holder);
        const auto actions = menu->actions();
        const auto chosen = std::ranges::find(actions, title, &QAction::text);
        ASSERT_NE(chosen, actions.end()) << title.toStdString();
        (*chosen)->trigger();
        QApplication::processEvents();
    }
    // The user's typing in the inspector, as one step.
    void typeTranslation(const QString &code, int screen, int block, const QString &typed)
    {
        const auto target = variant(code, screen);
        TextEdits(undo()).recordVariantTextEdit(target->id(), target->textBlocks()[size_t(block)].id, typed);
        TextEdits(undo()).commitAll();
        QApplication::processEvents();
    }
    void editSource(int screen, int block, const QString &typed)
    {
        TextEdits(undo()).recordTextEdit(base(screen)->id(), base(screen)->textBlocks()[size_t(block)].id, typed);
        TextEdits(undo()).commitAll();
        QApplication::processEvents();
    }
    // Ctrl+Z, and the name of the step it undid.
    QString pressUndo()
    {
        const QString name = undo().undoActionName();
        undo().undo();
        QApplication::processEvents();
        return name;
    }
    std::optional<QString> translation(const QString &code, int screen, int block) const
    {
        const auto target = variant(code, screen);
        return target ? target->textBlocks().at(size_t(block)).translatedString : std::nullopt;
    }
    // A case's words as a test name: "undo of a source edit" as "UndoOfASourceEdit".
    static std::string caseName(const char *words)
    {
        std::string name;
        bool upper = true;
        for (const char c : std::string(words)) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                upper = true;
                continue;
            }
            name += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
        return name;
    }
    // The inputs of every request the model (at that address) received since the log was
    // cleared.
    std::vector<nlohmann::json> sentInputs(const QString &path = QStringLiteral("/v1/responses")) const
    {
        std::vector<nlohmann::json> sent;
        for (const auto &request : server.requestsTo(path))
            sent.push_back(Server::userContent(request).at("inputs"));
        return sent;
    }
};
