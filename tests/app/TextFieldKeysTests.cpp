#include "WidgetEvents.h"
#include "app/shell/TextFieldKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using WidgetEvents::type;

// Ctrl+Return is the menu's "Deselect Artboard" everywhere but in a text field.
TEST(TextFieldKeys, ReturnInATextFieldBeatsAMenuShortcut)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(&window);
    auto *text = new QPlainTextEdit(&window);
    auto *readOnly = new QLineEdit(&window);
    readOnly->setReadOnly(true);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    for (QWidget *child :
        { static_cast<QWidget *>(line), static_cast<QWidget *>(text), static_cast<QWidget *>(readOnly), other })
        layout->addWidget(child);
    QAction deselect(&window);
    deselect.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    deselect.setShortcutContext(Qt::WindowShortcut);
    window.addAction(&deselect);
    int deselected = 0;
    QObject::connect(&deselect, &QAction::triggered, [&] { ++deselected; });
    int returned = 0;
    QObject::connect(line, &QLineEdit::returnPressed, [&] { ++returned; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));

    TextFieldKeys keys;
    struct Case {
        QWidget *focus;
        int deselected;
    };
    const Case cases[] = { { line, 0 }, { text, 0 }, { readOnly, 1 }, { other, 1 } };
    for (const auto &c : cases) {
        c.focus->setFocus();
        deselected = 0;
        type(c.focus, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(deselected, c.deselected) << c.focus->metaObject()->className();
    }
    EXPECT_EQ(returned, 1);
    EXPECT_TRUE(TextFieldKeys::isTextField(line));
    EXPECT_FALSE(TextFieldKeys::isTextField(readOnly));
}

// Ctrl+Z and Ctrl+Shift+Z are a field's while it holds typing of its own to take back; a
// committed field, and an editor that keeps no history, hand them to the window's menu.
TEST(TextFieldKeys, UndoKeysLeaveAFieldOnceItsTypingIsCommitted)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *line = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *owned = new QPlainTextEdit(&window);
    owned->setUndoRedoEnabled(false);
    auto *own = new QPlainTextEdit(&window);
    for (QWidget *child : std::initializer_list<QWidget *> { line, other, owned, own })
        layout->addWidget(child);
    int undone = 0;
    int redone = 0;
    QAction undo(&window);
    undo.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(&undo, &QAction::triggered, [&] { ++undone; });
    QAction redo(&window);
    redo.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QObject::connect(&redo, &QAction::triggered, [&] { ++redone; });
    window.addActions({ &undo, &redo });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    TextFieldKeys keys;
    const auto typeText = [](QWidget *to, const QString &text) {
        for (const QChar c : text)
            type(to, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    };
    const auto ctrlZ = [](QWidget *to) { type(to, Qt::Key_Z, Qt::ControlModifier); };
    const auto ctrlShiftZ = [](QWidget *to) { type(to, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };

    // A field with nothing typed has nothing of its own: the window undoes.
    line->setFocus();
    ctrlZ(line);
    EXPECT_EQ(undone, 1);
    typeText(line, QStringLiteral("ab"));
    ctrlZ(line);
    EXPECT_EQ(line->text(), "") << "the field took back its typing";
    ctrlShiftZ(line);
    EXPECT_EQ(line->text(), "ab");
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(redone, 0);

    // Return commits: the keys go to the window though the field could still undo.
    type(line, Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(line->isUndoAvailable());
    ctrlZ(line);
    ctrlShiftZ(line);
    EXPECT_EQ(line->text(), "ab");
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(redone, 1);
    // New typing is the field's again.
    typeText(line, QStringLiteral("c"));
    ctrlZ(line);
    EXPECT_NE(line->text(), "abc");
    EXPECT_EQ(undone, 2);

    // Leaving the field commits too.
    typeText(line, QStringLiteral("d"));
    const QString left = line->text();
    other->setFocus();
    line->setFocus();
    ctrlZ(line);
    EXPECT_EQ(line->text(), left);
    EXPECT_EQ(undone, 3);

    // An editor whose owner records every edit hands the keys on; one with a history keeps them.
    owned->setFocus();
    typeText(owned, QStringLiteral("x"));
    ctrlZ(owned);
    EXPECT_EQ(undone, 4);
    own->setFocus();
    typeText(own, QStringLiteral("y"));
    ctrlZ(own);
    EXPECT_EQ(own->toPlainText(), "");
    ctrlZ(own);
    EXPECT_EQ(undone, 4) << "an editor with its own history keeps the keys";
    EXPECT_TRUE(TextFieldKeys::keepsUndoKeys(own, true));
    EXPECT_FALSE(TextFieldKeys::keepsUndoKeys(owned, true));
}

} // namespace
