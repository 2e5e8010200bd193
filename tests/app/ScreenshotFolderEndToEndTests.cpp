// The running program's window: languages added in the add sheet, a folder of German and
// French screenshots linked in the project settings panel, undone, and rescanned by the
// agent's refresh tool.
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDocumentRegistry.h"
#include "agent/MCPToolCall.h"
#include "agent/MCPToolDispatch.h"
#include "app/shell/DocumentRoot.h"
#include "app/shell/ShellHooks.h"
#include "app/studio/VXStudioView.h"
#include "canvas/CanvasServices.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ScreenshotFolderBinding.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "capture/SmartScreenshotFolderManager.h"
#include "capture/ui/VXMetadataInfoView.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "tests/app/TestArtboards.h"
#include "tests/app/WaitUntil.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/WidgetClicks.h"
#include "translation/ui/LanguageAddSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ScreenshotFolderEndToEndTest : public ::testing::Test
{
protected:
    QTemporaryDir scratch;
    // canonicalFilePath() resolves symbolic links and gives an empty string for a path that does
    // not exist, so scratch has to be declared, and its directory made, before this member. The
    // Imports folder itself appears only when shots() first writes into it.
    QString imports = QFileInfo(scratch.path()).canonicalFilePath() + "/Imports";
    // Declared before document, so the scanner factory is in place by the time the first document
    // is made. Each call builds a new scanner and hands on a weak pointer, so the factory adds no
    // owner to the view model.
    ScopedServices<CanvasServices> installed { [](CanvasServices &canvas) {
        canvas.makeScreenshotFolderScanner = [](std::weak_ptr<VXCanvasViewModel> viewModel) {
            return std::make_shared<SmartScreenshotFolderManager>(std::move(viewModel));
        };
    } };
    // A copy, taken while members are initialised and so before the constructor body overwrites
    // the hooks. The destructor writes it back.
    ShellHooks savedHooks = ShellHooks::current();
    std::shared_ptr<GlimmetDocument> document = GlimmetDocument::makeNew();
    MCPDocumentRegistry registry;
    // Turns null by itself once the window is destroyed, so the destructor can test it even after
    // a test has closed the window.
    QPointer<DocumentRoot> window;

    ScreenshotFolderEndToEndTest()
    {
        ShellHooks::current() = ShellHooks {};
        UserDefaults::standard().setValue(MCPAgentFiles::importFolderKey, imports);
        // Pins the source language whatever the system's locale is. A test that makes its own
        // document and calls openWindow() again does not pass through here, so that document keeps
        // the language it was made with.
        document->viewModel()->setBaseLanguageCode(QStringLiteral("en-US"));
        openWindow();
    }
    // Two iPhone 17 Pro Max screens, shown in a window and offered to the agent.
    void openWindow()
    {
        document->setNeedsTemplateChooser(false);
        auto &viewModel = *document->viewModel();
        for (int i = 0; i < 2; ++i) {
            VXArtboard::Init init = iphoneScreenInRow(i);
            // One device per artboard, which gives shownScreens() exactly two entries for each
            // language.
            init.models = { std::make_shared<VXModelInstance>(QStringLiteral("iPhone17ProMax")) };
            viewModel.appendArtboards({ VXArtboard::make(std::move(init)) });
        }
        window = new DocumentRoot(document, {});
        window->show();
        // The agent's tools look documents up in this registry, so a document opened later has to
        // be registered too.
        registry.registerDocument(document);
        QApplication::processEvents();
    }
    ~ScreenshotFolderEndToEndTest() override
    {
        if (window)
            window->close();
        // Lets the events queued by closing run while the test's hooks are still installed; the
        // hooks are put back last.
        QApplication::processEvents();
        UserDefaults::standard().remove(MCPAgentFiles::importFolderKey);
        ShellHooks::current() = savedHooks;
    }

    // Returns void because ASSERT_TRUE leaves the function with a bare return; a failed save ends
    // this helper, not the calling test. For example, shots("Shots/de-DE", 2, Qt::red) writes
    // 1.png and 2.png in Imports/Shots/de-DE, making missing parent folders as it goes.
    void shots(const QString &folder, int count, const QColor &color)
    {
        QDir().mkpath(imports + "/" + folder);
        // PNG keeps every pixel exactly, so the one pixel that shownScreens() reads back equals
        // the fill colour.
        QImage image(66, 143, QImage::Format_RGB32);
        image.fill(color);
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(image.save(imports + "/" + folder + QStringLiteral("/%1.png").arg(i), "PNG"));
    }
    // Language code → the colour of the image each of its devices shows, in artboard order
    // (the document keeps its own copies under names of its own).
    std::map<QString, QStringList> shownScreens() const
    {
        std::map<QString, QStringList> shown;
        for (const auto &artboard : document->viewModel()->artboards()) {
            // Artboards without a language code are the source ones and are gathered under "base".
            const QString code = artboard->languageCode().value_or(QStringLiteral("base"));
            for (const auto &model : artboard->models()) {
                const auto url = model->screenImageURL();
                // A device without a screenshot adds "-", so the list keeps one entry per device
                // and positions still match artboards. A red image adds "#ff0000".
                shown[code].append(url ? QImage(url->toLocalFile()).pixelColor(0, 0).name() : QStringLiteral("-"));
            }
        }
        return shown;
    }
    static void clickRow(QWidget *row)
    {
        ASSERT_TRUE(row);
        TestSupport::clickMiddleOf(*row);
    }
    std::optional<QString> summary() const
    {
        // No linked folder and a linked folder without a finished scan both give nullopt, so
        // waiting for a value covers the two stages at once.
        const auto &binding = document->viewModel()->screenshotFolderBinding();
        return binding ? binding->lastScanSummary : std::nullopt;
    }
};

} // namespace

