/*
 * Checks the text controls of an artboard variant on three levels: the static rules with plain
 * numbers, a VariantTextController writing into a fixture document, and the real inspector view
 * driven by key events. The fixture tests write through the controller and then read the first
 * text block back from artboard 1, so they check what the document stores. A step may still be
 * pending after a write, which is why most checks on step names come after flushPendingEdits() and
 * then turn(). Undo and redo are compared on whole document states, not on single values.
 */
#include "inspector/variant/VariantInspectorController.h"
#include "inspector/variant/VariantTextController.h"
#include "inspector/variant/ui/VXInspectorTextVariant.h"
#include "inspector/variant/ui/VariantNumericField.h"
#include "tests/canvas/undo/UndoTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

// The German variant of Home, its styles unlinked, its title selected.
class VariantTextTest : public UndoTest
{
public:
    // The undo stack is emptied once the fixture is open, so that undoActionName() and canUndo()
    // speak of the test's own steps alone.
    void SetUp() override
    {
        openFixture();
        manager->removeAllActions();
    }
    // Builds a controller for artboard 1 alone. With withUndo false it gets a null coordinator and
    // writes without leaving a step. The setters take no block id and act on the selected block,
    // so adoptCanvasSelection() has to run before the first edit.
    VariantTextController text(bool withUndo = true)
    {
        VariantTextController controller(viewModel, withUndo ? coordinator : nullptr, { at(1)->id() });
        controller.adoptCanvasSelection();
        return controller;
    }
    // Refers into the artboard's current block list, so tests call it again after a write instead
    // of keeping the reference.
    const VXTextBlock &title() const { return at(1)->textBlocks().front(); }
    // Goes round the controller: the block list is copied, its first block changed and the whole
    // list written back. That puts values in place that a setter would clamp or round, such as a
    // stroke width of 1.3.
    void setTitle(const std::function<void(VXTextBlock &)> &change)
    {
        auto blocks = at(1)->textBlocks();
        change(blocks.front());
        at(1)->setTextBlocks(blocks);
    }
};

} // namespace

