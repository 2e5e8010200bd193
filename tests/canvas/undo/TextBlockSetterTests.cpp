/*
 * Checks how a text block's look is captured, scaled and written onto an artboard's blocks, and
 * which writes announce a changed translation source. One sample style feeds the scaling, position
 * and style tests; each test then reads the block back from its artboard and compares fields. The
 * fixture tests treat the artboard at index 0 as the base and the one at index 1 as its German
 * variant. The last test goes through the coordinator and undo manager instead, and turns the
 * event loop before it looks at the undo step.
 */
#include "UndoTestSupport.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextBlockStyleSnapshot.h"

#include <cmath>

namespace {

TextBlockStyleSnapshot setterSampleStyle()
{
    VXTextBlock block = VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Hi"));
    block.sizePt = 48;
    // The left and right insets differ, so a writer that swapped them would fail the comparisons.
    block.paddingTop = 30;
    block.paddingLeft = 7;
    block.paddingRight = 9;
    block.paddingSides = 9;
    block.lineSpacingMultiple = 1.2;
    block.textStrokes = { { Color::rgba(1, 0, 0, 1), 2 } };
    block.textShadows = { { Color::rgba(0, 0, 0, 0.5), 4, 1, 2 } };
    block.textBackground = VXTextBackground { Color::rgba(1, 1, 0, 1), 10, 6, 8 };
    return TextBlockStyleSnapshot::of(block);
}

class TextBlockSetters : public UndoTest
{
public:
    void SetUp() override { openFixture(); }
    VXArtboard &home() const { return *at(0); }
    VXArtboard &german() const { return *at(1); }
    QUuid titleID() const { return home().textBlocks().front().id; }
};

} // namespace

// Scaling multiplies lengths that belong to the drawn text and leaves insets, the line spacing
// multiple and colours alone. A factor of 1 must give an equal style.
TEST(TextBlockStyleScaling, SizesScaleAndInsetsLineSpacingAndColoursStay)
{
    const TextBlockStyleSnapshot style = setterSampleStyle();
    EXPECT_EQ(style.scaled(1), style);

    const TextBlockStyleSnapshot doubled = style.scaled(2);
    EXPECT_EQ(doubled.sizePt, 96);
    // A fatal check, because the next lines index the first element and an empty list would make
    // that undefined.
    ASSERT_EQ(doubled.textStrokes.size(), 1u);
    EXPECT_EQ(doubled.textStrokes[0].width, 4);
    EXPECT_EQ(doubled.textStrokes[0].color, style.textStrokes[0].color);
    ASSERT_EQ(doubled.textShadows.size(), 1u);
    // The shadow's three lengths 4, 1 and 2 become 8, 2 and 4, while the colour keeps its alpha of
    // 0.5.
    EXPECT_EQ(doubled.textShadows[0], (VXTextShadow { Color::rgba(0, 0, 0, 0.5), 8, 2, 4 }));
    ASSERT_TRUE(doubled.textBackground);
    EXPECT_EQ(*doubled.textBackground, (VXTextBackground { Color::rgba(1, 1, 0, 1), 20, 12, 16 }));
    EXPECT_EQ(doubled.paddingTop, style.paddingTop);
    EXPECT_EQ(doubled.paddingSides, style.paddingSides);
    EXPECT_EQ(doubled.paddingLeft, style.paddingLeft);
    EXPECT_EQ(doubled.paddingRight, style.paddingRight);
    EXPECT_EQ(doubled.lineSpacingMultiple, style.lineSpacingMultiple);

    // Without strokes, shadows or background there is nothing but the font size left to scale: 48
    // becomes 96, the lists stay empty and the background stays unset.
    TextBlockStyleSnapshot bare = style;
    bare.textStrokes.clear();
    bare.textShadows.clear();
    bare.textBackground.reset();
    TextBlockStyleSnapshot expected = bare;
    expected.sizePt = 96;
    EXPECT_EQ(bare.scaled(2), expected);
}

