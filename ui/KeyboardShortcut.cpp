#include "ui/KeyboardShortcut.h"

#include <QKeySequence>

namespace {

// Only the four modifiers a shortcut can show; the keypad flag names no key cap.
QKeyCombination shown(QKeyCombination shortcut)
{
    constexpr auto four = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    return QKeyCombination(shortcut.keyboardModifiers() & four, shortcut.key());
}

QString nativeText(QKeyCombination combination)
{
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

} // namespace

QStringList KeyboardShortcut::glyphString(QKeyCombination shortcut)
{
    const QKeyCombination combination = shown(shortcut);
    const QString key = nativeText(QKeyCombination(combination.key()));
    const QString whole = nativeText(combination);
    // The key's own text ends the whole one, so a "+" key is never taken for a separator.
    QStringList caps = whole.left(whole.size() - key.size()).split(u'+', Qt::SkipEmptyParts);
    caps.append(key);
    return caps;
}

QString KeyboardShortcut::spokenDescription(QKeyCombination shortcut)
{
    return nativeText(shown(shortcut));
}