TEST(VariantTextRules, TypedSizesKeepWhatTheFieldOnlyRepeats)
{
    // The field shows sizePt * scale, and a typed value is held to 8..288 before it is divided by
    // the scale: 300 becomes 288, and 288 / 0.5 = 576; 5 becomes 8, and 8 / 0.5 = 16. With 33.3333
    // at scale 1.5 the field shows 50, so typing 50 keeps 33.3333, while 51 stores 51 / 1.5 = 34.
    const struct {
        double typed, sizePt, scale, stored;
    } cases[] = {
        { 20, 40, 0.5, 40 },
        { 300, 40, 0.5, 576 },
        { 5, 40, 0.5, 16 },
        { 50, 33.3333, 1.5, 33.3333 },
        { 51, 33.3333, 1.5, 34 },
        { 300, 33.3333, 1.5, 192 },
        // What the field shows to three significant digits is no change either.
        { 33.3, 33.3333, 1, 33.3333 },
        { 33.4, 33.3333, 1, 33.4 },
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(VariantTextController::storedSize(c.typed, c.sizePt, c.scale), c.stored) << c.typed;

    // Three significant digits, not three decimals: 100.4 loses its fraction and 33.3333 keeps one
    // place. Zero has no leading digit to count from and has to come back as zero.
    const std::pair<double, double> digits[] = { { 0.75, 0.75 }, { 100.4, 100 }, { 33.3333, 33.3 }, { 0, 0 } };
    for (const auto &[value, rounded] : digits)
        EXPECT_DOUBLE_EQ(VariantTextController::threeSignificant(value), rounded) << value;
}

TEST(VariantTextRules, NumberFieldsStepWithinTheRangeAndShowThreeDigits)
{
    // Without a fixed step the step is 0.5% of the range: (2 - 0.5) * 0.005 = 0.0075. Shift makes
    // it ten times larger and Option ten times smaller, so both together give 0.0075 again.
    const InspectorSliderRowRules::Range lineHeight { 0.5, 2 };
    const struct {
        bool shift, option;
        double result;
    } steps[] = { { false, false, 1.0075 }, { true, false, 1.075 }, { false, true, 1.00075 }, { true, true, 1.0075 } };
    for (const auto &s : steps)
        EXPECT_DOUBLE_EQ(VariantNumericField::stepped(1, std::nullopt, lineHeight, true, s.shift, s.option), s.result);
    // A value already at the upper end stays there.
    EXPECT_EQ(VariantNumericField::stepped(2, std::nullopt, lineHeight, true, false, false), 2);
    // The clamp comes after the step: 300 - 1 = 299 is brought down to 288. Clamping first would
    // have given 287.
    EXPECT_EQ(VariantNumericField::stepped(300, 1.0, { 8, 288 }, false, false, false), 288);
    EXPECT_EQ(VariantNumericField::stepped(300, 1.0, { 8, 288 }, true, false, false), 288);

    const QLocale english(QLocale::English);
    // Trailing zeros are dropped, so 1 shows as "1" and not "1.00", and the decimal separator is
    // that of the locale passed in.
    EXPECT_EQ(VariantNumericField::format(0.75, english), "0.75");
    EXPECT_EQ(VariantNumericField::format(1, english), "1");
    EXPECT_EQ(VariantNumericField::format(100.4, english), "100");
    EXPECT_EQ(VariantNumericField::format(0.75, QLocale(QLocale::German)), "0,75");
}

TEST(VariantTextRules, TheOverrideAndItsCounter)
{
    // An empty text and the source's own text both give no value, so neither is stored as an
    // override.
    EXPECT_FALSE(VariantTextController::storedTranslation({}, QStringLiteral("Home")));
    EXPECT_FALSE(VariantTextController::storedTranslation(QStringLiteral("Home"), QStringLiteral("Home")));
    EXPECT_EQ(VariantTextController::storedTranslation(QStringLiteral("Start"), QStringLiteral("Home")), "Start");
    // The limit itself is allowed: 50 characters are not over it, 51 are. The counter goes on past
    // the limit and reports the real length.
    const QString fifty(50, QLatin1Char('a'));
    EXPECT_EQ(VariantTextController::counterText(fifty), "50/50");
    EXPECT_FALSE(VariantTextController::counterOverLimit(fifty));
    EXPECT_EQ(VariantTextController::counterText(fifty + QLatin1Char('b')), "51/50");
    EXPECT_TRUE(VariantTextController::counterOverLimit(fifty + QLatin1Char('b')));
    // An emoji of several code points, and a letter written with its combining mark, are one
    // character each.
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    const QString accented = QStringLiteral("e\u0301");
    EXPECT_EQ(VariantTextController::counterText(thumbs + accented), "2/50");
    // 48 letters and two composed characters make exactly 50. The same string is 48 + 4 + 2 = 54
    // UTF-16 units, so counting with QString::size() would report it as over the limit.
    EXPECT_FALSE(VariantTextController::counterOverLimit(QString(48, QLatin1Char('a')) + thumbs + accented));
}

TEST_F(VariantTextTest, PaddingsAreClampedAndOnlyThePaddingRowsLeaveSteps)
{
    auto controller = text();
    ASSERT_EQ(controller.selectedID(), title().id);
    const auto before = DocumentState::of(*viewModel);
    // The top padding is held to 0..100. Both edits fall before the flush and merge into one step,
    // so the single undo below brings back the state from before the first of them.
    controller.setFromTop(150);
    EXPECT_EQ(title().paddingTop, 100);
    controller.setFromTop(-5);
    EXPECT_EQ(title().paddingTop, 0);
    coordinator->flushPendingEdits();
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Change From Top");
    coordinator->undo();
    turn();
    EXPECT_DOCUMENT(*viewModel, before);

    // Left and right together may not pass 100: with 40 on the right a typed 70 is cut to 60,
    // while 10 beside 20 fits and is kept. Typing a left value also switches the block to
    // individual paddings.
    const struct {
        double right, typedLeft, left, sides;
    } lefts[] = { { 40, 70, 60, 40 }, { 20, 10, 10, 20 } };
    for (const auto &c : lefts) {
        setTitle([&](VXTextBlock &b) { b.paddingRight = c.right; });
        controller.setLeft(c.typedLeft);
        EXPECT_EQ(title().paddingLeft, c.left);
        EXPECT_EQ(title().paddingSides, c.sides);
        EXPECT_EQ(title().sidePaddingMode, VXSidePaddingMode::individual);
    }
    coordinator->flushPendingEdits();
    turn();
    // Drops the steps of the loop, so that the checks below start from an empty stack.
    manager->removeAllActions();

    setTitle([](VXTextBlock &b) {
        b.paddingLeft = 12;
        b.paddingRight = 50;
    });
    // The loop left paddingSides at 20, so the 40 expected here is worked out anew from the
    // block's paddings of 12 and 50 and is not a value left over.
    controller.setSidePaddingMode(VXSidePaddingMode::uniform);
    EXPECT_EQ(
        std::tuple(title().paddingSides, title().paddingLeft, title().paddingRight), std::tuple(40.0, 40.0, 40.0));
    setTitle([](VXTextBlock &b) {
        b.paddingSides = 0;
        b.paddingLeft = 7;
        b.paddingRight = 9;
    });
    // Going to individual keeps the stored 7 and 9. Spreading paddingSides over them would wipe
    // both out with its 0.
    controller.setSidePaddingMode(VXSidePaddingMode::individual);
    EXPECT_EQ(std::tuple(title().paddingLeft, title().paddingRight), std::tuple(7.0, 9.0));
    // 0.05 is raised to the floor of 0.1. Setting a line height also turns on top-anchored line
    // height for the block.
    controller.setLineHeight(0.05);
    EXPECT_EQ(title().lineSpacingMultiple, 0.1);
    EXPECT_TRUE(title().usesTopAnchoredLineHeight);
    controller.setFitOnOneLine(true);
    EXPECT_TRUE(title().scaleToSingleLine);
    coordinator->flushPendingEdits();
    turn();
    // Several edits were made since the stack was cleared; the name is that of the latest one.
    EXPECT_EQ(coordinator->undoActionName(), "Fit on 1 Line");
}

TEST_F(VariantTextTest, TheStrokeWidthFieldKeepsAnUnroundedWidthItOnlyRepeats)
{
    auto controller = text();
    // Three strokes, the first with a fractional width: a commit that wrote although nothing had
    // changed would show up in the number of strokes.
    setTitle([](VXTextBlock &b) {
        b.textStrokes = { { Color::rgba(1, 0, 0, 1), 1.3 }, { Color::black(), 2 }, { Color::white(), 3 } };
    });
    EXPECT_EQ(controller.displayedStrokeWidth(), 1);
    // 1.3 is shown as 1, so committing "1" repeats the display and leaves all three strokes alone.
    // "2" is a real change: it folds them into a single stroke that takes the colour of the first.
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("1"), true), "1");
    EXPECT_EQ(title().textStrokes.size(), 3u) << "the shown width commits nothing";
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("2"), true), "2");
    ASSERT_EQ(title().textStrokes.size(), 1u);
    EXPECT_EQ(title().textStrokes.front().width, 2);
    EXPECT_EQ(title().textStrokes.front().color, Color::rgba(1, 0, 0, 1));
    // Widths stop at 24. Text that is no number writes nothing: with true as the second argument
    // it comes back as typed, with false it is replaced by the stored width.
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("40"), true), "24");
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("abc"), true), "abc");
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("abc"), false), "24");
    // A width of 0 removes the stroke itself instead of storing a stroke without width.
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("0"), true), "0");
    EXPECT_TRUE(title().textStrokes.empty());

    // Without a stroke a colour is staged for the next width.
    controller.setStrokeColor(Color::rgba(0, 0, 1, 1));
    EXPECT_TRUE(title().textStrokes.empty());
    EXPECT_EQ(controller.commitStrokeWidth(QStringLiteral("3"), false), "3");
    ASSERT_EQ(title().textStrokes.size(), 1u);
    EXPECT_EQ(title().textStrokes.front().color, Color::rgba(0, 0, 1, 1));
    // The name is read with neither flush nor turn here: a committed width leaves its step at
    // once.
    EXPECT_EQ(coordinator->undoActionName(), "Change Stroke Width");
}

