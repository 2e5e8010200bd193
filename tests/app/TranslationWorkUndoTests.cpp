#include "TranslationWindowTest.h"
#include "app/shell/MainMenuBar.h"
#include "app/studio/VXStudioView.h"
#include "appstore/ui/VXMetadataTextEditor.h"
#include "canvas/ports/AppStoreMetadataStoring.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/writes/LanguageLayerWrites.h"
#include "tests/app/WidgetEvents.h"
#include "tests/support/WidgetClicks.h"
#include "translation/LanguageLayerListModel.h"
#include "translation/LanguageLayerRowModel.h"
#include "translation/ui/LanguageLayerList.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <set>

void PrintTo(const AppStoreMetadataEntry &entry, std::ostream *out)
{
    *out << '{' << entry.description.toStdString() << " | " << entry.promotionalText.toStdString() << " | "
         << entry.whatsNew.toStdString() << '}';
}

namespace {

const AppStoreMetadataEntry sourceTexts { QStringLiteral("Plan your day"), QStringLiteral("Now with widgets"),
    QStringLiteral("Faster sync") };

// The source texts as the model translates them into the language it is asked for.
AppStoreMetadataEntry translatedTexts(const QString &target)
{
    return { target + ": " + sourceTexts.description, target + ": " + sourceTexts.promotionalText,
        target + ": " + sourceTexts.whatsNew };
}

const nlohmann::json sourceTextsSent = nlohmann::json::array({ "Plan your day", "Now with widgets", "Faster sync" });

// An undo or redo that stops or restarts a language's translation work, with the App Store
// texts among it, in the window the user sees.
class TranslationWorkUndo : public TranslationWindowTest
{
public:
    TranslationWorkUndo() { metadata()->setEntry(AppStoreMetadataStoring::baseKey, sourceTexts); }

    [[nodiscard]] std::shared_ptr<AppStoreMetadataStoring> metadata() const { return document->appStoreMetadata(); }
    [[nodiscard]] AppStoreMetadataEntry texts(const QString &code) const { return metadata()->entry(code); }
    // How many requests carried the App Store texts (to the model at that address).
    [[nodiscard]] long textRequests(const QString &path = QStringLiteral("/v1/responses")) const
    {
        return std::ranges::count(sentInputs(path), sourceTextsSent);
    }
    void addLanguage(const QString &code)
    {
        ASSERT_FALSE(tool("localization_add_language", { { "languageCode", code.toStdString() } }).isError);
        ASSERT_TRUE(runUntil([&] { return everyBlockTranslated(code) && !queue()->hasAnyWork(); }));
    }
    void redo()
    {
        undo().redo();
        QApplication::processEvents();
    }
};

// Undo takes the addition away while the App Store texts' request is out; Redo brings it
// back with its screenshots and its App Store texts both asked for again.
TEST_F(TranslationWorkUndo, RedoOfAnAdditionAsksForItsAppStoreTextsAgain)
{
    const QString french = QStringLiteral("fr-fr");
    slow = true;
    // With the cloud model the settings name, where the sheet starts.
    addInTheSheet({ QStringLiteral("fr-FR") });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));
    ASSERT_EQ(sentInputs(), std::vector { sourceTextsSent }) << "the texts go first";

    EXPECT_EQ(pressUndo(), "Add Localization");
    EXPECT_TRUE(variantsIn(french).empty());
    EXPECT_EQ(metadata()->entries().count(french), 0u);
    slow = false;
    server.releaseHeld();
    ASSERT_TRUE(runUntilIdle());
    server.clearLog();

    redo();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(everyBlockTranslated(french));
    EXPECT_EQ(translation(french, 0, 0), "fr-FR: Title 0");
    EXPECT_EQ(texts(french), translatedTexts("fr-FR"));
    EXPECT_EQ(textRequests(), 1) << "the texts asked for once";
    EXPECT_EQ(sentInputs().size(), 4u) << "the texts and the three screens, nothing more";
}

