/*
 * Checks the export preview from two sides: the geometry that fits a device and its card strip
 * into a sheet, and the state object that holds device kind, language and scroll index. The
 * geometry tests compare fixed sheet sizes with precomputed numbers. The state tests move a manual
 * clock by hand. A device change hides the bezel for a while and the bounce needs the bezel, so
 * the order of calls and clock steps matters.
 */
#include "ExportTestSupport.h"
#include "canvas/export/PreviewSheetState.h"
#include "canvas/export/PreviewStageLayout.h"

namespace {

// Expected values are written to two decimals, so 0.02 absorbs the rounding. The label tells apart
// failures that are all reported from these lines.
void expectNear(QPointF actual, QPointF expected, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.02) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 0.02) << what;
}

void expectNear(QSizeF actual, QSizeF expected, const char *what)
{
    EXPECT_NEAR(actual.width(), expected.width(), 0.02) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.02) << what;
}

TEST(PreviewStageTest, TheIPhoneStageOnA675By600Sheet)
{
    // The figures hang together: the device height is 600 - 32 = 568, and its centre is 190.47 +
    // 262.06 / 2 = 321.5, the middle of 675 - 32. The arrows sit 18 beyond its edges, at 190.47 -
    // 18 = 172.47 and 452.53 + 18 = 470.53.
    const auto l = PreviewStageLayout::make(VXPreviewDeviceKind::iphone, { 675, 600 });
    expectNear(l.device.size(), { 262.06, 568 }, "device");
    expectNear(l.device.topLeft(), { 190.47, 0 }, "device origin");
    expectNear(l.screen.size(), { 214.89, 465.76 }, "screen");
    expectNear(l.screen.topLeft(), { 214.06, 52.26 }, "screen origin");
    expectNear(l.plate.size(), { 245.29, 551.23 }, "plate");
    expectNear(l.stage.size(), { 250.35, 465.76 }, "stage");
    expectNear(l.stage.topLeft(), { 196.33, 52.26 }, "stage origin");
    expectNear(l.cardSize, { 178.37, 331.85 }, "card");
    EXPECT_NEAR(l.cardCorner, 12.13, 0.01);
    expectNear(l.stripSize, { 245.34, 465.76 }, "strip");
    expectNear(l.stripCenter, { 321.5, 303.77 }, "strip centre");
    EXPECT_NEAR(l.previousButtonCenter.x(), 172.47, 0.02);
    EXPECT_NEAR(l.nextButtonCenter.x(), 470.53, 0.02);
    EXPECT_NEAR(l.renderTargetHeight(2), 663.71, 0.02);
}

TEST(PreviewStageTest, TheMacStageOnTheSameSheet)
{
    const auto l = PreviewStageLayout::make(VXPreviewDeviceKind::mac, { 675, 600 });
    expectNear(l.device.size(), { 578.7, 361.69 }, "device");
    expectNear(l.cardSize, { 255.66, 159.79 }, "card");
    expectNear(l.stripSize, { 398.96, 353.95 }, "strip");
    expectNear(l.stripCenter, { 374.69, 347.44 }, "strip centre");
    // A device 578.7 wide around 321.5 starts at 32.15, and 18 further left would be 14.15; the
    // expected position is 16 instead.
    EXPECT_DOUBLE_EQ(l.previousButtonCenter.x(), 16);
    EXPECT_NEAR(l.renderTargetHeight(2), 639.14, 0.02);
}

TEST(PreviewStageTest, TheIPadIsLimitedByTheNarrowerSide)
{
    const auto wide = PreviewStageLayout::make(VXPreviewDeviceKind::ipad, { 2000, 400 });
    EXPECT_DOUBLE_EQ(wide.device.height(), 368);
    const auto tall = PreviewStageLayout::make(VXPreviewDeviceKind::ipad, { 400, 2000 });
    EXPECT_DOUBLE_EQ(tall.device.width(), 368);
}

TEST(PreviewStageTest, TheSheetSizeFollowsTheSpaceAvailable)
{
    // The heights fit 85% of the available height, raised to 680 but held to the available height
    // less 48: 700 gives 595, then 680, then 652. The widths fit 15/17 of that, rounded down and
    // at most 900, so 652 gives 575. No space at all gives 600 by 680, and 30 leaves just a height
    // of 1.
    const std::pair<QSizeF, QSizeF> cases[] = {
        { { 1440, 900 }, { 675, 765 } },
        { { 1280, 800 }, { 600, 680 } },
        { { 1000, 700 }, { 575, 652 } },
        { { 2560, 1440 }, { 900, 1224 } },
        { { 0, 0 }, { 600, 680 } },
        { { 1000, 30 }, { 0, 1 } },
    };
    for (const auto &[available, expected] : cases)
        EXPECT_EQ(PreviewStageLayout::presentationSize(available), expected)
            << available.width() << "x" << available.height();
}

class PreviewSheetStateTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<PreviewSheetState> state
        = std::make_shared<PreviewSheetState>(scheduler, VXPreviewDeviceKind::iphone);
};

