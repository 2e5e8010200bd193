#pragma once

#include "app/shell/MenuCommand.h"

#include <QKeySequence>
#include <QString>
#include <vector>

// The main menu as data: its menus, items, shortcuts and when each item is enabled.
// The menu bar of every window is built from it.
class MainMenuCommands
{
public:
    // What the enabled states depend on: the window the menu belongs to.
    struct WindowState {
        bool isDocumentWindow = false;
        // The document has a package on disk.
        bool hasFile = false;
        bool isModified = false;
        // A window-modal dialog is open on the window.
        bool hasSheet = false;
        bool selectionIsEmpty = true;
    };

    struct Item {
        MenuCommand command;
        // The menu's title, with its mnemonic.
        QString menu;
        QString title;
        QKeySequence shortcut;
        QString objectName;
        // A divider comes before the item.
        bool separatorBefore = false;
    };

    // In menu order; menus in the order of their first item.
    [[nodiscard]] static const std::vector<Item> &items();
    [[nodiscard]] static const Item &item(MenuCommand command);
    [[nodiscard]] static bool isEnabled(MenuCommand command, const WindowState &state);
};
