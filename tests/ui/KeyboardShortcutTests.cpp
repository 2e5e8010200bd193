#include "ui/KeyboardShortcut.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ShortcutCase {
    QKeyCombination shortcut;
    QStringList glyphs;
    QString spoken;
};

void PrintTo(const ShortcutCase &c, std::ostream *os)
{
    *os << c.spoken.toStdString();
}

class KeyboardShortcutTexts : public ::testing::TestWithParam<ShortcutCase>
{
};

TEST_P(KeyboardShortcutTexts, GlyphsAndSpokenWords)
{
    const ShortcutCase &c = GetParam();
    EXPECT_EQ(KeyboardShortcut::glyphString(c.shortcut), c.glyphs);
    EXPECT_EQ(KeyboardShortcut::spokenDescription(c.shortcut), c.spoken);
}

// Ctrl is the design's Command and Meta its Control, as Qt maps them.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardShortcutTexts,
    ::testing::Values(
        ShortcutCase { Qt::SHIFT | Qt::CTRL | Qt::Key_N, { u"\u21E7"_s, u"\u2318"_s, u"N"_s }, u"Shift-Command-N"_s },
        // Built in a scrambled order, always shown Control, Option, Shift, Command.
        ShortcutCase { Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_K,
            { u"\u2303"_s, u"\u2325"_s, u"\u21E7"_s, u"\u2318"_s, u"K"_s }, u"Control-Option-Shift-Command-K"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Escape), { u"\u238B"_s }, u"Escape"_s },
        ShortcutCase { Qt::CTRL | Qt::Key_Comma, { u"\u2318"_s, u","_s }, u"Command-,"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Space), { u"Space"_s }, u"Space"_s },
        ShortcutCase { Qt::ALT | Qt::Key_Return, { u"\u2325"_s, u"\u23CE"_s }, u"Option-Return"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Backspace), { u"\u232B"_s }, u"Delete"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Delete), { u"\u2326"_s }, u"Forward Delete"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Tab), { u"\u21E5"_s }, u"Tab"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Up), { u"\u2191"_s }, u"Up Arrow"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Down), { u"\u2193"_s }, u"Down Arrow"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Left), { u"\u2190"_s }, u"Left Arrow"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Right), { u"\u2192"_s }, u"Right Arrow"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Home), { u"\u2196"_s }, u"Home"_s },
        ShortcutCase { QKeyCombination(Qt::Key_End), { u"\u2198"_s }, u"End"_s },
        ShortcutCase { QKeyCombination(Qt::Key_PageUp), { u"\u21DE"_s }, u"Page Up"_s },
        ShortcutCase { QKeyCombination(Qt::Key_PageDown), { u"\u21DF"_s }, u"Page Down"_s },
        // A lowercase key character comes out upper-cased in both forms.
        ShortcutCase {
            QKeyCombination(Qt::CTRL, Qt::Key(u'\u00e9')), { u"\u2318"_s, u"\u00C9"_s }, u"Command-\u00C9"_s }));

TEST(KeyboardShortcut, IgnoresModifiersOtherThanTheFour)
{
    const QKeyCombination shortcut(Qt::KeypadModifier | Qt::ControlModifier, Qt::Key_Z);
    EXPECT_EQ(KeyboardShortcut::glyphString(shortcut), (QStringList { u"\u2318"_s, u"Z"_s }));
    EXPECT_EQ(KeyboardShortcut::spokenDescription(shortcut), u"Command-Z"_s);
}

} // namespace
