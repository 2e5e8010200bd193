/*
 * Checks the menu command table and the rule that enables its commands for a given window state.
 * The enabled rule is run over five window states built by small helpers, each paired with the
 * expected answers for six commands; the remaining tests walk the item list for clashes, titles
 * and order. Nothing here opens a window.
 */
#include "app/shell/MainMenuCommands.h"

#include <QSet>
#include <gtest/gtest.h>
#include <set>

namespace {

using C = MenuCommand;
using State = MainMenuCommands::WindowState;

State noWindow()
{
    return {};
}
// Designated initialisers must keep the declaration order of the state's members. Members not
// named take their defaults, so each helper names just what sets its state apart.
State untitled()
{
    return { .isDocumentWindow = true };
}
State saved()
{
    return { .isDocumentWindow = true, .hasFile = true };
}
State edited()
{
    return { .isDocumentWindow = true, .hasFile = true, .isModified = true, .selectionIsEmpty = false };
}
State withSheet()
{
    return { .isDocumentWindow = true, .hasFile = true, .isModified = true, .hasSheet = true };
}

// Rows fill this by position, so the six flags must stay in the order of the table's heading; two
// swapped flags would still compile.
struct EnabledCase {
    const char *name;
    State state;
    // Expected enabled state of each command that depends on the window.
    bool close, save, saveAs, revert, showInFiles, duplicate;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EnabledCase.
void PrintTo(const EnabledCase &c, std::ostream *os)
{
    *os << c.name;
}

class MenuEnabledTest : public ::testing::TestWithParam<EnabledCase>
{
};

} // namespace

TEST_P(MenuEnabledTest, FollowsTheWindowState)
{
    const EnabledCase &c = GetParam();
    EXPECT_EQ(MainMenuCommands::isEnabled(C::closeWindow, c.state), c.close);
    EXPECT_EQ(MainMenuCommands::isEnabled(C::save, c.state), c.save);
    EXPECT_EQ(MainMenuCommands::isEnabled(C::saveAs, c.state), c.saveAs);
    EXPECT_EQ(MainMenuCommands::isEnabled(C::revert, c.state), c.revert);
    EXPECT_EQ(MainMenuCommands::isEnabled(C::showInFiles, c.state), c.showInFiles);
    EXPECT_EQ(MainMenuCommands::isEnabled(C::duplicate, c.state), c.duplicate);
    // The rest never depends on the window.
    for (C always : { C::newDocument, C::openDocument, C::quit, C::cut, C::copy, C::paste, C::selectAll, C::settings,
             C::website, C::help, C::reportBug, C::about, C::whatsNew, C::showWelcome })
        EXPECT_TRUE(MainMenuCommands::isEnabled(always, c.state)) << MainMenuCommands::item(always).title.toStdString();
}

// Revert needs both a file and changes, so "saved" has it off and "edited" on. A sheet blocks
// Save, Save As and Revert even with changes, but not Close. Duplicate is on without a window, and
// in a document window only in the row with a selection. The names become test name suffixes, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(States, MenuEnabledTest,
    ::testing::Values(
        // name, state, close, save, saveAs, revert, showInFiles, duplicate
        EnabledCase { "noWindow", noWindow(), false, false, false, false, false, true },
        EnabledCase { "untitled", untitled(), true, true, true, false, false, false },
        EnabledCase { "saved", saved(), true, true, true, false, true, false },
        EnabledCase { "edited", edited(), true, true, true, true, true, true },
        EnabledCase { "withSheet", withSheet(), true, false, false, false, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainMenuCommands, EveryShortcutIsUnique)
{
    QSet<QKeySequence> seen;
    for (const auto &item : MainMenuCommands::items()) {
        // Items without a shortcut share the empty sequence, which would count as a clash.
        if (item.shortcut.isEmpty())
            continue;
        EXPECT_FALSE(seen.contains(item.shortcut)) << item.shortcut.toString().toStdString();
        seen.insert(item.shortcut);
    }
    // Keeps the test from passing on a table that lost its shortcuts.
    EXPECT_GE(seen.size(), 12);
}

TEST(MainMenuCommands, EveryCommandHasOneItemWithItsOwnName)
{
    QSet<QString> names;
    std::set<C> commands;
    for (const auto &item : MainMenuCommands::items()) {
        EXPECT_FALSE(names.contains(item.objectName));
        names.insert(item.objectName);
        commands.insert(item.command);
    }
    // The set drops repeats, so equal counts mean no command is listed twice.
    EXPECT_EQ(commands.size(), MainMenuCommands::items().size());
    EXPECT_EQ(MainMenuCommands::item(C::reportBug).title, QStringLiteral("Report a Bug\u2026"));
}

// The shell's groups read as the menu bar shows them, in order, with their own texts.
TEST(MainMenuCommands, TheCommunityAndHelpGroupsAreInTheirOrder)
{
    QStringList community;
    QStringList help;
    for (const auto &item : MainMenuCommands::items()) {
        // The ampersand marks the menu's mnemonic letter; the copy is needed because remove()
        // edits in place.
        const QString menu = QString(item.menu).remove(QLatin1Char('&'));
        if (menu == QStringLiteral("Community"))
            community << item.title;
        else if (menu == QStringLiteral("Help"))
            help << item.title;
    }
    EXPECT_EQ(community,
        (QStringList { "Website", "Community Chat", "Discussion Forum", "Source Repository", "Send Feedback" }));
    EXPECT_EQ(help,
        (QStringList { "Glimmet Help", QStringLiteral("Report a Bug\u2026"), "About Glimmet", "What's New",
            "Show Welcome Screen" }));
}