TEST_F(ScreenshotFolderEndToEndTest, ALinkedFolderFillsEveryLanguagesDevicesAndUndoRestoresThem)
{
    // Two images per language for two artboards per language, written before the folder is linked
    // so that the first scan finds all four.
    shots("Shots/de-DE", 2, Qt::red);
    shots("Shots/fr-FR", 2, Qt::blue);
    auto *studio = window->studio();
    ASSERT_TRUE(studio);

    // The user adds German and French by hand in the add sheet.
    studio->toggleLocalizationPanel();
    QApplication::processEvents();
    LanguageAddSheet *sheet = studio->languageAddSheet();
    ASSERT_TRUE(sheet);
    auto *picker = sheet->findChild<QComboBox *>("languageAddSheet.enginePicker");
    // findText() gives -1 when no entry has this label, which would clear the picker's choice
    // instead of changing it.
    picker->setCurrentIndex(picker->findText("Manual"));
    ASSERT_TRUE(waitUntil([&] {
        auto *row = sheet->findChild<QWidget *>("languageAddSheet.row.de-DE");
        // Laid out as the user sees it.
        return row && row->isVisible() && row->height() > 20;
    })) << "sheet visible "
        << sheet->isVisible();
    clickRow(sheet->findChild<QWidget *>("languageAddSheet.row.de-DE"));
    clickRow(sheet->findChild<QWidget *>("languageAddSheet.row.fr-FR"));
    auto *add = sheet->findChild<QPushButton *>("languageAddSheet.addButton");
    // The label counts the chosen rows, so this proves that both clicks landed before the button
    // is pressed.
    ASSERT_EQ(add->text(), "Add 2 Localizations");
    add->click();
    ASSERT_TRUE(waitUntil([&] { return !studio->isShowingLocalizationPanel(); }));
    // Taken after the languages are added and before the folder is linked: the exact state that
    // undo has to bring back.
    const auto before = shownScreens();
    ASSERT_EQ(before.at("de-de"), QStringList({ "-", "-" })) << "the sheet stores the codes lower-cased";
    auto *list = studio->findChild<QWidget *>("studio.languageList");
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitUntil([&] { return list->findChild<QWidget *>("languageList.row.fr-fr") != nullptr; }));
    EXPECT_TRUE(list->findChild<QWidget *>("languageList.row.de-de"));
    EXPECT_EQ(window->languageManager().activeLanguage(), "fr-fr") << "the added language that sorts last";

    // The project settings panel links the folder; nothing is shown yet, so nothing is asked.
    auto *panel = studio->findChild<VXMetadataInfoView *>("studio.projectSettings");
    ASSERT_TRUE(panel);
    // The scan may end after this call returns, so the next line waits for the summary.
    panel->handleFolderSelection(imports + "/Shots");
    ASSERT_TRUE(waitUntil([&] { return summary().has_value(); }));
    // The summary names the languages as the folders spell them (de-DE), while the document's own
    // codes are lower case (de-de).
    EXPECT_EQ(*summary(), "Applied 4 image(s) • de-DE: 2, fr-FR: 2");
    const auto linked = shownScreens();
    EXPECT_EQ(linked.at("de-de"), QStringList({ "#ff0000", "#ff0000" }));
    EXPECT_EQ(linked.at("fr-fr"), QStringList({ "#0000ff", "#0000ff" }));
    // Shots holds no folder for the source language, so the source screens stay empty.
    EXPECT_EQ(linked.at("base"), QStringList({ "-", "-" }));
    EXPECT_TRUE(waitUntil(
        [&] { return panel->findChild<QLabel *>("projectSettings.status")->text() == "4 Images / 2 Localizations"; }));

    const auto &undo = window->undoCoordinator()->undoManager();
    ASSERT_TRUE(undo);
    // Linking has to be the newest undo step; otherwise the call below would take back something
    // else, such as the added languages.
    ASSERT_EQ(undo->undoActionName(), "Link Screenshots");
    undo->undo();
    // Compares the whole map, so undo must empty the devices yet keep the German and French
    // artboards.
    EXPECT_EQ(shownScreens(), before);

    // The agent's refresh tool scans the folder again and puts the screens back.
    nlohmann::json arguments;
    arguments["documentId"] = MCPDocumentRegistry::documentID(*document, nullptr).toStdString();
    auto task = MCPToolDispatch::dispatch(MCPToolCall { "design_refresh_screenshots", arguments, {}, &registry });
    // Waits until the task is done, so that waitFor() below only takes out a finished result.
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }));
    const MCPToolResult result = QCoro::waitFor(std::move(task));
    // isError is optional, and a result without it counts as a success.
    EXPECT_FALSE(result.isError.value_or(false));
    // Polled although the tool has answered, so the test does not depend on the screens being
    // filled by that moment.
    ASSERT_TRUE(waitUntil([&] { return shownScreens().at("fr-fr") == QStringList({ "#0000ff", "#0000ff" }); }));
    EXPECT_EQ(shownScreens().at("de-de"), QStringList({ "#ff0000", "#ff0000" }));
    EXPECT_TRUE(waitUntil([&] { return summary() == "Applied 4 image(s) • de-DE: 2, fr-FR: 2"; }));
}

