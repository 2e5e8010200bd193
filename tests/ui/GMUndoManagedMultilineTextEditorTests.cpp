/*
 * Checks a multiline editor tied to its owner by two pairs of functions, one for the text and one
 * for the focus. Changes made in the editor go out through the setters; changes made by the owner
 * come in when updateFromBindings is called, and must not be written back. The fixture plays the
 * owner and records each write, so a test can tell one write from two or none.
 */
#include "ui/GMUndoManagedMultilineTextEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The owner: its text and focus, and every write the editor made to them.
class MultilineEditorTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        window.resize(300, 200);
        auto *column = new QVBoxLayout(&window);
        other = new QLineEdit;
        column->addWidget(other);
        // Each binding is a getter followed by a setter. The setters store the value before
        // logging it, so the next getter call already agrees with the editor.
        editor = new GMUndoManagedMultilineTextEditor({ [this] { return text; },
                                                          [this](const QString &t) {
                                                              text = t;
                                                              textWrites << t;
                                                          } },
            { [this] { return focused; },
                [this](const bool &f) {
                    focused = f;
                    focusWrites << f;
                } });
        column->addWidget(editor);
    }
    void show()
    {
        window.show();
        // hasFocus needs an active window, so activation is requested and its events are processed
        // before a test goes on.
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        QApplication::processEvents();
    }
    void type(const QString &characters)
    {
        for (const QChar c : characters) {
            // The key code is 0 and the character travels as the event's text, which is what the
            // editor inserts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
        }
    }

    QString text = QStringLiteral("Hello");
    bool focused = false;
    QStringList textWrites;
    QList<bool> focusWrites;
    // Declared after the state the bindings capture, so the window and the editor in it are
    // destroyed first; the two pointers below do not own their widgets.
    QWidget window;
    QLineEdit *other = nullptr;
    GMUndoManagedMultilineTextEditor *editor = nullptr;
};

} // namespace

TEST_F(MultilineEditorTest, TypingWritesTheWholeTextOnceAndLeavesNoUndoBehind)
{
    EXPECT_EQ(editor->toPlainText(), "Hello");
    editor->moveCursor(QTextCursor::End);
    type(QStringLiteral("!"));
    EXPECT_EQ(textWrites, QStringList { "Hello!" });
    EXPECT_FALSE(editor->document()->isUndoAvailable());
    EXPECT_FALSE(editor->isUndoRedoEnabled());
}

TEST_F(MultilineEditorTest, TheOwnersTextReplacesTheShownOneWithoutAnEcho)
{
    text = QStringLiteral("Hallo\nWelt");
    editor->updateFromBindings();
    EXPECT_EQ(editor->toPlainText(), "Hallo\nWelt");
    EXPECT_TRUE(textWrites.isEmpty());

    // An unchanged text keeps the insertion point where it was.
    QTextCursor cursor = editor->textCursor();
    // Position 3 is neither the start nor the end, so a text that was set again would show as a
    // moved cursor.
    cursor.setPosition(3);
    editor->setTextCursor(cursor);
    editor->updateFromBindings();
    EXPECT_EQ(editor->textCursor().position(), 3);
    EXPECT_TRUE(textWrites.isEmpty());
}

TEST_F(MultilineEditorTest, TheFocusFollowsTheBindingOnceShownAndIsWrittenBack)
{
    focused = true;
    editor->updateFromBindings(); // not in a shown window yet: nothing happens
    EXPECT_FALSE(editor->hasFocus());
    show();
    editor->updateFromBindings();
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_TRUE(focusWrites.isEmpty()); // already true: not written again

    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(focused);
    EXPECT_EQ(focusWrites, QList<bool> { false });

    // False while another control has the focus changes nothing.
    editor->updateFromBindings();
    EXPECT_TRUE(other->hasFocus());

    editor->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(focused);
    focused = false;
    // With the editor focused, a false from the owner takes the focus away; above, with the other
    // control focused, it did nothing.
    editor->updateFromBindings();
    EXPECT_FALSE(editor->hasFocus());
}

TEST_F(MultilineEditorTest, DisabledItCanBeSelectedButNotEdited)
{
    // Passing false turns editing off; the x typed below still reaches the editor as an event and
    // must be ignored.
    editor->updateFromBindings(false);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(editor->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    type(QStringLiteral("x"));
    EXPECT_TRUE(textWrites.isEmpty());
    EXPECT_EQ(editor->toPlainText(), "Hello");
}

TEST_F(MultilineEditorTest, PastedRichTextArrivesAsPlainText)
{
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>Bold</b>"));
    rich->setText(QStringLiteral("Bold"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(rich);
    editor->moveCursor(QTextCursor::End);
    editor->paste();
    EXPECT_EQ(editor->toPlainText(), "HelloBold");
    EXPECT_EQ(textWrites, QStringList { "HelloBold" });
    const QTextCharFormat format = editor->document()->lastBlock().begin().fragment().charFormat();
    EXPECT_NE(format.fontWeight(), QFont::Bold);
}

TEST_F(MultilineEditorTest, CtrlFOpensAFindBarThatSelectsEachMatchInTurnAndWritesNothing)
{
    text = QStringLiteral("one two one three one");
    editor->updateFromBindings();
    show();
    editor->setFocus();
    QApplication::processEvents();
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QApplication::sendEvent(editor, &find);
    QLineEdit *bar = editor->findBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->objectName(), "GMUndoManagedMultilineTextEditor.findBar");
    bar->setText(QStringLiteral("one"));
    // Keys go straight to the bar, where Return steps to the next match and Shift+Return to the
    // previous one.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(bar, &event);
    };
    QList<int> starts;
    // Four presses for three matches, at 0, 8 and 18, so that the last press has to wrap.
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Return);
        EXPECT_EQ(editor->textCursor().selectedText(), "one");
        starts << editor->textCursor().selectionStart();
    }
    // Past the last match it starts again at the top.
    EXPECT_EQ(starts, (QList<int> { 0, 8, 18, 0 }));
    // Going back from the match at 0 wraps the other way, to the last one at 18.
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor->textCursor().selectionStart(), 18);
    press(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(textWrites.isEmpty());
    EXPECT_EQ(editor->toPlainText(), text);
}
