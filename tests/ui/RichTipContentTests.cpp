/*
 * Tests the data of a rich tip and the geometry of the bubble that draws it. The content tests
 * cover equality and the text given to assistive technology. The bubble tests set a tip, ask
 * layoutFor() for the rectangles at an offered width of 340, and check them against the bubble's
 * own fonts and padding constants.
 */
#include "ui/RichTipBubble.h"
#include "ui/RichTipContent.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Copies of one base each change a single field, so an unequal result can come from that field
// alone.
TEST(RichTipContent, EveryFieldTakesPartInEquality)
{
    const RichTipContent base { .title = u"Align"_s, .message = u"Lines up the layers"_s };
    RichTipContent eager = base;
    eager.eager = true;
    RichTipContent suppressed = base;
    suppressed.suppressed = true;
    RichTipContent withShortcut = base;
    withShortcut.shortcut = Qt::CTRL | Qt::Key_L;
    RichTipContent withoutMessage = base;
    // This removes the optional value altogether, so a tip without a message must differ from one
    // that has it.
    withoutMessage.message.reset();

    EXPECT_EQ(base, RichTipContent(base));
    EXPECT_NE(base, eager);
    EXPECT_NE(base, suppressed);
    EXPECT_NE(base, withShortcut);
    EXPECT_NE(base, withoutMessage);
}

// The shortcut is added as a sentence of its own, which also puts a full stop after the text
// before it. Without a shortcut the text stays as it was given: "Undo" against "Undo. Shortcut:
// Ctrl+Z.".
TEST(RichTipContent, AccessibleTextIsTheMessageOrTitleWithTheSpokenShortcut)
{
    struct Case {
        RichTipContent tip;
        QString expected;
    };
    const Case cases[] = {
        { { .title = u"Undo"_s }, u"Undo"_s },
        // The title is not repeated when there is a message.
        { { .title = u"Undo"_s, .message = u"Reverts the last change"_s }, u"Reverts the last change"_s },
        { { .title = u"Undo"_s, .shortcut = Qt::CTRL | Qt::Key_Z }, u"Undo. Shortcut: Ctrl+Z."_s },
        { { .title = u"Redo"_s, .message = u"Applies it again"_s, .shortcut = Qt::SHIFT | Qt::CTRL | Qt::Key_Z },
            u"Applies it again. Shortcut: Ctrl+Shift+Z."_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.tip.accessibleText(), c.expected);
}

TEST(RichTipBubble, TitleOnlyIsOneLineBetweenThePaddings)
{
    RichTipBubble bubble;
    bubble.setTip({ .title = u"Zoom"_s });
    const auto layout = bubble.layoutFor(340);
    // The height is derived from the bubble's title font, so the check does not depend on the
    // fonts installed.
    EXPECT_EQ(layout.size.height(), QFontMetrics(bubble.titleFont()).height() + 2 * RichTipBubble::verticalPadding);
    EXPECT_EQ(layout.title.left(), RichTipBubble::horizontalPadding);
    EXPECT_TRUE(layout.icon.isEmpty());
    EXPECT_TRUE(layout.keyCap.isEmpty());
    EXPECT_TRUE(layout.message.isEmpty());
}

TEST(RichTipBubble, LongMessageWrapsAt280AndTheBubbleGrows)
{
    RichTipBubble bubble;
    // Six copies of the sentence are long enough to need more than three lines at the maximum
    // message width.
    const QString longText = u"Drag a screenshot onto a device to place it on the screen. "_s.repeated(6);
    bubble.setTip({ .title = u"Devices"_s, .message = longText });
    const auto layout = bubble.layoutFor(340);
    EXPECT_LE(layout.message.width(), RichTipBubble::messageMaxWidth);
    // Wrapping at words leaves lines a little short of the limit. The lower bound allows 60 pixels
    // for that and still fails if the text wraps far too early.
    EXPECT_GT(layout.message.width(), RichTipBubble::messageMaxWidth - 60);
    EXPECT_GT(layout.message.height(), 3 * QFontMetrics(bubble.messageFont()).height());
    // QRect::bottom() is top + height - 1, so 1 is added to get the edge: a rectangle with top 10
    // and height 20 has bottom 29 and ends at 30.
    EXPECT_EQ(layout.size.height(), layout.message.bottom() + 1 + RichTipBubble::verticalPadding);
    EXPECT_LE(layout.size.width(), 340);

    // A long title is limited only by the width offered.
    bubble.setTip({ .title = longText });
    // The new tip has no message, so the message's narrower limit no longer applies.
    const auto titleLayout = bubble.layoutFor(340);
    EXPECT_GT(titleLayout.title.width(), RichTipBubble::messageMaxWidth);
    EXPECT_LE(titleLayout.size.width(), 340);
}

TEST(RichTipBubble, IconComesFirstAndTheKeyCapLast)
{
    RichTipBubble bubble;
    bubble.setTip({ .title = u"Delete"_s, .icon = u"info.circle"_s, .shortcut = QKeyCombination(Qt::Key_Backspace) });
    const auto layout = bubble.layoutFor(340);
    EXPECT_EQ(layout.icon.left(), RichTipBubble::horizontalPadding);
    EXPECT_EQ(layout.icon.top(), layout.title.top());
    // The chain of checks runs from left to right: padding, icon, spacing, title, spacing, key
    // cap, padding. As with bottom(), right() + 1 is the edge of a rectangle.
    EXPECT_EQ(layout.title.left(), layout.icon.right() + 1 + RichTipBubble::spacing);
    EXPECT_EQ(layout.keyCap.left(), layout.title.right() + 1 + RichTipBubble::spacing);
    EXPECT_EQ(layout.size.width(), layout.keyCap.right() + 1 + RichTipBubble::horizontalPadding);
    // No modifiers: the key's name alone; with them, as the menus write it.
    EXPECT_EQ(bubble.keyCapText(), u"Backspace"_s);
    // The modifiers are given as Shift, Ctrl but must be written as Ctrl, Shift.
    bubble.setTip({ .title = u"Redo"_s, .shortcut = Qt::SHIFT | Qt::CTRL | Qt::Key_Z });
    EXPECT_EQ(bubble.keyCapText(), u"Ctrl+Shift+Z"_s);
}

} // namespace