// A new document on a system with no language of its own (the C locale) takes its source
// as English (US): the panel tip's example folder of that language fills its screens.
TEST_F(ScreenshotFolderEndToEndTest, ANewDocumentWithoutASystemLanguageFillsItsScreensFromAnEnglishFolder)
{
    // The fixture has already opened a window on its own document. Both are given up here before
    // the member is pointed at a new document.
    window->close();
    QApplication::processEvents();
    registry.unregisterDocument(*document);
    // A default-constructed QLocale copies the current default. The C locale is in force only
    // while the document is made, and the window opens under the usual one.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    document = GlimmetDocument::makeNew();
    QLocale::setDefault(saved);
    openWindow();
    // Here the images lie one level deeper than in the other test, in a device folder inside the
    // language folder.
    shots("Languages/en-US/iPhone 17 Pro Max", 2, Qt::red);
    auto *panel = window->studio()->findChild<VXMetadataInfoView *>("studio.projectSettings");
    ASSERT_TRUE(panel);

    panel->handleFolderSelection(imports + "/Languages");
    ASSERT_TRUE(waitUntil([&] { return summary().has_value(); }));
    EXPECT_EQ(*summary(), "Applied 2 image(s) • en-US: 2");
    // No language was added, so the en-US images go to the source artboards, listed under "base".
    EXPECT_EQ(shownScreens().at("base"), QStringList({ "#ff0000", "#ff0000" }));
}