// The rows fit the larger inset held to the range 0 to 40: 12 and 30 give 30, 50 and 45 stop at
// 40, and -3 and -5 rise to 0. The two separate insets are written as they are, even outside that
// range.
TEST_F(TextBlockSetters, ThePositionWriterDerivesTheSingleInsetFromTheSides)
{
    const struct {
        double left, right, sides;
    } cases[] = { { 12, 30, 30 }, { 50, 45, 40 }, { -3, -5, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        TextBlockStyleSnapshot style = setterSampleStyle();
        style.paddingLeft = c.left;
        style.paddingRight = c.right;
        style.paddingSides = 17; // the record's own value is not what is written
        style.sidePaddingMode = VXSidePaddingMode::individual;
        applyTextBlockPosition(home(), style, titleID());
        const VXTextBlock &block = home().textBlocks().front();
        EXPECT_EQ(block.paddingSides, c.sides);
        EXPECT_EQ(block.paddingLeft, c.left);
        EXPECT_EQ(block.paddingRight, c.right);
        EXPECT_EQ(block.paddingTop, style.paddingTop);
    }
}

TEST_F(TextBlockSetters, TheStyleWriterLeavesTheTargetsPlaceAndText)
{
    // A copy, not a reference, so that the write below cannot change the values it is compared
    // with.
    const VXTextBlock before = home().textBlocks().back();
    const TextBlockStyleSnapshot style = setterSampleStyle();
    applyTextBlockStyle(home(), style, before.id);
    const VXTextBlock &after = home().textBlocks().back();
    EXPECT_EQ(after.sizePt, 48);
    EXPECT_EQ(after.textStrokes, style.textStrokes);
    EXPECT_EQ(after.textBackground, style.textBackground);
    EXPECT_EQ(after.paddingTop, before.paddingTop);
    EXPECT_EQ(after.paddingLeft, before.paddingLeft);
    EXPECT_EQ(after.paddingRight, before.paddingRight);
    EXPECT_EQ(after.paddingSides, before.paddingSides);
    EXPECT_EQ(after.sidePaddingMode, before.sidePaddingMode);
    EXPECT_EQ(after.string, before.string);
    EXPECT_EQ(after.role, before.role);
}

TEST_F(TextBlockSetters, OnlyAChangedTranslationSourceIsAnnounced)
{
    // The title's text is "Home title"; each row starts again from no phrase.
    const struct {
        const char *what;
        std::function<void(VXArtboard &, const QUuid &)> write;
        bool announced;
    } cases[] = {
        { "a phrase that differs",
            [](VXArtboard &a, const QUuid &id) {
                updateTextBlock(
                    a, id, &VXTextBlock::translationPhrase, std::optional<QString>(QStringLiteral("Hello")));
            },
            true },
        { "a phrase equal to the text",
            [](VXArtboard &a, const QUuid &id) {
                // With no phrase set, the text itself is what gets translated. Setting the phrase
                // to that same text changes the field but not the source, so no announcement is
                // expected.
                updateTextBlock(
                    a, id, &VXTextBlock::translationPhrase, std::optional<QString>(QStringLiteral("Home title")));
            },
            false },
        { "the text itself",
            [](VXArtboard &a, const QUuid &id) {
                updateTextBlock(a, id, &VXTextBlock::string, QStringLiteral("Other"));
            },
            true },
        { "a translation",
            [](VXArtboard &a, const QUuid &id) {
                // A translation is the result of the source text, not part of it, so writing one
                // must stay silent.
                updateTextBlock(a, id, &VXTextBlock::translatedString, std::optional<QString>(QStringLiteral("Hallo")));
            },
            false },
        { "a look", [](VXArtboard &a, const QUuid &id) { updateTextBlock(a, id, &VXTextBlock::sizePt, 80.0); }, false },
        { "an unknown block",
            [](VXArtboard &a, const QUuid &) {
                // The random identifier matches no block, so even a new text has nothing to change
                // and nothing to announce.
                updateTextBlock(a, QUuid::createUuid(), &VXTextBlock::string, QStringLiteral("Other"));
            },
            false },
    };
    const auto original = home().textBlocks();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Restored before the subscription starts, so that whatever the reset sends is not counted
        // for this row.
        home().setTextBlocks(original);
        std::vector<QUuid> sent;
        // Declared after the list it fills, so it is destroyed first and the callback's reference
        // stays valid.
        const auto subscription
            = home().sourceTextChangeSubject().subscribe([&](const QUuid &id) { sent.push_back(id); });
        c.write(home(), titleID());
        // Compares whole lists: an announcement sent twice, or for another block, fails as well as
        // a missing one.
        EXPECT_EQ(sent, c.announced ? std::vector { titleID() } : std::vector<QUuid> {});
    }
    home().setTextBlocks(original);
    updateTextBlock(home(), QUuid::createUuid(), &VXTextBlock::sizePt, 99.0);
    EXPECT_EQ(home().textBlocks(), original);
}

