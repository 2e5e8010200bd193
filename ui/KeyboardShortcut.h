#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

// A shortcut as key-cap glyphs and as spoken words. Shortcuts are Qt key combinations in
// which Ctrl stands where the design has Command and Alt where it has Option (Qt's own
// convention on every platform), so ControlModifier shows as ⌘, AltModifier as ⌥,
// MetaModifier as ⌃. Menus show Qt's native text instead; these are for our own views.
class KeyboardShortcut
{
public:
    // One string per modifier present (⌃ ⌥ ⇧ ⌘, always in that order), then the key's.
    [[nodiscard]] static QStringList glyphString(QKeyCombination shortcut);
    // The modifier words and the key name joined with "-", such as "Shift-Command-N".
    [[nodiscard]] static QString spokenDescription(QKeyCombination shortcut);
};
