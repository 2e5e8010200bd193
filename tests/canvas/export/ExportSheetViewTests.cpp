/*
 * Tests the export sheet as a real dialog, along with its preview pane, the divider and the resize
 * prompt. Widgets are found by object name, clicked, and compared by visibility, text, colour and
 * position. After an action a test usually advances the scheduler, which moves the models, and
 * then processes Qt events, which brings the widgets up to date; checks made before both steps
 * would see the old state. The other tests use a fake pipeline or none, while the last one renders
 * through the real engine and is skipped without OpenGL.
 */
#include "ExportTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/export/ExportSheetModel.h"
#include "canvas/ui/export/ExportSheetDivider.h"
#include "canvas/ui/export/IPhoneScreenshotResizeSheet.h"
#include "canvas/ui/export/PreviewCard.h"
#include "canvas/ui/export/PreviewDeviceStage.h"
#include "canvas/ui/export/VXExporter.h"
#include "canvas/ui/export/VXPreviewPane.h"
#include "render/RenderServices.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "render/engine/RenderEngineService.h"
#include "tests/support/OpenGLProbe.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/SpinUntil.h"
#include "tests/support/TextStyleExpectations.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Searches the whole widget tree below root. It returns null when the name is not found or the
// widget is of another type, so the callers that use the result directly depend on these object
// names staying as they are.
template <typename T = QWidget> T *child(QWidget *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

class ExportSheetViewTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<VXCanvasViewModel> vm = GlimmetDocument::startViewModel(nullptr, { scheduler, nullptr });
    FakePipeline pipeline { scheduler };
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();

    // A closed sheet cancels its preview pass, which ends on the scheduler's next turn.
    void TearDown() override { scheduler->runPending(); }

    // Opens the sheet the way a test needs it: model and preview pane share one port and one
    // scheduler, and the events processed after show() make sizes and visibility valid on return.
    std::unique_ptr<VXExporter> open(ExportPipelinePort port)
    {
        auto model = std::make_shared<ExportSheetModel>(vm, ExportSheetModel::Destination::images,
            ExportSheetModel::Environment { scheduler, port, panels, files, {} });
        // The pane asks for the base language through a callback each time it needs it, so a later
        // change in the document is seen. The callback refers to the fixture, so the sheet has to
        // be closed before the fixture goes.
        auto pane
            = std::make_shared<VXPreviewPaneViewModel>(port, scheduler, [this] { return vm->baseLanguageCode(); });
        auto sheet = std::make_unique<VXExporter>(model, pane);
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
};

TEST_F(ExportSheetViewTest, TheSheetShowsTheChoosingStateAndFollowsTheSelection)
{
    vm->setArtboards({ makeBoard("A", { 100, 200 }), makeBoard("B", { 100, 200 }), makeBoard("C", { 100, 200 }) });
    const auto sheet = open(pipeline.port());
    EXPECT_EQ(sheet->size(), QSize(780, 700));
    EXPECT_EQ(sheet->exportButton()->text(), "Export 3 Artboards");
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    EXPECT_TRUE(child(sheet.get(), "exportSheet.options")->isVisible());
    EXPECT_FALSE(child(sheet.get(), "exportSheet.progress")->isVisible());
    EXPECT_FALSE(child(sheet.get(), "exportSheet.error")->isVisible());
    auto *mode = child<QComboBox>(sheet.get(), "exportSheet.mode");
    EXPECT_EQ(mode->itemText(0), "All (3)");
    // Setting the index in code does not emit activated(), which a combo box sends only for a
    // choice by the user. The test therefore sends it itself.
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    vm->assignSelection({ VXSelection::artboard(vm->artboards()[1]->id()) });
    // The new selection reaches the labels once events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(mode->itemText(1), "Selected (1)");
    EXPECT_EQ(sheet->exportButton()->text(), "Export 1 Artboard");
    // The pane waits a while before it renders, and 400 ms covers that wait and the one image.
    scheduler->advance(400ms);
    ASSERT_EQ(sheet->previewPane()->model()->items().size(), 1) << "the pane previews the selection";
}

TEST_F(ExportSheetViewTest, TheRunShowsProgressThenCompletion)
{
    vm->setArtboards({ makeBoard("A", { 100, 200 }, std::nullopt, 1), makeBoard("B", { 100, 200 }, std::nullopt, 2) });
    QTemporaryDir folder;
    panels->answer = folder.path();
    const auto sheet = open(pipeline.port());
    click(sheet->exportButton());
    // The scheduler has not moved since the click, so this is the state before the first file:
    // still preparing, with the options hidden and cancel on offer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    EXPECT_FALSE(child(sheet.get(), "exportSheet.options")->isVisible());
    EXPECT_TRUE(child(sheet.get(), "exportSheet.cancel")->isVisible());
    EXPECT_EQ(child<QLabel>(sheet.get(), "exportSheet.headline")->text(), "Preparing…");
    // The button spins while the run goes; the green check waits for the end.
    EXPECT_TRUE(child(sheet.get(), "exportSheet.spinner")->isVisible());
    EXPECT_FALSE(child(sheet.get(), "exportSheet.doneMark")->isVisible());
    // Sixty steps of 10 ms make 600 ms, enough for the 0.2 s pause and both files.
    for (int i = 0; i < 60; ++i)
        scheduler->advance(10ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(child(sheet.get(), "exportSheet.spinner")->isVisible());
    auto *doneMark = child<QLabel>(sheet.get(), "exportSheet.doneMark");
    EXPECT_TRUE(doneMark->isVisible());
    EXPECT_FALSE(doneMark->pixmap().isNull());
    // The middle pixel of the mark stands for its colour. Green must lead red by more than 60,
    // which a grey or white mark would not manage.
    const QImage check = doneMark->pixmap().toImage();
    const QColor middle = check.pixelColor(check.width() / 2, check.height() / 2);
    EXPECT_GT(middle.green(), middle.red() + 60) << "the check is green";
    auto *progressBar = child<QGroupBox>(sheet.get(), "exportSheet.progress")->findChild<QProgressBar *>();
    ASSERT_TRUE(progressBar);
    // The bar's colour is read from its palette, so it can be compared exactly without drawing the
    // widget.
    EXPECT_EQ(progressBar->palette().color(QPalette::Highlight), QColor(52, 199, 89));
    EXPECT_EQ(child<QGroupBox>(sheet.get(), "exportSheet.progress")->title(), "Export Complete");
    EXPECT_EQ(child<QLabel>(sheet.get(), "exportSheet.headline")->text(), "Voilà! Export complete");
    EXPECT_EQ(child<QLabel>(sheet.get(), "exportSheet.counts")->text(), "2/2");
    // The final report names no artboard, only "Done", so the line for the current one is hidden.
    EXPECT_FALSE(child(sheet.get(), "exportSheet.current")->isVisible());
    EXPECT_EQ(sheet->exportButton()->text(), "Done");
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    // The same button now reads "Done", and a click on it closes the sheet.
    click(sheet->exportButton());
    EXPECT_FALSE(sheet->isVisible());
}

// Cancelling a run, while it writes or while it still waits for artboards to get a size,
// leaves the sheet open in the choosing state and says how many files were written.
TEST_F(ExportSheetViewTest, CancellingAnExportKeepsTheSheetAndSaysWhatWasWritten)
{
    // One way to interrupt a run: the size given to all four artboards, and the time between the
    // click on export and the click on cancel.
    struct Case {
        const char *name;
        QSize size;
        std::chrono::milliseconds before;
        QString message;
    };
    // At 450 ms two files have been written after the 200 ms pause. With zero-sized artboards 700
    // ms lies inside the wait that ends at 1700 ms, so nothing has been written.
    const Case cases[] = {
        { "while writing", { 100, 200 }, 450ms, "Export cancelled: 2 file(s) written." },
        { "while waiting for sizes", { 0, 0 }, 700ms, "Export cancelled: 0 file(s) written." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < 4; ++i)
            list.push_back(makeBoard(QStringLiteral("Screen %1").arg(i + 1), c.size, std::nullopt, i + 1));
        vm->setArtboards(list);
        QTemporaryDir folder;
        panels->answer = folder.path();
        // Each row opens its own sheet on the shared document, after the artboards and the panel's
        // answer have been set.
        const auto sheet = open(pipeline.port());
        click(sheet->exportButton());
        for (auto t = 0ms; t < c.before; t += 10ms)
            scheduler->advance(10ms);
        QCoreApplication::processEvents();
        auto *cancel = child<QPushButton>(sheet.get(), "exportSheet.cancel");
        ASSERT_TRUE(cancel->isVisible());
        click(cancel);
        // Cancelling takes effect on later scheduler turns, so another 100 ms go by before the
        // sheet is checked.
        for (int i = 0; i < 10; ++i)
            scheduler->advance(10ms);
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(child<QLabel>(sheet.get(), "exportSheet.errorText")->text(), c.message);
        EXPECT_TRUE(child(sheet.get(), "exportSheet.error")->isVisible());
        EXPECT_TRUE(child(sheet.get(), "exportSheet.options")->isVisible());
        EXPECT_FALSE(cancel->isVisible());
        EXPECT_FALSE(child(sheet.get(), "exportSheet.spinner")->isVisible());
        EXPECT_FALSE(child(sheet.get(), "exportSheet.doneMark")->isVisible());
        EXPECT_TRUE(sheet->exportButton()->isEnabled());
        // The button offers all four again, also in the row where they have no size: its count
        // does not look at sizes.
        EXPECT_EQ(sheet->exportButton()->text(), "Export 4 Artboards");
    }
}

// What the thumbnail column shows: the centre pixel of every card.
QList<QColor> cardCentres(VXPreviewPane *pane)
{
    QList<QColor> centres;
    for (auto *card : pane->findChildren<PreviewCard *>()) {
        const QImage shot = card->grab().toImage();
        centres << shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }
    return centres;
}

// An export leaves the document as it was, so the cards keep the pictures they had; a
// pass the export interrupted is rendered again once it ends.
TEST_F(ExportSheetViewTest, AfterAnExportTheCardsShowPictures)
{
    // picturesKept says whether the preview pass was over before the export began, so that its
    // pictures have to stay in place throughout.
    struct Case {
        const char *name;
        std::chrono::milliseconds beforeExport;
        bool picturesKept;
    };
    // 400 ms lets the first preview pass finish, while 100 ms falls into the wait before it
    // starts.
    const Case cases[] = {
        { "pictures shown before the export", 400ms, true },
        { "export started during the first wait", 100ms, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The pipeline is shared by both rows, so the count starts again for each.
        pipeline.previewCalls = 0;
        const auto a = makeBoard("A", { 100, 200 }, std::nullopt, 1);
        const auto b = makeBoard("B", { 100, 200 }, std::nullopt, 2);
        for (const auto &board : { a, b }) {
            // A plain red picture is easy to tell from the grey of a card without one. Pictures
            // are filed under the artboard's id, and each row makes new artboards.
            QImage red(100, 200, QImage::Format_ARGB32);
            red.fill(Qt::red);
            pipeline.previewImages[board->id()] = red;
        }
        vm->setArtboards({ a, b });
        QTemporaryDir folder;
        panels->answer = folder.path();
        const auto sheet = open(pipeline.port());
        scheduler->advance(c.beforeExport);
        QCoreApplication::processEvents();
        click(sheet->exportButton());
        for (int i = 0; i < 60; ++i) {
            scheduler->advance(10ms);
            // Events are processed after every step, so the pane sees each change of the run and
            // not just its end.
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(sheet->model()->isCompleted());
        // Checked right after the export and only for the first row; in the second row no picture
        // has been rendered yet.
        if (c.picturesKept) {
            EXPECT_EQ(cardCentres(sheet->previewPane()), QList<QColor>({ Qt::red, Qt::red }))
                << "no card turns grey when the export ends";
        }
        // Gives an interrupted pass the time to start again and finish. In the first row nothing
        // should happen here.
        scheduler->advance(400ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(cardCentres(sheet->previewPane()), QList<QColor>({ Qt::red, Qt::red }));
        // The first row needs no new pass because its pictures are still valid. In the second row
        // the pass stopped by the export never reached the pipeline, so one call is right there
        // too.
        EXPECT_EQ(pipeline.previewCalls, 1) << "one pass, before or after the export";
    }
}

// The column's gaps: 10 between cards, a 16-point spacer (with the 10 on each side of it)
// before a new language, and a 12-point spacer ending a section before the 16 between sections.
TEST_F(ExportSheetViewTest, ThePaneSpacesLanguagesAndSectionsApart)
{
    const auto first = makeBoard("First", { 1290, 2796 }, std::nullopt, 1);
    const auto second = makeBoard("Second", { 1290, 2796 }, std::nullopt, 2);
    const auto german = makeBoard("First", { 1290, 2796 }, std::nullopt, 1, QStringLiteral("de"));
    const auto square = makeBoard("Square", { 1000, 1000 }, std::nullopt, 1);
    const VXLiveExportPipeline::Artboards boards { first, second, german, square };
    // The language callback returns nothing, so the pane works without a base language code.
    auto model
        = std::make_shared<VXPreviewPaneViewModel>(pipeline.port(), scheduler, [] { return std::optional<QString>(); });
    VXPreviewPane pane(
        model, [&] { return boards; }, VXPreviewSettings { true, true, 240 }, [&] { return boards; }, false);
    // The height leaves room for all four cards below each other.
    pane.resize(VXPreviewPane::paneWidth, 4000);
    pane.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    const auto cards = pane.findChildren<PreviewCard *>();
    ASSERT_EQ(cards.size(), 4);
    QList<QRect> frames;
    for (auto *card : cards)
        frames << card->geometry();
    // The order of findChildren() need not be the order on screen, so the frames are sorted from
    // top to bottom before the gaps are measured.
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    // A QRect's bottom() is top + height − 1. A card at 0 that is 100 high ends at 99, so with the
    // next one at 110 the gap is 110 − 99 − 1 = 10.
    const auto gap = [&](int i) { return frames[i + 1].top() - frames[i].bottom() - 1; };
    // 1000×1000 px sorts before 1290×2796 px; then First, Second, then German.
    EXPECT_EQ(gap(0), 12 + 16 + 10) << "between sections";
    EXPECT_EQ(gap(1), 10) << "same language";
    // The spacer is an item of the column itself, so the normal gap of 10 applies on both sides of
    // it: 36 in all.
    EXPECT_EQ(gap(2), 10 + 16 + 10) << "before a new language";
}

TEST_F(ExportSheetViewTest, TheDividerIsOneDevicePixelPerLine)
{
    // The divider has two lines, each one device pixel high. At a pixel ratio of 2 that makes 2 /
    // 2 = 1 in logical units.
    EXPECT_DOUBLE_EQ(ExportSheetDivider::height(2), 1);
    // The flag moves the weight between the lines: with true the black upper line is the stronger
    // one, with false the white lower line is.
    EXPECT_DOUBLE_EQ(ExportSheetDivider::lines(true).upperBlackOpacity, 0.24);
    EXPECT_DOUBLE_EQ(ExportSheetDivider::lines(true).lowerWhiteOpacity, 0.08);
    EXPECT_DOUBLE_EQ(ExportSheetDivider::lines(false).upperBlackOpacity, 0.1);
    EXPECT_DOUBLE_EQ(ExportSheetDivider::lines(false).lowerWhiteOpacity, 0.75);
}

TEST_F(ExportSheetViewTest, TheResizePromptRunsTheResizeOnlyThroughAnEnabledYes)
{
    // One key press on the prompt: whether resizing is possible, how often the callback must have
    // run, and whether the dialog ends as accepted.
    struct Case {
        bool canResize;
        int key;
        int resized;
        bool accepted;
    };
    // Return must do nothing when resizing is not possible, and Escape must close the prompt
    // without resizing even when it is.
    const Case cases[] = {
        { true, Qt::Key_Return, 1, true },
        { false, Qt::Key_Return, 0, false },
        { true, Qt::Key_Escape, 0, false },
    };
    for (const auto &c : cases) {
        int resized = 0;
        IPhoneScreenshotResizeSheet prompt(
            ResizePromptContent({ 1, 1, { 1290, 2796 }, {} }, c.canResize, [&] { ++resized; }));
        prompt.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.width(), 480);
        EXPECT_EQ(prompt.acceptButton()->isEnabled(), c.canResize);
        pressKey(&prompt, c.key);
        EXPECT_EQ(resized, c.resized);
        // A dialog that is still open has the same result as a rejected one, so false here covers
        // both the ignored Return and Escape.
        EXPECT_EQ(prompt.result() == QDialog::Accepted, c.accepted);
        // Only Escape is required to close the prompt in this check; after a Return that did
        // nothing it may stay open.
        EXPECT_FALSE(prompt.isVisible() && c.key == Qt::Key_Escape);
    }
}

// The sheets' titles, status lines and hints read in their own sizes and colours, and
// their close buttons are drawn in the secondary colour.
TEST_F(ExportSheetViewTest, TheSheetsTextsStandInTheirStyles)
{
    using Style = TextStyles::Style;
    vm->setArtboards({ makeBoard("A", { 100, 200 }, std::nullopt, 1), makeBoard("B", { 100, 200 }, std::nullopt, 2) });
    QTemporaryDir folder;
    panels->answer = folder.path();
    const auto sheet = open(pipeline.port());
    EXPECT_TRUE(
        hasTextStyle(child(sheet.get(), "exportSheet.title"), { "title", Style::title2, false, QFont::DemiBold }));
    auto *close = child<QToolButton>(sheet.get(), "exportSheet.close");
    ASSERT_TRUE(close);
    EXPECT_TRUE(isSecondaryInk(close->icon()));
    click(sheet->exportButton());
    QCoreApplication::processEvents();
    // Makes sure the sheet is in the running state, because the headline changes its style with
    // the state: secondary and smaller now, a full headline once complete.
    ASSERT_EQ(child<QLabel>(sheet.get(), "exportSheet.headline")->text(), "Preparing…");
    for (const ExpectedTextStyle &expected : { ExpectedTextStyle { "exportSheet.headline", Style::subheadline, true },
             ExpectedTextStyle { "exportSheet.counts", Style::subheadline, true } })
        EXPECT_TRUE(hasTextStyle(child(sheet.get(), expected.objectName), expected));
    // Runs the export to its end so that the headline can be checked again in its completed style.
    for (int i = 0; i < 60; ++i)
        scheduler->advance(10ms);
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet->exportButton()->text(), "Done");
    EXPECT_TRUE(
        hasTextStyle(child(sheet.get(), "exportSheet.headline"), { "exportSheet.headline", Style::headline, false }));

    // This prompt is never shown; its texts must have their styles from construction on.
    IPhoneScreenshotResizeSheet prompt(ResizePromptContent({ 1, 1, { 1290, 2796 }, {} }, true, [] {}));
    const ExpectedTextStyle promptTexts[] = {
        { "resizePrompt.title", Style::title2, false, QFont::DemiBold },
        { "resizePrompt.cardTitle", Style::headline, false },
        { "resizePrompt.cardSubtitle", Style::subheadline, true },
        { "resizePrompt.note", Style::subheadline, true },
        { "resizePrompt.notNow", Style::headline, false },
    };
    for (const auto &expected : promptTexts)
        EXPECT_TRUE(hasTextStyle(child(&prompt, expected.objectName), expected));
    EXPECT_TRUE(isSecondaryInk(child<QToolButton>(&prompt, "resizePrompt.close")->icon()));

    PreviewDeviceStage stage;
    EXPECT_TRUE(hasTextStyle(child(&stage, "previewSheet.emptyTitle"), { "emptyTitle", Style::headline, false }));
    EXPECT_TRUE(hasTextStyle(child(&stage, "previewSheet.emptyDetail"), { "emptyDetail", Style::subheadline, true }));

    // The pane shows its empty text only without artboards, so the document is cleared and a
    // second sheet opened.
    vm->setArtboards({});
    const auto empty = open(pipeline.port());
    EXPECT_TRUE(hasTextStyle(
        child(empty.get(), "exportPreviewPane.emptyText"), { "emptyText", Style::subheadline, true, QFont::Medium }));
}

// The whole road from the Export button to the files, through the real engine.
TEST_F(ExportSheetViewTest, TwoSizeGroupsInTwoLanguagesLandInTheFolderTree)
{
    // The real engine needs an OpenGL context, so without one the test counts as skipped and not
    // as failed.
    if (!hasOpenGL())
        GTEST_SKIP() << "no OpenGL 3.3 context here (run under xvfb-run)";
    // Collects each completion notice with its file count and folder, to show at the end how many
    // were sent.
    QList<std::pair<int, QString>> notes;
    ScopedServices<RenderServices> notifications { [&](RenderServices &services) {
        services.postExportComplete = [&](int count, const QString &folder) { notes.push_back({ count, folder }); };
    } };
    auto engine = std::make_shared<RenderEngine>(RenderEngineService::makeCore());
    // Tells the engine that the application is active for the whole test.
    engine->setApplicationActivity([] { return true; });

    // Two device ids with different pixel sizes make two size groups, and so two folders in the
    // result.
    const QString small = QStringLiteral("app_store_apple_watch_series_3");
    const QString large = QStringLiteral("app_store_apple_watch_series_6");
    const auto home = makeBoard("Home", { 312, 390 }, small, 1);
    // A variant has the name, size and number of its base artboard, so its file differs only in
    // the language prefix.
    auto homeDe = makeBoard("Home", { 312, 390 }, small, 1, "de");
    homeDe->setParentID(home->id());
    const auto feed = makeBoard("Feed", { 368, 448 }, large, 1);
    auto feedDe = makeBoard("Feed", { 368, 448 }, large, 1, "de");
    feedDe->setParentID(feed->id());
    vm->setArtboards({ home, homeDe, feed, feedDe });
    // Sets the prefix for the two base artboards, which carry no language code themselves.
    vm->setBaseLanguageCode(QStringLiteral("en"));

    QTemporaryDir folder;
    panels->answer = folder.path();
    {
        // The sheet lives in a block of its own so that it is gone, together with its pane, before
        // the engine is released below.
        const auto sheet = open(ExportPipelinePort::forEngine(engine));
        // Counts the cards' items that have an image; items still loading or failed are left out.
        const auto pictures = [&] {
            const auto &items = sheet->previewPane()->model()->items();
            return int(std::count_if(items.begin(), items.end(), [](const auto &item) { return item.image; }));
        };
        // Bounds the loop in real time, since the engine does real work. A hang then ends in a
        // failed check and not in an endless test.
        QDeadlineTimer limit(TestSupport::hangBound);
        while (pictures() < 4 && !limit.hasExpired()) {
            // Both clocks have to be driven: results from the engine arrive as Qt events, while
            // the waits of the sheet and the pane run on the manual scheduler.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scheduler->advance(5ms);
        }
        ASSERT_EQ(pictures(), 4) << "the pane shows every thumbnail";
        click(sheet->exportButton());
        // The export gets a fresh limit, whatever time the thumbnails have used up.
        limit = QDeadlineTimer(TestSupport::hangBound);
        // Ends on success, on an error or on the time limit. The check after the loop prints the
        // error, or "timed out" when there is none.
        while (!sheet->model()->isCompleted() && !sheet->model()->errorMessage() && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scheduler->advance(5ms);
        }
        ASSERT_TRUE(sheet->model()->isCompleted())
            << sheet->model()->errorMessage().value_or("timed out").toStdString();
        // Another 500 ms of scheduler time after the export. A pane that wrongly dropped or
        // reloaded its pictures would be caught by the two checks that follow.
        for (int i = 0; i < 100; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scheduler->advance(5ms);
        }
        EXPECT_EQ(pictures(), 4) << "the thumbnails stay after the export";
        for (auto *card : sheet->previewPane()->findChildren<PreviewCard *>())
            EXPECT_FALSE(card->item().isLoading);
    }

    QStringList tree;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        tree << QDir(folder.path()).relativeFilePath(it.next());
    // Sorted because the iterator gives no fixed order. In each folder the "de" file then comes
    // before the "en" one.
    tree.sort();
    const QString smallFolder = QStringLiteral("Apple Watch for App Store (Series 3)");
    const QString largeFolder = QStringLiteral("Apple Watch for App Store (Series 4 to 6)");
    // Name and number are the same for both languages, so only the prefix keeps the two files in a
    // folder from overwriting each other.
    EXPECT_EQ(tree,
        QStringList({ smallFolder + "/de-1-Home.png", smallFolder + "/en-1-Home.png", largeFolder + "/de-1-Feed.png",
            largeFolder + "/en-1-Feed.png" }));
    const std::pair<QString, QSize> sizes[]
        = { { smallFolder + "/en-1-Home.png", { 312, 390 } }, { smallFolder + "/de-1-Home.png", { 312, 390 } },
              { largeFolder + "/en-1-Feed.png", { 368, 448 } }, { largeFolder + "/de-1-Feed.png", { 368, 448 } } };
    // The reader takes the size from the file itself, so this checks the written PNG and not what
    // the model believes. A variant must have its base artboard's exact size.
    for (const auto &[path, size] : sizes)
        EXPECT_EQ(QImageReader(QDir(folder.path()).filePath(path)).size(), size) << path.toStdString();
    // The whole run sends one notice with the total of four, not one for each folder or language.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first().first, 4);
    EXPECT_EQ(notes.first().second, folder.path());
    EXPECT_EQ(files->openedFolders.size(), 1) << "several files open their first file's folder";

    // The order matters: first the test lets go of the engine, then pending events are delivered,
    // then the parked cores are discarded. The second delivery takes care of events posted by that
    // last step, so nothing is left over for another test.
    engine.reset();
    QCoreApplication::sendPostedEvents();
    RenderEngineService::discardParked();
    QCoreApplication::sendPostedEvents();
}

} // namespace
