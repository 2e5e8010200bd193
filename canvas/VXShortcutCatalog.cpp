#include "canvas/VXShortcutCatalog.h"

QKeySequence keyboardShortcut(VXShortcutCatalog shortcut)
{
    switch (shortcut) {
    case VXShortcutCatalog::duplicate:
        return QKeySequence(Qt::CTRL | Qt::Key_D);
    case VXShortcutCatalog::deleteSelection:
        return QKeySequence(Qt::Key_Backspace);
    }
    return {};
}
