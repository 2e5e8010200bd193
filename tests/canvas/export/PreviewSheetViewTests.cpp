/*
 * Tests the preview sheet and the preview pane as real widgets, with the fake pipeline behind
 * them. The sheet tests go through a fixture: phones() fills the view model, open() builds and
 * shows the sheet, then keys, clicks and grabbed images check what the user would get. The pane
 * tests build their own scheduler, pipeline and model. Two clocks are in play: waits move with
 * scheduler->advance(), while Qt animations are stepped with setCurrentTime(), and processEvents()
 * lets queued widget work run before a check.
 */
#include "ExportTestSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/ports/ThumbnailQueuePausing.h"
#include "canvas/reads/LanguageLayerManager.h"
#include "canvas/ui/export/PreviewCard.h"
#include "canvas/ui/export/PreviewDeviceStage.h"
#include "canvas/ui/export/PreviewSlotCard.h"
#include "canvas/ui/export/PreviewStrip.h"
#include "canvas/ui/export/VXPreviewPane.h"
#include "canvas/ui/export/VXPreviewSheet.h"
#include "tests/support/NameOrderCases.h"
#include "ui/InkButtonStyle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

// Keeps the balance of pause and resume calls. The floor at 0 means a resume without a pause has
// no effect, so a later pause still gives 1.
struct CountingQueue final : ThumbnailQueuePausing {
    int depth = 0;
    void pause() override { ++depth; }
    void resume() override { depth = std::max(0, depth - 1); }
};

QImage picture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    // A white bar on the coloured ground: for 258×559 it starts at (32, 111) and measures 193×93,
    // by integer division.
    painter.fillRect(QRect(size.width() / 8, size.height() / 5, size.width() * 3 / 4, size.height() / 6), Qt::white);
    return image;
}

// The sheet is declared last so that it is destroyed first, while the pipeline its port points
// into, the scheduler and the queue still exist.
class PreviewSheetViewTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<VXCanvasViewModel> vm = GlimmetDocument::startViewModel(nullptr, { scheduler, nullptr });
    FakePipeline pipeline { scheduler };
    std::shared_ptr<LanguageLayerManager> languages = std::make_shared<LanguageLayerManager>();
    std::shared_ptr<CountingQueue> queue = std::make_shared<CountingQueue>();
    std::unique_ptr<VXPreviewSheet> sheet;

    // Replaces the view model's boards with count numbered iPhone boards; 0 leaves it empty. The
    // tests call this before open().
    void phones(int count)
    {
        VXCanvasViewModel::ArtboardList boards;
        const QColor colours[] = { QColor(60, 90, 200), QColor(200, 70, 90), QColor(40, 160, 120), QColor(230, 150, 40),
            QColor(120, 80, 200) };
        for (int i = 0; i < count; ++i) {
            auto board = makeBoard(QString("Screen %1").arg(i + 1), { 1290, 2796 }, QString("app_store_iphone"), i + 1);
            // The picture has a fifth of the board's size, 1290 / 5 = 258 and 2796 / 5 ≈ 559, so
            // it keeps the aspect. The colours repeat after five boards.
            pipeline.previewImages[board->id()] = picture({ 258, 559 }, colours[i % 5]);
            boards.push_back(board);
        }
        vm->setArtboards(boards);
    }

    void open()
    {
        VXPreviewSheet::Environment environment { scheduler, pipeline.port(), languages, queue, [] { return 1.0; } };
        sheet = std::make_unique<VXPreviewSheet>(vm, environment, QSizeF(675, 765));
        sheet->show();
        // The second pass gives work that was queued during the first, such as layout or focus
        // changes, a chance to finish before the test looks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Both helpers go through sheet, which is null until open() has run.
    PreviewStrip *strip() const { return sheet->stage()->strip(); }
    int index() const { return sheet->state()->previewScrollIndex(); }
};