// Each style control of the variant makes the step the Text tab makes, undone exactly;
// the colour wells merge a run of changes into one. Without a coordinator it writes the same.
TEST_F(VariantTextTest, EveryStyleControlLeavesTheTextTabsStep)
{
    const struct {
        const char *actionName;
        std::function<void(VariantTextController &)> edit;
    } cases[] = {
        { "Change Font", [](VariantTextController &c) { c.setFontFamily(QStringLiteral("DejaVu Sans")); } },
        { "Change Font Weight", [](VariantTextController &c) { c.setWeight(FontWeight::bold); } },
        { "Toggle Italic", [](VariantTextController &c) { c.setItalic(true); } },
        { "Toggle Underline", [](VariantTextController &c) { c.setUnderlined(true); } },
        { "Toggle Ligatures", [](VariantTextController &c) { c.setLigatures(false); } },
        { "Change Alignment", [](VariantTextController &c) { c.setAlignment(VXHorizontalAlignment::leading); } },
        { "Fit on 1 Line", [](VariantTextController &c) { c.setFitOnOneLine(true); } },
        { "Use Uniform Padding", [](VariantTextController &c) { c.setSidePaddingMode(VXSidePaddingMode::uniform); } },
        { "Change Fill Color",
            [](VariantTextController &c) {
                // Two colours in a row, red and then green, must end up as one step. Undoing it
                // has to give the colour from before red, not red.
                c.setFillColor(Color::rgba(1, 0, 0, 1));
                c.setFillColor(Color::rgba(0, 1, 0, 1));
            } },
        { "Change Stroke Color",
            [](VariantTextController &c) {
                c.setStrokeColor(Color::rgba(1, 0, 0, 1));
                c.setStrokeColor(Color::rgba(0, 1, 0, 1));
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        // The fixture is opened anew for each case, and the controller is built after that, so it
        // is bound to the view model and artboard of this round.
        openFixture();
        // A stroke has to exist for the "Change Stroke Color" case: without one the colour is
        // merely staged and the document would not change.
        setTitle([](VXTextBlock &b) { b.textStrokes = { { Color::black(), 2 } }; });
        manager->removeAllActions();
        auto controller = text();
        const auto before = DocumentState::of(*viewModel);
        c.edit(controller);
        coordinator->flushPendingEdits();
        turn();
        const auto after = DocumentState::of(*viewModel);
        // Guards the comparisons below: if the edit changed nothing, before and after would be
        // equal and undo and redo would pass without proving anything.
        EXPECT_FALSE(DocumentState::differences(before, after).isEmpty());
        ASSERT_EQ(coordinator->undoActionName(), c.actionName);
        coordinator->undo();
        turn();
        EXPECT_DOCUMENT(*viewModel, before);
        EXPECT_FALSE(coordinator->canUndo()) << "one step";
        coordinator->redo();
        turn();
        EXPECT_DOCUMENT(*viewModel, after);
        // Back to the first state, so that the write without a coordinator starts from the same
        // document as the one with it.
        coordinator->undo();
        turn();
        // Built without a coordinator, the control writes what its step wrote, and no step.
        auto direct = text(false);
        c.edit(direct);
        turn();
        EXPECT_DOCUMENT(*viewModel, after);
        EXPECT_FALSE(coordinator->canUndo());
    }
}

TEST_F(VariantTextTest, AnOverrideIsStoredAtOnceAndTheSourceTextClearsIt)
{
    auto controller = text();
    controller.editText(QStringLiteral("Start"));
    // Read with no flush between: the override is in the document as soon as editText() returns,
    // though its undo step comes later.
    EXPECT_EQ(title().translatedString, "Start");
    controller.editText(title().string);
    EXPECT_FALSE(title().translatedString) << "the source's own text is no override";
    // With no override stored, the editor shows the source text.
    EXPECT_EQ(controller.editorText(), title().string);
    controller.editText(QStringLiteral("Startseite"));
    // Another block: the first block's typing is one step.
    controller.select(at(1)->textBlocks().back().id);
    // No flush is called: selecting another block closes the typing run. All three edits above
    // belong to it, so one undo goes back to the fixture's own "de translation".
    turn();
    EXPECT_EQ(coordinator->undoActionName(), "Edit Text");
    EXPECT_EQ(viewModel->activeTextBlockID(), at(1)->textBlocks().back().id);
    coordinator->undo();
    turn();
    EXPECT_EQ(title().translatedString, "de translation");
}

// Each number field of the variant's Text tab: a value typed, then Return or Tab, is stored;
// a field only passed through with Tab stores nothing and keeps the precise value it shows
// rounded; text that does not parse goes back to the value.
TEST_F(VariantTextTest, ANumberFieldStoresWhatIsTypedAndNothingWhenOnlyPassedThrough)
{
    // The stored values have more digits than the field shows: 12.345 is displayed as 12.3 and
    // 1.234 as 1.23. A field that committed its text on a plain Tab would store the rounded
    // number, and the exact comparison would fail.
    const struct {
        const char *field;
        double stored; // shown with three digits
        const char *typed;
        double typedStored;
        double VXTextBlock::*value;
    } fields[] = {
        { "variant.text.fromTop", 12.345, "20", 20, &VXTextBlock::paddingTop },
        { "variant.text.lineHeight", 1.234, "1.5", 1.5, &VXTextBlock::lineSpacingMultiple },
    };
    enum class Then { returnKey, tabAway, passThrough, invalid };
    for (const auto &f : fields) {
        for (const Then then : { Then::returnKey, Then::tabAway, Then::passThrough, Then::invalid }) {
            SCOPED_TRACE(::testing::Message() << f.field << ", then " << int(then));
            openFixture();
            const auto member = f.value;
            setTitle([&](VXTextBlock &b) { b.*member = f.stored; });
            turn();
            manager->removeAllActions();
            // The selection and the active block are set before the view is built, so that it
            // opens on the title's values.
            viewModel->assignSelection({ VXSelection::artboard(at(1)->id()) });
            viewModel->setActiveTextBlockID(title().id);
            VariantInspectorController links(viewModel, coordinator, { at(1)->id() });
            VXInspectorTextVariant view(viewModel, coordinator, links);
            view.resize(420, 2400);
            view.show();
            // Keyboard focus needs an active window, and activation arrives through the event
            // loop. The hasFocus() assertion below stops the case early if that did not happen.
            view.activateWindow();
            QApplication::processEvents();
            auto *field = view.findChild<QLineEdit *>(QLatin1String(f.field));
            ASSERT_TRUE(field);
            ASSERT_EQ(field->text(), QLocale().toString(f.stored, 'g', 3));
            field->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(field->hasFocus());
            const auto send = [&](int key, const QString &text = {}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(field, &press);
            };
            if (then != Then::passThrough) {
                // With everything selected, the first key replaces the old value instead of being
                // added to it.
                field->selectAll();
                // Characters go in as single key presses, as from a keyboard. Qt's key codes for
                // digits, capitals and ASCII punctuation equal the character codes, so '2' is
                // Key_0 + 2, 'a' is Key_A, and '.' needs no mapping.
                for (const QChar c : QString::fromLatin1(then == Then::invalid ? "abc" : f.typed))
                    send(c.isDigit()       ? Qt::Key_0 + c.digitValue()
                            : c.isLetter() ? Qt::Key_A + (c.unicode() - 'a')
                                           : int(c.unicode()),
                        QString(c));
            }
            send(then == Then::returnKey || then == Then::invalid ? Qt::Key_Return : Qt::Key_Tab);
            QApplication::processEvents();
            // Any edit still pending becomes a step now; otherwise canUndo() could be false merely
            // because it was asked too early.
            coordinator->flushPendingEdits();
            turn();
            const bool typed = then == Then::returnKey || then == Then::tabAway;
            EXPECT_EQ(title().*member, typed ? f.typedStored : f.stored);
            EXPECT_EQ(coordinator->canUndo(), typed) << "a step only for a typed value";
            if (then == Then::invalid) {
                EXPECT_EQ(field->text(), QLocale().toString(f.stored, 'g', 3)) << "back to the value";
            }
        }
    }
}
