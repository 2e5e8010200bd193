/*
 * Names the main menu's commands; each needs a row in makeItems() and a case in
 * MainMenuCommands::isEnabled().
 */
#pragma once

// Every command of the main menu.
enum class MenuCommand {
    newDocument,
    openDocument,
    closeWindow,
    save,
    saveAs,
    revert,
    showInFiles,
    quit,
    cut,
    copy,
    paste,
    selectAll,
    duplicate,
    settings,
    website,
    communityChat,
    forum,
    repository,
    sendFeedback,
    help,
    reportBug,
    about,
    whatsNew,
    showWelcome,
};