// Deleting German while the agent's App Store texts request is out stops it; undoing the
// deletion starts it again, redoing stops it again, and after the last undo the texts arrive.
TEST_F(TranslationWorkUndo, UndoOfADeletionAsksForTheAppStoreTextsItStopped)
{
    const QString german = QStringLiteral("de");
    addLanguage(german);
    ASSERT_FALSE(HasFatalFailure());
    server.clearLog();
    slow = true;
    ASSERT_EQ(text(tool("localization_translate_metadata", { { "languageCode", "de" } })),
        "Metadata translation queued for 'de' (3 field(s)).");
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    const auto &viewModel = document->viewModel();
    LanguageLayerListModel({ viewModel, viewModel->languageManager(), queue(), metadata(), nullptr })
        .deleteLanguages({ german });
    QApplication::processEvents();
    EXPECT_TRUE(variantsIn(german).empty());
    EXPECT_FALSE(queue()->hasWork(german));

    EXPECT_EQ(pressUndo(), "Delete Localization");
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 2; })) << "the undo asks again";
    redo();
    EXPECT_TRUE(variantsIn(german).empty());
    EXPECT_FALSE(queue()->hasWork(german)) << "the redo stops it again";
    slow = false;
    server.releaseHeld();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(metadata()->entries().count(german), 0u) << "the stopped requests' answers are dropped";

    EXPECT_EQ(pressUndo(), "Delete Localization");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(everyBlockTranslated(german));
    EXPECT_EQ(texts(german), translatedTexts(german));
    EXPECT_EQ(textRequests(), 3) << "the stopped request and one for each undo";
    EXPECT_EQ(sentInputs().size(), 3u) << "the screens had their translations";
}

// A second cloud model, at its own address on the loopback server, which answers
// "<target> (second): <input>", held while `slow`.
class ProviderChangeUndo : public TranslationWorkUndo
{
public:
    static inline const QString secondPath = QStringLiteral("/v2/responses");

    ProviderChangeUndo()
    {
        settings->setDefaultCloudConfigID(settings->cloudConfigs().front().id);
        CloudModelConfig second = settings->cloudConfigs().front();
        second.id = QUuid::createUuid();
        second.name = QStringLiteral("Second Model");
        second.baseURL = server.url(QStringLiteral("/v2")).toString();
        settings->addCloudConfig(second);
        settings->setAPIKey(QStringLiteral("sk-second"), second.id);
        server.route(
            {}, secondPath, [this, translate = Server::translator([](const QString &input, const QString &target) {
                return target + " (second): " + input;
            })](const Server::Request &request) {
                Server::Reply reply = translate(request);
                reply.held = slow;
                return reply;
            });
    }
};

// German's App Store texts are on their way to the first model when the user gives German
// the second: the texts go to the second model instead. Undo sends them to the first again,
// Redo to the second, and each answer that lands is the provider's the step left.
TEST_F(ProviderChangeUndo, TheAppStoreTextsAStepStoppedGoToTheProviderItLeaves)
{
    const QString german = QStringLiteral("de");
    const QString first = QStringLiteral("/v1/responses");
    addLanguage(german);
    ASSERT_FALSE(HasFatalFailure());
    const AppStoreMetadataEntry before = texts(german);
    server.clearLog();
    slow = true;
    ASSERT_EQ(text(tool("localization_translate_metadata", { { "languageCode", "de" } })),
        "Metadata translation queued for 'de' (3 field(s)).");
    ASSERT_TRUE(runUntil([&] { return server.heldCount() == 1; }));

    chooseProvider(german, QStringLiteral("Second Model"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return !sentInputs(secondPath).empty(); })) << "the texts are asked for again";
    EXPECT_EQ(sentInputs(secondPath), std::vector { sourceTextsSent }) << "the texts first, at the new provider";

    EXPECT_EQ(pressUndo(), "Change Translation Provider");
    ASSERT_TRUE(runUntil([&] { return textRequests(first) == 2; })) << "the undo asks the first model again";
    redo();
    ASSERT_TRUE(runUntil([&] { return textRequests(secondPath) == 2; })) << "the redo asks the second again";
    slow = false;
    server.releaseHeld();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(german),
        (AppStoreMetadataEntry {
            "de (second): Plan your day", "de (second): Now with widgets", "de (second): Faster sync" }));
    EXPECT_EQ(sentInputs(first).size(), 2u) << "the stopped requests, nothing more";
    EXPECT_EQ(sentInputs(secondPath).size(), 2u) << "the texts twice; the screens had their translations";

    EXPECT_EQ(pressUndo(), "Translate App Store Texts");
    EXPECT_EQ(texts(german), before);
    EXPECT_EQ(pressUndo(), "Change Translation Provider");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(texts(german), translatedTexts(german)) << "the first model's answer";
    EXPECT_EQ(textRequests(first), 3);
    EXPECT_EQ(translation(german, 0, 0), "de: Title 0");
}

