#pragma once

#include <QIcon>
#include <QString>

// The design names its images by symbol ("info.circle"); this maps each name the shared
// widgets use to an icon of the desktop's theme. A name without a theme icon gives a
// null icon, and the caller shows its text fallback.
class SymbolIcon
{
public:
    [[nodiscard]] static QIcon icon(const QString &symbolName);
    // The theme icon name for a symbol, empty when none is mapped.
    [[nodiscard]] static QString themeName(const QString &symbolName);
};