TEST_F(PreviewSheetViewTest, ArrowKeysStepThroughTheStripAndStopAtItsEnds)
{
    phones(5);
    open();
    EXPECT_EQ(sheet->previewModel()->plannedCount(), 5);
    EXPECT_EQ(queue->depth, 1) << "thumbnails wait while the preview renders";
    EXPECT_TRUE(strip()->hasFocus());
    // Starting from 0, the last left press tries to go below the first slot and must leave the
    // index at 0.
    const std::pair<Qt::Key, int> presses[]
        = { { Qt::Key_Right, 1 }, { Qt::Key_Right, 2 }, { Qt::Key_Left, 1 }, { Qt::Key_Left, 0 }, { Qt::Key_Left, 0 } };
    for (const auto &[key, expected] : presses) {
        pressKey(strip(), key);
        EXPECT_EQ(index(), expected);
    }
    // Six presses for five slots: the index stops at 4, the last one, instead of running past it
    // or wrapping round.
    for (int i = 0; i < 6; ++i)
        pressKey(strip(), Qt::Key_Right);
    EXPECT_EQ(index(), 4);
    EXPECT_FALSE(sheet->stage()->nextButton()->isEnabled());
    // Closing the sheet must undo its pause, or the thumbnail queue would stay stopped.
    sheet->reject();
    EXPECT_EQ(queue->depth, 0);
}

TEST_F(PreviewSheetViewTest, TheButtonsStepAndFocusTheStrip)
{
    phones(3);
    open();
    // Moves the focus away from the strip first; otherwise the focus check after the click would
    // hold without the button doing anything.
    sheet->languagePicker()->setFocus();
    ASSERT_TRUE(sheet->stage()->nextButton()->isVisible());
    EXPECT_FALSE(sheet->stage()->previousButton()->isEnabled());
    click(sheet->stage()->nextButton());
    EXPECT_EQ(index(), 1);
    EXPECT_TRUE(strip()->hasFocus());
    click(sheet->stage()->nextButton());
    // The index is already 2, the last of three slots, after the click before this one, so this
    // click must change nothing.
    click(sheet->stage()->nextButton());
    EXPECT_EQ(index(), 2);
    click(sheet->stage()->previousButton());
    EXPECT_EQ(index(), 1);
    sheet->languagePicker()->setFocus();
    click(strip());
    EXPECT_TRUE(strip()->hasFocus()) << "a click on the strip gives it the arrow keys";
}

// With a single slot there is nowhere to step to, so the buttons are hidden altogether, not merely
// disabled.
TEST_F(PreviewSheetViewTest, OneSlotHasNoButtonsAndIgnoresArrows)
{
    phones(1);
    open();
    EXPECT_FALSE(sheet->stage()->nextButton()->isVisible());
    EXPECT_FALSE(sheet->stage()->previousButton()->isVisible());
    pressKey(strip(), Qt::Key_Right);
    EXPECT_EQ(index(), 0);
}

TEST_F(PreviewSheetViewTest, ADeviceChangeRendersAgainAndAnEmptyDeviceShowsTheEmptyState)
{
    phones(2);
    open();
    EXPECT_FALSE(sheet->stage()->emptyState()->isVisible());
    // The button group's ids are the enum values of the device kinds, so the cast finds the
    // segment.
    sheet->devicePicker()->button(int(VXPreviewDeviceKind::mac))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->previewModel()->device().id, "mac_appstore");
    // The boards are iPhone shaped and carry an iPhone preset, so none of them fits the Mac and no
    // slot is planned.
    EXPECT_EQ(sheet->previewModel()->plannedCount(), 0);
    EXPECT_TRUE(sheet->stage()->emptyState()->isVisible());
    // One call from opening and one from the change, both without moving the clock. The pipeline
    // is called even when the new device has no boards.
    EXPECT_EQ(pipeline.previewCalls, 2);
}

// The chosen device's segment is filled with the ink; the others are not.
TEST_F(PreviewSheetViewTest, TheChosenDeviceSegmentIsFilledWithTheInk)
{
    phones(1);
    open();
    // Choosing two devices in turn also shows that the iPhone segment loses its fill when the Mac
    // is chosen.
    for (const VXPreviewDeviceKind chosen : { VXPreviewDeviceKind::iphone, VXPreviewDeviceKind::mac }) {
        sheet->devicePicker()->button(int(chosen))->click();
        QCoreApplication::processEvents();
        for (const VXPreviewDeviceKind kind :
            { VXPreviewDeviceKind::iphone, VXPreviewDeviceKind::ipad, VXPreviewDeviceKind::mac }) {
            QAbstractButton *segment = sheet->devicePicker()->button(int(kind));
            ASSERT_TRUE(segment);
            const QImage picture = segment->grab().toImage();
            // Samples 3 points below the top edge, at mid-width, to read the fill and not the
            // label. The grab is in device pixels, so at a ratio of 2 this is row 6.
            const QColor fill = picture.pixelColor(picture.width() / 2, int(3 * picture.devicePixelRatio()));
            // The ink depends on whether the palette is light or dark, so it is taken from the
            // segment's own palette.
            const QColor ink = InkButtonStyle::inkColor(InkButtonStyle::isDark(segment->palette()));
            // Two levels of slack per colour channel absorb rounding in the drawing.
            const bool inked = std::abs(fill.red() - ink.red()) <= 2 && std::abs(fill.green() - ink.green()) <= 2
                && std::abs(fill.blue() - ink.blue()) <= 2;
            EXPECT_EQ(inked, kind == chosen) << int(chosen) << " " << int(kind) << " " << fill.name().toStdString();
        }
    }
}

