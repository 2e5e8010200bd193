#pragma once

#include <QKeySequence>

// The keyboard shortcuts that context-menu entries show beside their titles.
enum class VXShortcutCatalog { duplicate, deleteSelection };

// The key equivalent of a shortcut: Ctrl+D to duplicate, Backspace to delete.
[[nodiscard]] QKeySequence keyboardShortcut(VXShortcutCatalog shortcut);
