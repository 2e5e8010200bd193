#include "ui/KeyboardShortcut.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <array>
#include <optional>

namespace {

struct ModifierText {
    Qt::KeyboardModifier modifier;
    const char16_t *glyph;
    const char *word;
};

// The design's order: Control, Option, Shift, Command.
constexpr std::array<ModifierText, 4> modifiers { {
    { Qt::MetaModifier, u"\u2303", QT_TRANSLATE_NOOP("KeyboardShortcut", "Control") },
    { Qt::AltModifier, u"\u2325", QT_TRANSLATE_NOOP("KeyboardShortcut", "Option") },
    { Qt::ShiftModifier, u"\u21E7", QT_TRANSLATE_NOOP("KeyboardShortcut", "Shift") },
    { Qt::ControlModifier, u"\u2318", QT_TRANSLATE_NOOP("KeyboardShortcut", "Command") },
} };

struct NamedKey {
    Qt::Key key;
    const char16_t *glyph; // null: the localized name is the glyph
    const char *name;
};

constexpr std::array<NamedKey, 15> namedKeys { {
    { Qt::Key_Space, nullptr, QT_TRANSLATE_NOOP("KeyboardShortcut", "Space") },
    { Qt::Key_Return, u"\u23CE", QT_TRANSLATE_NOOP("KeyboardShortcut", "Return") },
    { Qt::Key_Enter, u"\u23CE", QT_TRANSLATE_NOOP("KeyboardShortcut", "Return") },
    { Qt::Key_Escape, u"\u238B", QT_TRANSLATE_NOOP("KeyboardShortcut", "Escape") },
    { Qt::Key_Backspace, u"\u232B", QT_TRANSLATE_NOOP("KeyboardShortcut", "Delete") },
    { Qt::Key_Delete, u"\u2326", QT_TRANSLATE_NOOP("KeyboardShortcut", "Forward Delete") },
    { Qt::Key_Tab, u"\u21E5", QT_TRANSLATE_NOOP("KeyboardShortcut", "Tab") },
    { Qt::Key_Up, u"\u2191", QT_TRANSLATE_NOOP("KeyboardShortcut", "Up Arrow") },
    { Qt::Key_Down, u"\u2193", QT_TRANSLATE_NOOP("KeyboardShortcut", "Down Arrow") },
    { Qt::Key_Left, u"\u2190", QT_TRANSLATE_NOOP("KeyboardShortcut", "Left Arrow") },
    { Qt::Key_Right, u"\u2192", QT_TRANSLATE_NOOP("KeyboardShortcut", "Right Arrow") },
    { Qt::Key_Home, u"\u2196", QT_TRANSLATE_NOOP("KeyboardShortcut", "Home") },
    { Qt::Key_End, u"\u2198", QT_TRANSLATE_NOOP("KeyboardShortcut", "End") },
    { Qt::Key_PageUp, u"\u21DE", QT_TRANSLATE_NOOP("KeyboardShortcut", "Page Up") },
    { Qt::Key_PageDown, u"\u21DF", QT_TRANSLATE_NOOP("KeyboardShortcut", "Page Down") },
} };

QString translated(const char *english)
{
    return QCoreApplication::translate("KeyboardShortcut", english);
}

std::optional<NamedKey> namedKey(Qt::Key key)
{
    for (const auto &named : namedKeys) {
        if (named.key == key)
            return named;
    }
    return std::nullopt;
}

// Any other key: its character upper-cased, not translated. Keys without a character
// (function keys) take Qt's own name.
QString otherKey(Qt::Key key)
{
    const int code = int(key);
    if (code > 0 && code < 0x01000000) {
        const auto character = char32_t(code);
        return QString::fromUcs4(&character, 1).toUpper();
    }
    return QKeySequence(QKeyCombination(key)).toString(QKeySequence::PortableText);
}

} // namespace

QStringList KeyboardShortcut::glyphString(QKeyCombination shortcut)
{
    QStringList glyphs;
    for (const auto &modifier : modifiers) {
        if (shortcut.keyboardModifiers().testFlag(modifier.modifier))
            glyphs.append(QString::fromUtf16(modifier.glyph));
    }
    const auto named = namedKey(shortcut.key());
    if (!named)
        glyphs.append(otherKey(shortcut.key()));
    else
        glyphs.append(named->glyph ? QString::fromUtf16(named->glyph) : translated(named->name));
    return glyphs;
}

QString KeyboardShortcut::spokenDescription(QKeyCombination shortcut)
{
    QStringList words;
    for (const auto &modifier : modifiers) {
        if (shortcut.keyboardModifiers().testFlag(modifier.modifier))
            words.append(translated(modifier.word));
    }
    const auto named = namedKey(shortcut.key());
    words.append(named ? translated(named->name) : otherKey(shortcut.key()));
    return words.join(u'-');
}