// The "Ready when you are" card floats: its shadow falls 4 points below it, so the plate
// under its lower edge is darker than the plate over its upper edge.
TEST_F(PreviewSheetViewTest, TheEmptyStateCardCastsItsShadowDownward)
{
    phones(0);
    open();
    QWidget *card = sheet->stage()->emptyState();
    ASSERT_TRUE(card->isVisible());
    // The whole stage is grabbed because the shadow lies outside the card's own rectangle and a
    // grab of the card would miss it.
    const QImage stage = sheet->stage()->grab().toImage();
    const qreal ratio = stage.devicePixelRatio();
    // geometry() is in the parent's coordinates, so the sample points are right as long as the
    // card is a direct child of the stage.
    const QRect box = card->geometry();
    // Takes a height in points and scales the position to the grab's device pixels.
    const auto lightness = [&](int y) { return stage.pixelColor(QPoint(box.center().x(), y) * ratio).lightness(); };
    // QRect's bottom() is the last row inside the card, so +3 here and -3 at the top both hit the
    // third row outside and compare like with like.
    const int below = lightness(box.bottom() + 3);
    const int above = lightness(box.top() - 3);
    const int farBelow = lightness(box.bottom() + 30);
    // The margin of 4 levels, on a scale of 0 to 255, keeps a tiny difference in the plate from
    // passing as a shadow.
    EXPECT_LT(below, above - 4) << "below " << below << ", above " << above;
    EXPECT_LT(below, farBelow - 4) << "the shadow fades out away from the card";
}

