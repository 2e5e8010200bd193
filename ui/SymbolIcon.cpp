#include "ui/SymbolIcon.h"

#include <QHash>
#include <QStandardPaths>

QString SymbolIcon::themeName(const QString &symbolName)
{
    static const QHash<QString, QString> names {
        { QStringLiteral("info.circle"), QStringLiteral("help-about") },
        { QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close") },
        { QStringLiteral("character.cursor.ibeam"), QStringLiteral("insert-text") },
        { QStringLiteral("camera.viewfinder"), QStringLiteral("camera-photo") },
        { QStringLiteral("paintbrush.pointed.fill"), QStringLiteral("draw-brush") },
        { QStringLiteral("bolt.fill"), QStringLiteral("run-build") },
    };
    return names.value(symbolName);
}

QIcon SymbolIcon::icon(const QString &symbolName)
{
    // Desktops without a theme of their own (and the offscreen test platform) still find
    // the bundled theme's icons in the system's icon folders.
    static const bool fallbackSet = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList systemFolders = QStandardPaths::locateAll(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &folder : systemFolders) {
            if (!paths.contains(folder))
                paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("breeze"));
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        return true;
    }();
    Q_UNUSED(fallbackSet);
    const QString name = themeName(symbolName);
    if (name.isEmpty())
        return QIcon::fromTheme(symbolName);
    return QIcon::fromTheme(name);
}
