#include "ui/SymbolIcon.h"

#include <QHash>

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
    const QString name = themeName(symbolName);
    if (name.isEmpty())
        return QIcon::fromTheme(symbolName);
    return QIcon::fromTheme(name);
}