// A new device kind moves the stage along the sheet's ease; the bezel leaves at once and
// fades back in after 220 ms.
TEST_F(PreviewSheetViewTest, ADeviceChangeMovesTheStageAndFadesTheBezelBackIn)
{
    phones(2);
    open();
    PreviewDeviceStage *stage = sheet->stage();
    // Start position and stage size are copied before the click, because layout() reports the
    // moving position once the animation runs.
    const QRectF phone = stage->layout().device;
    const QSizeF stageSize = stage->size();
    sheet->devicePicker()->button(int(VXPreviewDeviceKind::ipad))->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(stage->kindAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(stage->kindAnimation()->duration(), 350);
    EXPECT_EQ(stage->deviceOverlayOpacity(), 0);
    // The target is worked out directly for the same stage size, so the end of the animation can
    // be compared with it.
    const QRectF tablet = PreviewStageLayout::make(VXPreviewDeviceKind::ipad, stageSize).device;
    // If both devices had the same rectangle, the checks on the position in between would mean
    // nothing.
    ASSERT_NE(phone, tablet);
    // Sets the animation to 100 of its 350 ms by hand, so the test need not wait in real time.
    stage->kindAnimation()->setCurrentTime(100);
    const QRectF between = stage->layout().device;
    EXPECT_NE(between, phone);
    EXPECT_NE(between, tablet);
    stage->kindAnimation()->setCurrentTime(350);
    QCoreApplication::processEvents();
    EXPECT_EQ(stage->layout().device, tablet);

    // Stepping the animation did not move the scheduler, so the 220 ms still count from the device
    // change: nothing at 219, and the fade starts with the next millisecond.
    scheduler->advance(std::chrono::milliseconds(219));
    EXPECT_EQ(stage->deviceOverlayOpacity(), 0);
    scheduler->advance(std::chrono::milliseconds(1));
    ASSERT_EQ(stage->overlayFade()->state(), QAbstractAnimation::Running);
    // Halfway through the 220 ms fade the opacity must lie strictly between its two ends.
    stage->overlayFade()->setCurrentTime(110);
    EXPECT_GT(stage->deviceOverlayOpacity(), 0);
    EXPECT_LT(stage->deviceOverlayOpacity(), 1);
    stage->overlayFade()->setCurrentTime(220);
    EXPECT_DOUBLE_EQ(stage->deviceOverlayOpacity(), 1);
}

TEST_F(PreviewSheetViewTest, TheSheetIsGrabbedForReview)
{
    phones(4);
    // Adds a French board with the same number as the first base board. It gives the language
    // picker its second entry.
    vm->appendArtboards({ makeBoard("Bonjour", { 1290, 2796 }, QString("app_store_iphone"), 1, "fr") });
    open();
    // Advances 500 ms in ten steps and runs the event loop after each, so the delivered images can
    // reach the slots and finish fading in.
    for (int i = 0; i < 10; ++i) {
        scheduler->advance(50ms);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sheet->languagePicker()->count(), 2);
    EXPECT_EQ(strip()->slot(0)->card(), PreviewSheetState::Card::image);
    EXPECT_DOUBLE_EQ(strip()->slot(0)->imageOpacity(), 1) << "faded in";
    const QImage grab = sheet->grab().toImage();
    // The picture is written next to the test program, so that folder must be writable for the
    // test to pass.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("previewSheet-grab.png");
    ASSERT_TRUE(grab.save(path));
    // A grab is in device pixels: at a ratio of 2 it measures 1350×1530, and dividing gives back
    // the 675×765 passed to the sheet.
    EXPECT_EQ(grab.size() / grab.devicePixelRatio(), QSize(675, 765));
}

TEST_F(PreviewSheetViewTest, CardsDrawTheirSymbolAndImageToScale)
{
    EXPECT_DOUBLE_EQ(PreviewSlotCard::failedSymbolSize({ 50, 40 }), 12);
    // The shorter side is ten times the 40 above, but the symbol grows just fourfold, from 12 to
    // 48; in proportion it would reach 120.
    EXPECT_DOUBLE_EQ(PreviewSlotCard::failedSymbolSize({ 400, 800 }), 48);
    EXPECT_DOUBLE_EQ(PreviewSlotCard::imageWidth({ 300, 1 }, 100), 30000) << "1 point high: the width is the aspect";
    // The aspect alone gives 5 / 100 × 300 = 15, which the lower bound of 300 / 10 = 30 replaces,
    // so a very narrow board stays visible.
    EXPECT_DOUBLE_EQ(PreviewSlotCard::imageWidth({ 5, 100 }, 300), 30) << "a tenth of the height at least";
}

TEST(PreviewPaneViewTest, TheCardLabelTipAndSectionsFollowTheArtboards)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    FakePipeline pipeline { scheduler };
    auto model = std::make_shared<VXPreviewPaneViewModel>(pipeline.port(), scheduler, [] { return std::nullopt; });
    const auto portrait = makeBoard("Home", { 1290, 2796 }, QString("nowhere"), 1);
    const auto landscape = makeBoard("Wide", { 2796, 1290 }, QString("nowhere"), 2);
    VXPreviewPane pane(
        model,
        [&] {
            // The landscape board is listed first on purpose: the sections below still begin with
            // 1290×2796, so they do not follow the order of this list.
            return VXPreviewPaneViewModel::Artboards { landscape, portrait };
        },
        {}, [] { return VXPreviewPaneViewModel::Artboards(); }, false);
    // isVisibleTo() answers whether the widget would show if the pane did, so it works before
    // show().
    EXPECT_TRUE(pane.findChild<QWidget *>("exportPreviewPane.empty")->isVisibleTo(&pane));
    pane.show();
    // Goes past the model's 300 ms wait, so the first pass has run and the cards have their
    // images.
    scheduler->advance(400ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.findChild<QWidget *>("exportPreviewPane.empty")->isVisibleTo(&pane));
    EXPECT_EQ(pane.overlayText(*portrait), QString::fromUtf8("1290×2796 px (Base)"));
    EXPECT_EQ(PreviewCard::tipTitle(*portrait), QString::fromUtf8("Home\nSize: 1290×2796"));
    const auto sections = pane.sections();
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QString::fromUtf8("1290×2796 px"));
    // The items are portrait and the title says nothing of landscape. The next check shows that a
    // title marked "(Landscape)" is enough even without items.
    EXPECT_FALSE(VXPreviewPane::isLandscapeSection(sections[0].title, sections[0].items));
    EXPECT_TRUE(VXPreviewPane::isLandscapeSection("Phone (Landscape)", {}));
    const QString before = pane.requestKey();
    pane.setSettings({ false, true, 240 });
    // The key stands for what was asked for, so changed settings must change it.
    EXPECT_NE(pane.requestKey(), before);
    EXPECT_TRUE(model->items().first().isLoading) << "new settings send every card back to loading";
    pane.setPaused(true);
    scheduler->advance(400ms);
    // The new settings were still in their 300 ms wait when the pane was paused, so the second
    // pass never reaches the pipeline and the count stays at 1.
    EXPECT_EQ(pipeline.previewCalls, 1);
}