TEST_F(PreviewSheetStateTest, ArrowsStepWithinTheStripAndPassOnAtItsEnds)
{
    struct Case {
        int planned, index, direction;
        bool used;
        int after;
    };
    const Case cases[] = {
        { 5, 4, +1, false, 4 },
        { 5, 4, -1, true, 3 },
        { 5, 0, -1, false, 0 },
        { 5, 0, +1, true, 1 },
        { 1, 0, +1, false, 0 },
        { 1, 0, -1, false, 0 },
    };
    for (const auto &c : cases) {
        state->plannedCountChanged(c.planned);
        // The rows share one state, so a step far past the start first brings the index back to 0;
        // the next step then lands on the row's index.
        state->step(-100, c.planned);
        state->step(c.index, c.planned);
        ASSERT_EQ(state->previewScrollIndex(), c.planned > 1 ? c.index : 0);
        EXPECT_EQ(state->arrowKey(c.direction, c.planned), c.used);
        EXPECT_EQ(state->previewScrollIndex(), c.after);
    }
}

TEST_F(PreviewSheetStateTest, AShrinkingStripClampsTheNavigatedSlot)
{
    const std::tuple<int, int, int> cases[] = { { 6, 5, 3 }, { 6, 5, 0 }, { 6, 1, 3 } };
    for (const auto &[from, index, to] : cases) {
        state->plannedCountChanged(from);
        // A step is relative, so the current index is subtracted to reach the row's slot.
        // Shrinking from slot 5 to 3 slots ends at min(5, 2) = 2, and to 0 slots at 0, not -1.
        state->step(index - state->previewScrollIndex(), from);
        state->plannedCountChanged(to);
        EXPECT_EQ(state->previewScrollIndex(), std::min(index, std::max(to - 1, 0)));
    }
}

TEST_F(PreviewSheetStateTest, TheBezelReturns220MsAfterTheLastDeviceChange)
{
    state->step(2, 5);
    state->selectDeviceKind(VXPreviewDeviceKind::ipad);
    EXPECT_FALSE(state->showDeviceOverlay());
    EXPECT_EQ(state->previewScrollIndex(), 0);
    scheduler->advance(100ms);
    state->selectDeviceKind(VXPreviewDeviceKind::iphone);
    // The clock now reads 250 ms. The iPad's reveal came due at 220 ms without effect; the
    // iPhone's is due at 100 + 220 = 320 ms, which the last 70 ms reach.
    scheduler->advance(150ms);
    EXPECT_FALSE(state->showDeviceOverlay()) << "the first change's reveal finds another kind";
    scheduler->advance(70ms);
    EXPECT_TRUE(state->showDeviceOverlay());
}

TEST_F(PreviewSheetStateTest, TheLanguageIsKeptInLowerCase)
{
    state->step(2, 5);
    state->selectLanguage(QString("pt-BR"));
    EXPECT_EQ(state->selectedLanguage(), QString("pt-br"));
    EXPECT_EQ(state->previewScrollIndex(), 0);
    state->selectLanguage(std::nullopt);
    EXPECT_FALSE(state->selectedLanguage());
    EXPECT_EQ(state->renderTaskKey(), (PreviewSheetState::RenderTaskKey { VXPreviewDeviceKind::iphone, std::nullopt }));
}

TEST_F(PreviewSheetStateTest, TheTeachingBounceRunsOncePerDeviceKindWhileTheBezelShows)
{
    state->deliveredCountChanged(1, 400);
    scheduler->advance(1s);
    EXPECT_FALSE(state->teachHintShown());
    state->deliveredCountChanged(2, 400);
    scheduler->advance(180ms);
    EXPECT_DOUBLE_EQ(state->bounceOffset(), -40);
    scheduler->advance(220ms);
    EXPECT_DOUBLE_EQ(state->bounceOffset(), 0);
    state->deliveredCountChanged(3, 400);
    scheduler->advance(400ms);
    EXPECT_DOUBLE_EQ(state->bounceOffset(), 0) << "once per kind";

    state->selectDeviceKind(VXPreviewDeviceKind::mac);
    // A delivery while the bezel is hidden does not use up the Mac's one bounce, so the next
    // delivery after the reveal still starts it.
    state->deliveredCountChanged(2, 5000);
    EXPECT_FALSE(state->teachHintShown()) << "the bezel is still hidden";
    scheduler->advance(220ms);
    state->deliveredCountChanged(3, 5000);
    scheduler->advance(180ms);
    // A tenth, as with 400 above, would be 500; the offset stops at 350.
    EXPECT_DOUBLE_EQ(state->bounceOffset(), -350);
}

TEST_F(PreviewSheetStateTest, TheLanguageMenuListsTheBaseThenEachCode)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // After the base, the entries follow their codes and not their titles or the order of the
    // boards: de comes before fr although French sorts before German. A code without a known
    // language name, here qqx, is shown in capitals.
    const auto entries = PreviewSheetState::languageEntries(
        { makeBoard("B", { 1, 1 }), makeBoard("F", { 1, 1 }, std::nullopt, 1, "fr"),
            makeBoard("D", { 1, 1 }, std::nullopt, 1, "de"), makeBoard("Q", { 1, 1 }, std::nullopt, 1, "qqx"),
            makeBoard("P", { 1, 1 }, std::nullopt, 1, "pt-BR") },
        QString("en-US"));
    QStringList titles;
    for (const auto &entry : entries)
        titles << entry.title;
    // The code's language and the whole code in lower case; the base by its language alone.
    EXPECT_EQ(titles, QStringList({ "English", "German (de)", "French (fr)", "Portuguese (pt-br)", "QQX (qqx)" }));
    EXPECT_EQ(PreviewSheetState::languageEntries({ makeBoard("B", { 1, 1 }) }, std::nullopt).first().title, "Base");
}

} // namespace
