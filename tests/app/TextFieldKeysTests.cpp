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

} // namespace
