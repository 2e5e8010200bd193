/*
 * Holds the main menu as one table and decides from a window's state whether a command is enabled.
 * items() builds the table on first use and returns the same vector from then on, so a reference
 * from item() stays good while the program runs. isEnabled() depends on its arguments alone, which
 * lets the menu bar ask it both when a menu opens and when a shortcut fires.
 */
#include "app/shell/MainMenuCommands.h"

#include "app/services/AppConstants.h"

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

namespace {

// A free function has no tr() of its own, so the translation context is named here; translations
// must be filed under "MainMenuCommands".
QString menuTr(const char *text)
{
    return QCoreApplication::translate("MainMenuCommands", text);
}

// Row order is display order. The menu bar groups rows by equal menu text, so rows of one menu
// share a single variable. A row that leaves out its last field gets no divider, and an empty
// shortcut leaves the item without a key.
std::vector<MainMenuCommands::Item> makeItems()
{
    using C = MenuCommand;
    const QString file = menuTr("&File");
    const QString edit = menuTr("&Edit");
    const QString community = menuTr("&Community");
    const QString help = menuTr("&Help");
    return {
        { C::newDocument, file, menuTr("New Project"), QKeySequence::New, QStringLiteral("menu.newDocument") },
        { C::openDocument, file, menuTr("Open\u2026"), QKeySequence::Open, QStringLiteral("menu.openDocument") },
        { C::closeWindow, file, menuTr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), QStringLiteral("menu.closeWindow"),
            true },
        { C::save, file, menuTr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("menu.save") },
        { C::saveAs, file, menuTr("Save As\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
            QStringLiteral("menu.saveAs") },
        { C::revert, file, menuTr("Revert to Saved"), {}, QStringLiteral("menu.revert") },
        { C::showInFiles, file, menuTr("Show in Files"), {}, QStringLiteral("menu.showInFiles"), true },
        { C::quit, file, menuTr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), QStringLiteral("menu.quit"), true },
        { C::cut, edit, menuTr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), QStringLiteral("menu.cut") },
        { C::copy, edit, menuTr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), QStringLiteral("menu.copy") },
        { C::paste, edit, menuTr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), QStringLiteral("menu.paste") },
        { C::selectAll, edit, menuTr("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A),
            QStringLiteral("menu.selectAll") },
        { C::duplicate, edit, menuTr("Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("menu.duplicate"),
            true },
        { C::settings, edit, menuTr("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
            QStringLiteral("menu.settings"), true },
        { C::website, community, menuTr("Website"), {}, QStringLiteral("menu.website") },
        { C::communityChat, community, menuTr("Community Chat"), {}, QStringLiteral("menu.communityChat") },
        { C::forum, community, menuTr("Discussion Forum"), {}, QStringLiteral("menu.forum") },
        { C::repository, community, menuTr("Source Repository"), {}, QStringLiteral("menu.repository") },
        { C::sendFeedback, community, menuTr("Send Feedback"), {}, QStringLiteral("menu.sendFeedback") },
        { C::help, help, menuTr("Glimmet Help"), QKeySequence::HelpContents, QStringLiteral("menu.help") },
        { C::reportBug, help, menuTr("Report a Bug\u2026"), {}, QStringLiteral("menu.reportBug") },
        { C::about, help, menuTr("About %1").arg(AppConstants::appDisplayName()), {}, QStringLiteral("menu.about"),
            true },
        { C::whatsNew, help, menuTr("What's New"), {}, QStringLiteral("menu.whatsNew") },
        { C::showWelcome, help, menuTr("Show Welcome Screen"), {}, QStringLiteral("menu.showWelcome") },
    };
}

} // namespace

const std::vector<MainMenuCommands::Item> &MainMenuCommands::items()
{
    // Titles are translated once, at the first call, so a translator has to be installed before
    // then; one installed later does not change them.
    static const std::vector<Item> items = makeItems();
    return items;
}

const MainMenuCommands::Item &MainMenuCommands::item(MenuCommand command)
{
    const auto &all = items();
    const auto found
        = std::find_if(all.begin(), all.end(), [command](const Item &item) { return item.command == command; });
    // A command without a row is a programming error and throws instead of returning a null. The
    // menu bar's constructor relies on this when it looks up its File, Edit and Community menus.
    if (found == all.end())
        throw std::logic_error("menu command without an item");
    return *found;
}

bool MainMenuCommands::isEnabled(MenuCommand command, const WindowState &state)
{
    using C = MenuCommand;
    switch (command) {
    case C::closeWindow:
        // Unlike Save, Close stays enabled while a sheet is open.
        return state.isDocumentWindow;
    // Saving while a sheet is open would save a half-made change.
    case C::save:
    case C::saveAs:
        return state.isDocumentWindow && !state.hasSheet;
    case C::revert:
        // Reverting needs a saved version to return to and changes to drop, so a new document that
        // was never saved has it disabled even when modified.
        return state.isDocumentWindow && state.hasFile && state.isModified && !state.hasSheet;
    case C::showInFiles:
        return state.isDocumentWindow && state.hasFile;
    // Enabled with no document window too: the command then does nothing.
    case C::duplicate:
        // A document window with nothing selected gives !(true && true), disabled. Any other kind
        // of window gives !(false && ...), enabled whatever the selection.
        return !(state.isDocumentWindow && state.selectionIsEmpty);
    // These do not depend on the window. They are listed by name, with no default label, so a
    // compiler that checks enum switches can report a new command that has no case.
    case C::newDocument:
    case C::openDocument:
    case C::quit:
    case C::cut:
    case C::copy:
    case C::paste:
    case C::selectAll:
    case C::settings:
    case C::website:
    case C::communityChat:
    case C::forum:
    case C::repository:
    case C::sendFeedback:
    case C::help:
    case C::reportBug:
    case C::about:
    case C::whatsNew:
    case C::showWelcome:
        return true;
    }
    // Reached only by a value that has no case above.
    return false;
}