// French was added by the agent without translation, and then the title of Screen 1 was
// edited and translated: a new provider sends that title again, and none of the texts
// French was made without; its undo sends nothing.
TEST_F(ProviderChangeUndo, ANewProviderLeavesOutTheTextsALanguageWasAddedWithout)
{
    const QString french = QStringLiteral("fr");
    ASSERT_EQ(text(tool("localization_add_language", { { "languageCode", "fr" }, { "autoTranslate", false } })),
        "Language 'fr' added. Created 3 variant artboard(s).");
    editSource(0, 0, QStringLiteral("Fresh title"));
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(translation(french, 0, 0), "fr: Fresh title");
    server.clearLog();

    chooseProvider(french, QStringLiteral("Second Model"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sentInputs(secondPath), std::vector { nlohmann::json::array({ "Fresh title" }) });
    EXPECT_EQ(translation(french, 0, 0), "fr (second): Fresh title");
    EXPECT_EQ(translation(french, 0, 1), std::nullopt);
    EXPECT_EQ(translation(french, 1, 0), std::nullopt);

    EXPECT_EQ(pressUndo(), "Change Translation Provider");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(translation(french, 0, 0), "fr: Fresh title");
    EXPECT_EQ(sentInputs(), std::vector<nlohmann::json> {}) << "the first model is asked nothing";
    EXPECT_EQ(sentInputs(secondPath).size(), 1u);
}

struct UntranslatedReopen {
    const char *name;
    // What the user does before the save.
    std::function<void(TranslationWindowTest &)> act;
    // The inputs of the requests the reopened window sends.
    std::vector<nlohmann::json> sent;
};

void PrintTo(const UntranslatedReopen &run, std::ostream *out)
{
    *out << run.name;
}

class UntranslatedLanguageReopen : public TranslationWorkUndo, public ::testing::WithParamInterface<UntranslatedReopen>
{
};

const UntranslatedReopen untranslatedReopens[] = {
    { "nothing else", [](TranslationWindowTest &) {}, {} },
    { "the language deleted and the deletion undone",
        [](TranslationWindowTest &t) {
            const auto &viewModel = t.document->viewModel();
            LanguageLayerListModel(
                { viewModel, viewModel->languageManager(), t.queue(), t.document->appStoreMetadata(), nullptr })
                .deleteLanguages({ QStringLiteral("fr") });
            EXPECT_EQ(t.pressUndo(), "Delete Localization");
            EXPECT_FALSE(t.queue()->hasWork(QStringLiteral("fr")));
        },
        {} },
    // The edit's translation is what the save left waiting; the rest was never asked for.
    { "a source text edited and saved at once",
        [](TranslationWindowTest &t) { t.editSource(0, 0, QStringLiteral("Fresh title")); },
        { nlohmann::json::array({ "Fresh title" }) } },
};

// The agent adds French without translation: nothing is asked for, not by its redo, and
// not by the window that opens the saved file.
TEST_P(UntranslatedLanguageReopen, QueuesOnlyWhatTheSaveLeftWaiting)
{
    const QString french = QStringLiteral("fr");
    ASSERT_EQ(text(tool("localization_add_language", { { "languageCode", "fr" }, { "autoTranslate", false } })),
        "Language 'fr' added. Created 3 variant artboard(s).");
    EXPECT_FALSE(queue()->hasWork(french));
    EXPECT_EQ(pressUndo(), "Add Localization");
    redo();
    EXPECT_EQ(variantsIn(french).size(), 3u);
    EXPECT_FALSE(queue()->hasWork(french));

    GetParam().act(*this);
    saveQuitAndReopen();
    ASSERT_FALSE(HasFatalFailure());
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(variantsIn(french).size(), 3u);
    EXPECT_EQ(sentInputs(), GetParam().sent);
    EXPECT_EQ(translation(french, 1, 0), std::nullopt);
    EXPECT_EQ(translation(french, 0, 1), std::nullopt);

    // Once asked for, the language's blocks are translated as any language's are.
    server.clearLog();
    ASSERT_FALSE(
        tool("localization_translate_artboard", { { "artboardId", id(base(1)->id()) }, { "languageCode", "fr" } })
            .isError);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(translation(french, 1, 0), "fr: Title 1");
    EXPECT_EQ(sentInputs(), std::vector { nlohmann::json::array({ "Title 1", "Subtitle 1" }) });
}

INSTANTIATE_TEST_SUITE_P(Runs, UntranslatedLanguageReopen, ::testing::ValuesIn(untranslatedReopens),
    [](const ::testing::TestParamInfo<UntranslatedReopen> &info) {
        return TranslationWindowTest::caseName(info.param.name);
    });

// French was added without translation and the title of Screen 1 then edited and
// translated: undoing the edit brings back the title French was made without, untranslated
// and unasked, and redoing it brings back its translation without asking again.
TEST_F(TranslationWorkUndo, UndoOfAnEditLeavesTheTextALanguageWasAddedWithoutUnasked)
{
    const QString french = QStringLiteral("fr");
    ASSERT_FALSE(tool("localization_add_language", { { "languageCode", "fr" }, { "autoTranslate", false } }).isError);
    editSource(0, 0, QStringLiteral("Fresh title"));
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(translation(french, 0, 0), "fr: Fresh title");
    server.clearLog();

    EXPECT_EQ(pressUndo(), "Edit Text");
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sentInputs(), std::vector<nlohmann::json> {});
    EXPECT_EQ(translation(french, 0, 0), std::nullopt);

    redo();
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(sentInputs(), std::vector<nlohmann::json> {});
    EXPECT_EQ(translation(french, 0, 0), "fr: Fresh title");
    EXPECT_EQ(translation(french, 0, 1), std::nullopt);
}

