/*
 * Checks how a key combination is turned into a list of key caps and into one spoken string. A
 * table of cases feeds a parameterised test that compares both forms, and a separate test covers
 * an extra modifier and the Mac symbols. The expected names are literals, so the checks hold where
 * Qt itself writes Ctrl, Meta, Alt and Shift.
 */
#include "ui/KeyboardShortcut.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// In each row of the table, spoken equals the glyphs joined with "+": the caps "Ctrl" and "+" give
// "Ctrl++".
struct ShortcutCase {
    QKeyCombination shortcut;
    QStringList glyphs;
    QString spoken;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ShortcutCase. Without it a failing case would be printed as raw bytes.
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

// The platform's own names, as the menus show them: Ctrl where the design has Command.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardShortcutTexts,
    ::testing::Values(
        ShortcutCase { Qt::SHIFT | Qt::CTRL | Qt::Key_N, { u"Ctrl"_s, u"Shift"_s, u"N"_s }, u"Ctrl+Shift+N"_s },
        // Built in a scrambled order, always shown in the platform's order.
        ShortcutCase { Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_K,
            { u"Meta"_s, u"Ctrl"_s, u"Alt"_s, u"Shift"_s, u"K"_s }, u"Meta+Ctrl+Alt+Shift+K"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Escape), { u"Esc"_s }, u"Esc"_s },
        ShortcutCase { Qt::CTRL | Qt::Key_Comma, { u"Ctrl"_s, u","_s }, u"Ctrl+,"_s },
        // The "+" key is a cap of its own, not a separator.
        ShortcutCase { Qt::CTRL | Qt::Key_Plus, { u"Ctrl"_s, u"+"_s }, u"Ctrl++"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Space), { u"Space"_s }, u"Space"_s },
        ShortcutCase { Qt::ALT | Qt::Key_Return, { u"Alt"_s, u"Return"_s }, u"Alt+Return"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Backspace), { u"Backspace"_s }, u"Backspace"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Delete), { u"Del"_s }, u"Del"_s },
        ShortcutCase { QKeyCombination(Qt::Key_Left), { u"Left"_s }, u"Left"_s },
        ShortcutCase { QKeyCombination(Qt::Key_PageUp), { u"PgUp"_s }, u"PgUp"_s },
        ShortcutCase { QKeyCombination(Qt::CTRL, Qt::Key(u'\u00e9')), { u"Ctrl"_s, u"\u00C9"_s }, u"Ctrl+\u00C9"_s }));

// No cap anywhere shows the other platform's symbols.
TEST(KeyboardShortcut, IgnoresModifiersOtherThanTheFourAndShowsNoMacSymbols)
{
    // The keypad bit is set beside Control, yet two caps are expected: a modifier outside Meta,
    // Ctrl, Alt and Shift leaves no trace in either form.
    const QKeyCombination shortcut(Qt::KeypadModifier | Qt::ControlModifier, Qt::Key_Z);
    EXPECT_EQ(KeyboardShortcut::glyphString(shortcut), (QStringList { u"Ctrl"_s, u"Z"_s }));
    EXPECT_EQ(KeyboardShortcut::spokenDescription(shortcut), u"Ctrl+Z"_s);
    const QString mac = u"\u2303\u2325\u21E7\u2318"_s;
    for (const auto combination : { Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::META | Qt::Key_A, Qt::ALT | Qt::Key_Up }) {
        // The caps are joined and looked at character by character, so a Mac symbol inside a
        // longer cap is found as well.
        for (const QChar c : KeyboardShortcut::glyphString(combination).join(QString()))
            EXPECT_FALSE(mac.contains(c));
    }
}

} // namespace
