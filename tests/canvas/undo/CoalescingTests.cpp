/*
 * Checks that a run of quick edits to one value becomes a single undo step, and that absent text
 * survives undo as absent. The Coalescing tests run once for each row of kinds; a row says how to
 * make the n-th change and how to read the value back, so the same timing is tried on texts,
 * phrases, variant texts and backgrounds. Time moves only when a test advances the scheduler, and
 * a burst ends after 700 ms without a change. The OptionalTexts tests end their bursts with an
 * explicit commit instead.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TranslationEdits.h"

namespace {

using namespace std::chrono_literals;

class Coalescing;
// One kind of merged edit: how a change to the n-th value is made, and how it reads.
struct MergedKind {
    const char *name;
    QString actionName;
    std::function<void(Coalescing &, int)> change;
    std::function<QString(Coalescing &)> read;
};

class Coalescing : public UndoTest, public testing::WithParamInterface<MergedKind>
{
public:
    void SetUp() override { openFixture(); }
    // Hands the coordinator to the lambdas in kinds, which are not members of the fixture.
    UndoCoordinator &c() { return *coordinator; }
    void change(int n) { GetParam().change(*this, n); }
    QString read() { return GetParam().read(*this); }
    // Leaves the undone steps on the redo side, so a single redo afterwards brings back the oldest
    // one.
    int undoAll()
    {
        int steps = 0;
        while (manager->canUndo()) {
            manager->undo();
            ++steps;
        }
        return steps;
    }
};

// Keeps an absent text apart from an empty one: they read as none and '', so an undo that restored
// an empty string would fail the comparison.
QString describe(const std::optional<QString> &text)
{
    return text ? QStringLiteral("'%1'").arg(*text) : "none";
}

const MergedKind kinds[] = {
    { "Text", "Edit Text",
        [](Coalescing &t, int n) {
            TextEdits(t.c()).recordTextEdit(t.at(2)->id(), t.at(2)->textBlocks().front().id, QString::number(n));
        },
        [](Coalescing &t) { return t.at(2)->textBlocks().front().string; } },
    { "Phrase", "Edit Translation Phrase",
        [](Coalescing &t, int n) {
            TextEdits(t.c()).recordPhraseEdit(t.at(2)->id(), t.at(2)->textBlocks().front().id, QString::number(n));
        },
        [](Coalescing &t) { return describe(t.at(2)->textBlocks().front().translationPhrase); } },
    { "VariantText", "Edit Text",
        [](Coalescing &t, int n) {
            TextEdits(t.c()).recordVariantTextEdit(t.at(1)->id(), t.at(1)->textBlocks().front().id, QString::number(n));
        },
        [](Coalescing &t) { return describe(t.at(1)->textBlocks().front().translatedString); } },
    { "Background", "Background Color",
        [](Coalescing &t, int n) {
            // The setter works on the artboard directly, so the edit is recorded before it, to
            // catch the old colour, and again after it, to take in the new one. The value 1 gives
            // a red of 0.1 and 3 gives 0.3, which keeps the readings distinct.
            BackgroundEdits(t.c()).recordBackgroundEdit({ t.at(0)->id() }, "Background Color");
            t.at(0)->setBackgroundStyle(VXArtboardBackgroundStyle::color(Color::rgba(n / 10.0, 0, 0, 1)));
            BackgroundEdits(t.c()).recordBackgroundEdit({ t.at(0)->id() }, "Background Color");
        },
        [](Coalescing &t) { return t.at(0)->backgroundStyle().asColor()->color.hexKey(); } },
};

TEST_P(Coalescing, ChangesWithinThePauseMakeOneStep)
{
    const QString start = read();
    change(1);
    // Each gap of 500 ms is shorter than the pause, although 1000 ms pass between the first change
    // and the third. After the third, 699 ms leave the burst open and one more closes it.
    scheduler->advance(500ms);
    change(2);
    scheduler->advance(500ms);
    change(3);
    const QString third = read();
    EXPECT_NE(third, start) << "each change is written at once";
    scheduler->advance(699ms);
    EXPECT_FALSE(manager->canUndo()) << "the pause restarts with every change";
    scheduler->advance(1ms);
    turn();
    ASSERT_TRUE(manager->canUndo());
    EXPECT_EQ(manager->undoActionName(), GetParam().actionName);
    manager->undo();
    EXPECT_EQ(read(), start);
    EXPECT_FALSE(manager->canUndo()) << "one step for the burst";
    manager->redo();
    EXPECT_EQ(read(), third);
    manager->undo();
    EXPECT_EQ(read(), start);
}

TEST_P(Coalescing, AChangeAfterThePauseIsANewStep)
{
    const QString start = read();
    change(1);
    scheduler->advance(800ms);
    const QString first = read();
    change(2);
    scheduler->advance(800ms);
    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(read(), start);
    manager->redo();
    EXPECT_EQ(read(), first);
}

// The tests take their names from name, because the action name Edit Text occurs twice and has a
// space, while GoogleTest wants unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, Coalescing, testing::ValuesIn(kinds),
    [](const testing::TestParamInfo<MergedKind> &info) { return std::string(info.param.name); });

class OptionalTexts : public UndoTest
{
protected:
    void SetUp() override { openFixture(); }
};

TEST_F(OptionalTexts, AnAbsentTextComesBackAbsent)
{
    const auto base = at(2);
    const QUuid block = base->textBlocks().front().id;
    TextEdits(*coordinator).recordPhraseEdit(base->id(), block, QStringLiteral("P"));
    TextEdits(*coordinator).commitPhraseEdit(base->id(), block);
    manager->undo();
    EXPECT_EQ(base->textBlocks().front().translationPhrase, std::nullopt) << "not an empty phrase";
    manager->redo();
    EXPECT_EQ(base->textBlocks().front().translationPhrase, "P");
}

TEST_F(OptionalTexts, ATranslationEqualToItsSourceIsNoOverride)
{
    const auto german = at(1);
    // A copy made before any edit, so block.string still holds the source text when it is typed
    // below as the translation.
    const VXTextBlock block = german->textBlocks().at(1);
    ASSERT_EQ(block.translatedString, std::nullopt);
    TextEdits(*coordinator).recordVariantTextEdit(german->id(), block.id, QStringLiteral("changed"));
    // Typing the source text clears the override that the call before had set.
    TextEdits(*coordinator).recordVariantTextEdit(german->id(), block.id, block.string);
    EXPECT_EQ(german->textBlocks().at(1).translatedString, std::nullopt);
    TextEdits(*coordinator).commitVariantTextEdit(german->id(), block.id);
    EXPECT_FALSE(manager->canUndo()) << "from no override to no override";

    TextEdits(*coordinator).recordVariantTextEdit(german->id(), block.id, QStringLiteral("Schnell"));
    TextEdits(*coordinator).commitVariantTextEdit(german->id(), block.id);
    TextEdits(*coordinator).commitVariantTextEdit(german->id(), block.id);
    manager->undo();
    EXPECT_EQ(german->textBlocks().at(1).translatedString, std::nullopt);
    EXPECT_FALSE(manager->canUndo()) << "a second commit registers nothing";
}

// Which translation the user wrote by hand follows the undo history: the earlier one
// typed is theirs again once the later one is undone.
TEST_F(OptionalTexts, UndoBringsBackWhichTranslationWasWrittenByHand)
{
    const auto german = at(1);
    const auto base = viewModel->artboard(*german->parentID());
    const QUuid block = german->textBlocks().at(1).id;
    const auto written = [&] { return TranslationEdits(*viewModel).handWrittenBlockIDs(*base, *german); };
    // Commits at once and closes the event's group. Without the break both typings could fall into
    // one step, and the first undo would take back Zweite and Erste together.
    const auto type = [&](const QString &text) {
        TextEdits(*coordinator).recordVariantTextEdit(german->id(), block, text);
        TextEdits(*coordinator).commitVariantTextEdit(german->id(), block);
        manager->breakEventGroup();
    };
    ASSERT_TRUE(written().isEmpty());
    type(QStringLiteral("Erste"));
    type(QStringLiteral("Zweite"));
    EXPECT_EQ(written(), QSet<QUuid> { block });
    manager->undo();
    EXPECT_EQ(german->textBlocks().at(1).translatedString, "Erste");
    EXPECT_EQ(written(), QSet<QUuid> { block }) << "the earlier one was typed too";
    manager->undo();
    EXPECT_TRUE(written().isEmpty());
    manager->redo();
    manager->redo();
    EXPECT_EQ(german->textBlocks().at(1).translatedString, "Zweite");
    EXPECT_EQ(written(), QSet<QUuid> { block });
}

} // namespace
