#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The icon of a design symbol ("info.circle"), from the one symbol table
// (platform/gui/SymbolIcons), tinted like text: the palette's window text, its disabled
// text for the disabled look, its highlighted text when selected. The tint follows the
// palette at the time the icon is drawn, so icons made before a theme change follow it.
// A symbol the table lacks gives a null icon, and the caller shows its text fallback.
class SymbolIcon
{
public:
    [[nodiscard]] static QIcon icon(const QString &symbolName);
    // Tinted like secondary text: the palette's placeholder text at the time it is drawn.
    [[nodiscard]] static QIcon secondaryIcon(const QString &symbolName);
    // Tinted with one colour in every mode.
    [[nodiscard]] static QIcon icon(const QString &symbolName, const QColor &color);
    // The theme icon name for a symbol, empty when none is mapped.
    [[nodiscard]] static QString themeName(const QString &symbolName);
};
