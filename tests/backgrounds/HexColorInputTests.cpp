/*
 * Checks the rules of a hex colour field, first on the plain input model and then through the
 * widget that uses it. Typed text is cut to the template's length and judged at once, but becomes
 * a colour only on Return or on leaving the field. While the field has focus, colours set from
 * outside do not replace the typed text.
 */
#include "backgrounds/HexColorInput.h"
#include "backgrounds/ui/GMColorSelectorWithHex.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Typed as key events, so the field reports them as the user's edits.
void type(QLineEdit *field, const QString &text)
{
    // The text of the event carries the character, so the key code can stay 0.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// For keys that act by their code and insert no text.
void press(QLineEdit *field, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(field, &event);
}

struct TypingCase {
    bool opacity;
    QString typed;
    QString shown;
    bool valid;
};

} // namespace

TEST(HexColorInput, TypingCutsToTheTemplateAndMarksWhatParses)
{
    // The limit is the template's length: 7 characters without opacity, 9 with it. So 0xFFFFFF, 8
    // characters long, loses its last digit in the first form and fits the second. The short #F00A
    // is valid even without opacity.
    const TypingCase cases[] = {
        { false, "#12345678", "#123456", true },
        // The limit cuts before the spaces are ignored.
        { false, " #ABCDEF ", " #ABCDE", false },
        { false, "0xFFFFFF", "0xFFFFF", false },
        { true, "0xFFFFFF", "0xFFFFFF", true },
        { false, "#F00A", "#F00A", true },
        { false, "", "", false },
        { false, "#GG0000", "#GG0000", false },
    };
    for (const TypingCase &c : cases) {
        HexColorInput input(c.opacity);
        // Starts from a valid code, so the empty text is a real change to an invalid one.
        input.syncFromColor(Color::white());
        input.setText(c.typed);
        EXPECT_EQ(input.text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(input.isValid(), c.valid) << c.typed.toStdString();
    }
}

TEST(HexColorInput, ReturnAppliesOnlyWhatParsesAndFocusKeepsTheTypedText)
{
    HexColorInput input(false);
    input.syncFromColor(Color::black());
    EXPECT_EQ(input.text(), "#000000");
    EXPECT_EQ(input.codeTemplate(), "#FFFFFF");

    input.setFocused(true);
    input.setText("");
    EXPECT_FALSE(input.commit());
    EXPECT_FALSE(input.isValid());

    input.setText("#f00a");
    const auto red = input.commit();
    ASSERT_TRUE(red);
    // Short digits are doubled, so a becomes aa, which is 170 of 255. The alpha is kept although
    // this input's template has none.
    EXPECT_EQ(*red, Color::rgba(1, 0, 0, 170.0 / 255.0));
    // While focused, the colour does not rewrite what the user typed.
    input.colorDidChange(*red);
    EXPECT_EQ(input.text(), "#f00a");
    // Leaving with the committed text commits nothing; the next change shows the code.
    EXPECT_FALSE(input.setFocused(false));
    input.colorDidChange(*red);
    // Written by the template: upper case, six digits and no alpha.
    EXPECT_EQ(input.text(), "#FF0000");

    // Leaving with a changed text commits it.
    input.setFocused(true);
    input.setText("#00FF00");
    const auto green = input.setFocused(false);
    ASSERT_TRUE(green);
    EXPECT_EQ(*green, Color::rgba(0, 1, 0));

    HexColorInput noSRGB(true);
    noSRGB.syncFromColor(Color::rgba(std::nan(""), 0, 0));
    // A colour without an sRGB form reads as opaque white, with two more digits for the opacity.
    EXPECT_EQ(noSRGB.text(), "#FFFFFFFF");
}

TEST(GMColorSelectorWithHex, ATypedCodeReachesTheColourOnReturnAndOutsideColoursRewriteTheIdleField)
{
    QWidget window;
    // The window owns the selector and deletes it.
    auto *selector = new GMColorSelectorWithHex(false, &window);
    selector->setColor(Color::rgba(0, 0, 1));
    window.show();
    QLineEdit *field = selector->hexField();
    EXPECT_EQ(field->text(), "#0000FF");

    int edited = 0;
    QObject::connect(selector, &GMColorSelectorWithHex::colorEdited, [&] { ++edited; });
    // Sent directly, so the test does not need the window system to activate the window.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
    // The field already holds seven characters, its full length, so it is emptied before typing.
    field->selectAll();
    press(field, Qt::Key_Backspace);
    type(field, "#00ff00");
    press(field, Qt::Key_Return);
    // Just one edit is reported for the whole code, on Return and not while typing.
    ASSERT_EQ(edited, 1);
    EXPECT_EQ(selector->color(), Color::rgba(0, 1, 0));
    EXPECT_EQ(field->text(), "#00ff00");

    // An outside colour while typing leaves the text; once idle it shows.
    selector->setColor(Color::rgba(1, 0, 0));
    EXPECT_EQ(field->text(), "#00ff00");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    selector->setColor(Color::rgba(1, 0, 0));
    EXPECT_EQ(field->text(), "#FF0000");
    // Neither the outside colours nor leaving with an already committed text count as edits.
    EXPECT_EQ(edited, 1);
}