struct UntranslatedRetry {
    const char *name;
    // What happens while the failed title waits for its Try Again.
    std::function<void(TranslationWorkUndo &)> act;
    // The inputs of the requests Try Again sends.
    std::multiset<std::string> sent;
};

void PrintTo(const UntranslatedRetry &run, std::ostream *out)
{
    *out << run.name;
}

class UntranslatedLanguageRetry : public TranslationWorkUndo, public ::testing::WithParamInterface<UntranslatedRetry>
{
};

const std::string freshTitleSent = R"(["Fresh title"])";

const UntranslatedRetry untranslatedRetries[] = {
    { "nothing else", [](TranslationWorkUndo &) {}, { freshTitleSent } },
    // Showing a layer asks for its missing translations, not for those never asked for.
    { "the French layer shown",
        [](TranslationWorkUndo &t) {
            LanguageLayerWrites(t.window->languageManager()).setActiveLanguage(QStringLiteral("fr"));
            t.runTimers();
        },
        { freshTitleSent } },
    { "the source language changed",
        [](TranslationWorkUndo &t) {
            const auto &viewModel = t.document->viewModel();
            LanguageLayerRowModel({ viewModel, viewModel->languageManager(), t.queue(), t.metadata() })
                .setSourceLanguage(QStringLiteral("en-GB"));
            t.runTimers();
        },
        { freshTitleSent } },
    // The new text goes with the title; Screen 1's subtitle stays unasked.
    { "a text added to Screen 1",
        [](TranslationWorkUndo &t) {
            TextBlockEdits(t.undo()).addTextBlock(t.base(0)->id(),
                VXTextBlock::makeDefault(QStringLiteral("caption"), 2, QStringLiteral("Caption 0")), std::nullopt, {});
            t.runTimers();
        },
        { R"(["Fresh title","Caption 0"])" } },
};

// The agent adds French without translation, then the title of Screen 1 is edited and its
// translation fails: Try Again sends that title, and none of the texts French was made
// without, whatever asked for the language's missing translations meanwhile.
TEST_P(UntranslatedLanguageRetry, TryAgainSendsOnlyWhatWasAskedFor)
{
    const QString french = QStringLiteral("fr");
    ASSERT_EQ(text(tool("localization_add_language", { { "languageCode", "fr" }, { "autoTranslate", false } })),
        "Language 'fr' added. Created 3 variant artboard(s).");
    failing = true;
    editSource(0, 0, QStringLiteral("Fresh title"));
    runTimers();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(sentInputs(), std::vector { nlohmann::json::array({ "Fresh title" }) });
    ASSERT_TRUE(document->viewModel()->criticalAlert());

    GetParam().act(*this);
    ASSERT_TRUE(runUntilIdle());
    failing = false;
    server.clearLog();
    const auto alert = document->viewModel()->criticalAlert();
    ASSERT_TRUE(alert && alert->actions);
    ASSERT_EQ(alert->actions->primary.title, "Try Again");
    alert->actions->primary.handler();
    ASSERT_TRUE(runUntilIdle());

    std::multiset<std::string> sent;
    for (const auto &inputs : sentInputs())
        sent.insert(inputs.dump());
    EXPECT_EQ(sent, GetParam().sent);
    EXPECT_EQ(translation(french, 0, 0), "fr: Fresh title");
    EXPECT_EQ(translation(french, 0, 1), std::nullopt);
    EXPECT_EQ(translation(french, 1, 0), std::nullopt);
    EXPECT_EQ(translation(french, 2, 1), std::nullopt);
    EXPECT_FALSE(document->viewModel()->criticalAlert());
}

