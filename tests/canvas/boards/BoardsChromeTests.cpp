/*
 * Checks four small parts of the canvas chrome through their public calls. Label editing and
 * context menu entries are run over tables of inputs and expected results. Translation progress is
 * posted as a notification and read back through observers, one for each stage. The pan hint is
 * driven by a manual scheduler and by flags the fixture owns, so its delays are stepped to the
 * exact millisecond without real waiting.
 */
#include "canvas/context/ContextMenuEntry.h"
#include "canvas/input/ArtboardLabelEdit.h"
#include "canvas/translation/ArtboardTranslationProgress.h"
#include "canvas/view/CanvasPanHint.h"
#include "platform/ManualScheduler.h"

#include <gtest/gtest.h>

namespace {

TEST(ArtboardLabelEditTest, PrefixFontSizeAndTheNameACommitWrites)
{
    // Numbers are padded to two digits, so 3 gives "03" while 123 keeps its three; without a
    // number there is no separator either.
    EXPECT_EQ(ArtboardLabelEdit::prefix(std::nullopt), "");
    EXPECT_EQ(ArtboardLabelEdit::prefix(3), QString::fromUtf8("03  \u00B7  "));
    EXPECT_EQ(ArtboardLabelEdit::prefix(123), QString::fromUtf8("123  \u00B7  "));
    // Both values fit 13 times the scale with a floor of 10: scale 0.5 would give 6.5 and comes
    // out as 10, scale 2 gives 26.
    EXPECT_DOUBLE_EQ(ArtboardLabelEdit::fontSize(0.5), 10);
    EXPECT_DOUBLE_EQ(ArtboardLabelEdit::fontSize(2), 26);

    struct Case {
        const char *original;
        const char *live;
        // Empty when the commit must leave the stored name as it is.
        std::optional<QString> written;
    };
    const std::vector<Case> cases {
        { "Home", "Settings", QStringLiteral("Settings") },
        { "Home", "  Settings \n", QStringLiteral("Settings") },
        { "Home", "   \n ", std::nullopt },
        { "Home", "", std::nullopt },
        { "Home", "Home", std::nullopt },
        { "Home", " Home ", std::nullopt },
        // The stored name is compared untrimmed, so trimming it is a change.
        { " Home ", " Home ", QStringLiteral("Home") },
    };
    for (const Case &c : cases) {
        const ArtboardLabelEdit edit { QUuid::createUuid(), c.original, c.live };
        EXPECT_EQ(edit.committedName(), c.written) << c.original << " -> " << c.live;
    }
}

CanvasContextAction action(CanvasActionType type, const char *title)
{
    CanvasContextAction a;
    a.type = type;
    a.title = title;
    return a;
}

TEST(ContextMenuEntryTest, SeparatorsBecomeDividersAndADeleteAfterOthersGetsOne)
{
    using T = CanvasActionType;
    struct Case {
        std::vector<CanvasContextAction> actions;
        QStringList rows;
    };
    const std::vector<Case> cases {
        { { action(T::rename, "Rename"), action(T::duplicate, "Duplicate"), action(T::deleteAction, "Delete") },
            { "Rename", "Duplicate", "-", "Delete" } },
        { { action(T::deleteAction, "Delete"), action(T::generic, "Other") }, { "Delete", "Other" } },
        { { action(T::generic, "A"), action(T::separator, ""), action(T::generic, "B") }, { "A", "-", "B" } },
        { {}, {} },
    };
    for (const Case &c : cases) {
        QStringList rows;
        // The separator test comes first because a divider's action is not to be read.
        for (const ContextMenuEntry &entry : ContextMenuEntry::entries(c.actions))
            rows << (entry.isSeparator() ? QStringLiteral("-") : entry.action->title);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(ArtboardTranslationProgressTest, BothStagesCarryTheArtboardUnderTheirOwnName)
{
    using Stage = ArtboardTranslationProgress::Stage;
    EXPECT_EQ(ArtboardTranslationProgress::notificationName(Stage::started), "ArtboardTranslationStarted");
    EXPECT_EQ(ArtboardTranslationProgress::notificationName(Stage::finished), "ArtboardTranslationFinished");
    QList<QUuid> started;
    QList<QUuid> finished;
    // The lists are declared before the handles, so they outlive the observers that append to them
    // by reference.
    const Cancellable a = ArtboardTranslationProgress::observe(Stage::started, [&](const QUuid &id) { started << id; });
    const Cancellable b
        = ArtboardTranslationProgress::observe(Stage::finished, [&](const QUuid &id) { finished << id; });
    const QUuid id = QUuid::createUuid();
    ArtboardTranslationProgress { Stage::started, id }.post();
    // Checked straight after the post, so observers must run before post() returns.
    EXPECT_EQ(started, QList<QUuid> { id });
    EXPECT_TRUE(finished.isEmpty());
    ArtboardTranslationProgress { Stage::finished, id }.post();
    EXPECT_EQ(finished, QList<QUuid> { id });
}

// A window's pan hint over a document that may still load, with the remembered preference.
class PanHintTest : public ::testing::Test
{
protected:
    // Must stay above the hint, whose initializer uses it. The hint's callbacks read the flags
    // when called, so a test can change them midway.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    bool hasPanned = false;
    bool ready = true;
    int recorded = 0;
    CanvasPanHint hint { scheduler,
        { [this] { return hasPanned; },
            [this] {
                hasPanned = true;
                ++recorded;
            },
            [this] { return ready; } } };
    using Phase = CanvasPanHint::Phase;

    // Runs leftover work while the fixture's members still exist.
    void TearDown() override { scheduler->runPending(); }
    void wait(int ms) { scheduler->advance(std::chrono::milliseconds(ms)); }
};

TEST_F(PanHintTest, ThePromptShowsSixTenthsOfASecondAfterTheCanvasIsReady)
{
    ready = false;
    hint.appear();
    wait(1000);
    EXPECT_EQ(hint.phase(), Phase::hidden);
    ready = true;
    // The 600 ms count from this call, not from appear(): still hidden at 599, prompting at 600.
    hint.schedulePromptIfNeeded();
    wait(599);
    EXPECT_EQ(hint.phase(), Phase::hidden);
    wait(1);
    EXPECT_EQ(hint.phase(), Phase::prompting);
}

TEST_F(PanHintTest, APanWhilePromptingCelebratesForTwoSecondsThenHides)
{
    std::vector<Phase> seen;
    hint.onPhaseChange = [&](Phase phase) { seen.push_back(phase); };
    hint.appear();
    wait(600);
    hasPanned = true;
    hint.hasPannedCanvasChanged(true);
    EXPECT_EQ(hint.phase(), Phase::celebrating);
    wait(1999);
    EXPECT_EQ(hint.phase(), Phase::celebrating);
    wait(1);
    // Each change is reported once, and the initial hidden phase is not reported.
    EXPECT_EQ(seen, (std::vector<Phase> { Phase::prompting, Phase::celebrating, Phase::hidden }));
    // It does not come back in this window.
    hint.schedulePromptIfNeeded();
    wait(1000);
    EXPECT_EQ(hint.phase(), Phase::hidden);
}

TEST_F(PanHintTest, APanDuringTheDelayOrAnEarlierPanKeepsItHidden)
{
    hint.appear();
    wait(300);
    hasPanned = true;
    hint.hasPannedCanvasChanged(true);
    // Ends 1000 ms after the pan, within the two seconds a celebration would last, so hidden also
    // proves that none began.
    wait(1000);
    EXPECT_EQ(hint.phase(), Phase::hidden);

    CanvasPanHint later(scheduler, { [] { return true; }, {}, [] { return true; } });
    later.appear();
    wait(1000);
    EXPECT_EQ(later.phase(), Phase::hidden);
}

TEST_F(PanHintTest, ClosingRecordsThePanAndAResetBringsThePromptBack)
{
    hint.appear();
    wait(600);
    hint.dismiss();
    EXPECT_EQ(hint.phase(), Phase::hidden);
    EXPECT_EQ(recorded, 1);
    hint.hasPannedCanvasChanged(true);
    EXPECT_EQ(hint.phase(), Phase::hidden);

    hasPanned = false;
    // The reset alone starts a new 600 ms delay, even after a dismissal and without another
    // appear().
    hint.hasPannedCanvasChanged(false);
    wait(599);
    EXPECT_EQ(hint.phase(), Phase::hidden);
    wait(1);
    EXPECT_EQ(hint.phase(), Phase::prompting);
}

} // namespace
