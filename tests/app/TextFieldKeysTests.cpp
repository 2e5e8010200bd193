#include "WaitUntil.h"
#include "app/shell/TextFieldKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// What a typed key meets first: the shortcuts of the active window (Qt's own entry point,
// the one its test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

// A key as typed: a window shortcut takes it unless the focused widget claims it.
void type(QWidget *to, int code, Qt::KeyboardModifiers modifiers)
{
    if (qt_sendShortcutOverrideEvent(to, 0, code, modifiers))
        return;
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers);
    QApplication::sendEvent(to, &release);
}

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

} // namespace