INSTANTIATE_TEST_SUITE_P(Runs, UntranslatedLanguageRetry, ::testing::ValuesIn(untranslatedRetries),
    [](const ::testing::TestParamInfo<UntranslatedRetry> &info) {
        return TranslationWindowTest::caseName(info.param.name);
    });

// How the user leaves the App Store text field they typed in.
struct LeavingTheField {
    const char *name;
    std::function<void(DocumentRoot &, VXMetadataTextEditor &)> leave;
    // The metadata pane is still shown afterwards.
    bool paneStays = true;
};

void PrintTo(const LeavingTheField &leaving, std::ostream *out)
{
    *out << leaving.name;
}

const LeavingTheField waysOfLeaving[] = {
    { "a click elsewhere in the pane",
        [](DocumentRoot &window, VXMetadataTextEditor &) {
            auto *title = window.findChild<QWidget *>("metadata.title");
            ASSERT_TRUE(title);
            TestSupport::clickMiddleOf(*title);
        } },
    { "tab to the next field",
        [](DocumentRoot &, VXMetadataTextEditor &editor) { WidgetEvents::keyTo(&editor, Qt::Key_Tab); } },
    { "back to the screenshots",
        [](DocumentRoot &window, VXMetadataTextEditor &) { window.studio()->showScreenshots(); }, false },
};

class LeavingATypedField : public TranslationWorkUndo, public ::testing::WithParamInterface<LeavingTheField>
{
};

// Translate All, then an App Store text typed in a field the user then leaves: Ctrl+Z
// takes the typing back, not the translations that arrived before it, and Redo gives it
// again.
TEST_P(LeavingATypedField, CtrlZUndoesTheTypingBeforeTheTranslations)
{
    addLanguage(QStringLiteral("de"));
    addLanguage(QStringLiteral("ko"));
    ASSERT_FALSE(HasFatalFailure());
    auto *menu = new MainMenuBar({}, window);
    window->setMenuBar(menu);
    window->studio()->showMetadataEditor();
    QApplication::processEvents();
    auto *translateAll = window->findChild<QPushButton *>("metadata.translateAll");
    ASSERT_TRUE(translateAll);
    ASSERT_TRUE(translateAll->isEnabled());
    translateAll->click();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(texts("de"), translatedTexts("de"));
    ASSERT_EQ(texts("ko"), translatedTexts("ko"));

    QPointer<VXMetadataTextEditor> editor = window->findChild<VXMetadataTextEditor *>("metadata.editor.Description");
    ASSERT_TRUE(editor);
    window->activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    editor->moveCursor(QTextCursor::End);
    WidgetEvents::typeText(editor, QStringLiteral(" today"));
    EXPECT_EQ(texts(AppStoreMetadataStoring::baseKey).description, "Plan your day today");
    GetParam().leave(*window, *editor);
    QApplication::processEvents();
    ASSERT_FALSE(editor && editor->hasFocus()) << "the user left the field";
    EXPECT_EQ(bool(editor), GetParam().paneStays);

    menu->refreshUndoItems();
    EXPECT_EQ(menu->undoAction()->text(), "Undo Edit Description");
    menu->undoAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(texts(AppStoreMetadataStoring::baseKey), sourceTexts);
    if (editor) {
        EXPECT_EQ(editor->toPlainText(), "Plan your day");
    }
    EXPECT_EQ(texts("de"), translatedTexts("de"));
    EXPECT_EQ(texts("ko"), translatedTexts("ko"));

    menu->refreshUndoItems();
    EXPECT_EQ(menu->undoAction()->text(), "Undo Translate App Store Texts");
    menu->redoAction()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(texts(AppStoreMetadataStoring::baseKey).description, "Plan your day today");
    if (editor) {
        EXPECT_EQ(editor->toPlainText(), "Plan your day today");
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeavingATypedField, ::testing::ValuesIn(waysOfLeaving),
    [](const ::testing::TestParamInfo<LeavingTheField> &info) {
        return TranslationWindowTest::caseName(info.param.name);
    });

} // namespace