TEST_F(TextBlockSetters, AScaledCopyBetweenArtboardsOfOneScaleIsTheStyleItself)
{
    const TextBlockStyleSnapshot style = setterSampleStyle();
    const QUuid target = german().textBlocks().back().id;
    const auto insets = german().textBlocks().back().paddingTop;
    // This overload also takes the artboard the style came from. Between these two artboards the
    // sizes must arrive unchanged, so 48 stays 48, and the target keeps its own top padding.
    applyTextBlockStyle(german(), style, home(), target);
    EXPECT_EQ(german().textBlocks().back().sizePt, style.sizePt);
    EXPECT_EQ(german().textBlocks().back().textShadows, style.textShadows);
    EXPECT_EQ(german().textBlocks().back().paddingTop, insets);
    const auto before = german().textBlocks();
    applyTextBlockStyle(german(), style, home(), QUuid::createUuid());
    EXPECT_EQ(german().textBlocks(), before);
}

namespace {

// Turning "Do Not Translate" off translates the block again in every language, replacing
// what the variants had; undo puts their translations back with the flag, and redo the
// translations that came meanwhile.
TEST_F(TextBlockSetters, UndoingDoNotTranslateOffPutsTheVariantsTranslationsBack)
{
    auto blocks = home().textBlocks();
    blocks.front().doNotTranslate = true;
    home().setTextBlocks(blocks);
    auto copies = german().textBlocks();
    copies.front().translatedString = QStringLiteral("Eins!");
    german().setTextBlocks(copies);
    // The state undo must return to: the flag on and the German translation "Eins!".
    const DocumentState before = DocumentState::of(*viewModel);

    TextBlockEdits(*coordinator)
        .setDoNotTranslate({ { home().id(), titleID() } }, false, QStringLiteral("Do Not Translate"));
    // The undo manager groups steps by event, so the turn ends the edit's group before its name is
    // read.
    turn();
    ASSERT_EQ(manager->undoActionName(), "Do Not Translate");
    EXPECT_FALSE(home().textBlocks().front().doNotTranslate);
    // The new translation lands with no step of its own.
    copies.front().translatedString = QStringLiteral("de:Home title");
    german().setTextBlocks(copies);
    const DocumentState translated = DocumentState::of(*viewModel);

    manager->undo();
    EXPECT_EQ(german().textBlocks().front().translatedString, "Eins!");
    EXPECT_DOCUMENT(*viewModel, before);
    // Redo must bring "de:Home title", which arrived after the edit was made, so the step has to
    // pick up the translations present when it is undone.
    manager->redo();
    EXPECT_EQ(german().textBlocks().front().translatedString, "de:Home title");
    EXPECT_DOCUMENT(*viewModel, translated);
    // A second undo shows that picking up the later translation did not overwrite the recorded
    // "Eins!".
    manager->undo();
    EXPECT_DOCUMENT(*viewModel, before);
}

} // namespace
