#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The design names its pictures by symbol ("info.circle", "trash"). This is the one table
// that maps each symbol the application shows to an icon of the bundled theme (Breeze,
// from the breeze-icon-theme package). The icons are single-colour: the widgets tint them
// for the palette (ui/SymbolIcon).
class SymbolIcons
{
public:
    SymbolIcons() = delete;

    // The theme icon name for a symbol, empty when the table has none.
    [[nodiscard]] static QString themeName(const QString &symbolName);
    // Every symbol of the table.
    [[nodiscard]] static QStringList symbolNames();
    // The theme's icon for the symbol, untinted; a null icon for a symbol the table lacks.
    [[nodiscard]] static QIcon themeIcon(const QString &symbolName);
    // Makes the bundled theme the fallback of the desktop's, once. Changing it makes Qt
    // read every theme's index again, so it comes before any theme lookup.
    static void useBundledTheme();
};