TEST(PreviewPaneViewTest, CardsOfASizeComeByNameWithoutRegardToCaseInTheUsersLocale)
{
    VXPreviewPaneViewModel::Artboards artboards;
    for (const QString &name : TestSupport::mixedNames)
        artboards.push_back(makeBoard(name, { 1290, 2796 }, QString("nowhere")));
    for (const auto &row : TestSupport::nameOrderCases()) {
        SCOPED_TRACE(row.locale.name().toStdString());
        const TestSupport::ScopedDefaultLocale locale(row.locale);
        // Model and pane are built anew for each row, inside the scope of its locale, so nothing
        // sorted under the previous locale carries over.
        auto scheduler = std::make_shared<ManualScheduler>();
        FakePipeline pipeline { scheduler };
        auto model = std::make_shared<VXPreviewPaneViewModel>(pipeline.port(), scheduler, [] { return std::nullopt; });
        VXPreviewPane pane(
            model, [&] { return artboards; }, {}, [] { return VXPreviewPaneViewModel::Artboards(); }, false);
        pane.show();
        scheduler->advance(400ms);
        QCoreApplication::processEvents();
        const auto sections = pane.sections();
        // All boards share one size and must form a single section; otherwise the names below
        // would cover just part of them.
        ASSERT_EQ(sections.size(), 1);
        QStringList names;
        for (const auto &item : sections[0].items)
            names << item.artboard->name();
        EXPECT_EQ(names, row.caseInsensitiveOrder);
    }
}

// Coming back on screen renders again only what the pane was not done showing.
TEST(PreviewPaneViewTest, ShowingThePaneAgainKeepsFinishedThumbnails)
{
    struct Case {
        const char *name;
        // Counted from show(): the pass starts at 300 ms and the two images arrive at 400 and 500
        // ms. At 600 ms all is done and nothing is repeated. At 100 ms the pipeline has not been
        // called, so the pass after the return is the first. At 450 ms one image is still due,
        // which takes a second call.
        std::chrono::milliseconds beforeHiding;
        int previewCalls;
    };
    const Case cases[] = {
        { "every thumbnail shown", 600ms, 1 },
        { "hidden during the wait", 100ms, 1 },
        { "hidden while rendering", 450ms, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto scheduler = std::make_shared<ManualScheduler>();
        FakePipeline pipeline { scheduler };
        pipeline.previewWaits = true;
        auto model = std::make_shared<VXPreviewPaneViewModel>(pipeline.port(), scheduler, [] { return std::nullopt; });
        const VXPreviewPaneViewModel::Artboards boards { makeBoard("Home", { 1290, 2796 }, std::nullopt, 1),
            makeBoard("Feed", { 1290, 2796 }, std::nullopt, 2) };
        VXPreviewPane pane(
            model, [&] { return boards; }, {}, [&] { return boards; }, false);
        pane.show();
        // Steps of 50 ms reach 450 exactly, in nine steps.
        for (auto t = 0ms; t < c.beforeHiding; t += 50ms)
            scheduler->advance(50ms);
        // Hidden and shown again with no time passing on the scheduler, so the outcome depends on
        // how far the pane had come and not on how long it was away.
        pane.hide();
        pane.show();
        // One second covers a full new pass, 300 ms of waiting and 200 ms of rendering, with time
        // to spare.
        for (int i = 0; i < 10; ++i)
            scheduler->advance(100ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(pipeline.previewCalls, c.previewCalls);
        const auto cards = pane.findChildren<PreviewCard *>();
        ASSERT_EQ(cards.size(), 2);
        // However the hiding fell, both cards must end up with an image, including one delivered
        // before the pane was hidden.
        for (const auto *card : cards)
            EXPECT_TRUE(card->item().image.has_value());
    }
}

} // namespace
