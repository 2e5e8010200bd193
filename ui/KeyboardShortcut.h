#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

// A shortcut as key caps and as spoken words, in this platform's own names
// (QKeySequence::NativeText: "Ctrl", "Alt", "Shift"), as the menus show it. Shortcuts are Qt
// key combinations in which Ctrl stands where the design has Command and Alt where it has Option.
class KeyboardShortcut
{
public:
    // One cap per modifier present, in the platform's order, then the key's.
    [[nodiscard]] static QStringList glyphString(QKeyCombination shortcut);
    // The whole shortcut as the menus write it, such as "Ctrl+Shift+N".
    [[nodiscard]] static QString spokenDescription(QKeyCombination shortcut);
};
