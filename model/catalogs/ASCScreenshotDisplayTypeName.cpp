#include "model/catalogs/ASCScreenshotDisplayTypeName.h"

#include "model/catalogs/ArtboardSizePreset.h"

#include <QHash>

QString ascScreenshotDisplayTypeName(const ArtboardSizePreset &preset)
{
    static const QHash<QString, QString> iPhoneNames = [] {
        const QString large = QStringLiteral("iPhone 6.9\u2033 for App Store");
        const QString faceID = QStringLiteral("iPhone 6.5\u2033 for App Store");
        const QString medium = QStringLiteral("iPhone Medium for App Store");
        const QString landscape = QStringLiteral(" (Landscape)");
        const QString duo = QStringLiteral("iPhone Duo");
        return QHash<QString, QString> {
            { QStringLiteral("app_store_iphone"), large },
            { QStringLiteral("app_store_iphone_landscape"), large + landscape },
            { QStringLiteral("app_store_iphone_6_5"), faceID },
            { QStringLiteral("app_store_iphone_6_5_landscape"), faceID + landscape },
            { QStringLiteral("app_store_iphone_medium"), medium },
            { QStringLiteral("app_store_iphone_medium_landscape"), medium + landscape },
            { QStringLiteral("app_store_iphone_duo"), duo },
            { QStringLiteral("app_store_iphone_duo_landscape"), duo },
            { QStringLiteral("app_store_iphone_duo_closed"), duo },
            { QStringLiteral("app_store_iphone_duo_closed_landscape"), duo },
        };
    }();
    return iPhoneNames.value(preset.id, preset.label);
}

QString ascDisplaySizeName(const ArtboardSizePreset &preset)
{
    // The labels read "<device> for App Store (<size>)" or "<device> for App Store".
    const QString store = QStringLiteral(" for App Store");
    const qsizetype at = preset.label.indexOf(store);
    if (at < 0)
        return preset.label;
    const QString device = preset.label.left(at);
    QString size = preset.label.mid(at + store.size()).trimmed();
    if (size.startsWith(QLatin1Char('(')) && size.endsWith(QLatin1Char(')')))
        size = size.mid(1, size.size() - 2).trimmed();
    return size.isEmpty() ? device : device + QLatin1Char(' ') + size;
}

const QSet<QString> &ascRequiredMediumIPhoneTypes()
{
    static const QSet<QString> types { QStringLiteral("app_store_iphone_medium"),
        QStringLiteral("app_store_iphone_medium_landscape") };
    return types;
}

const QSet<QString> &ascIPhoneDisplayTypes()
{
    static const QSet<QString> types = ascRequiredMediumIPhoneTypes()
        + QSet<QString> { QStringLiteral("app_store_iphone"), QStringLiteral("app_store_iphone_landscape"),
              QStringLiteral("app_store_iphone_6_5"), QStringLiteral("app_store_iphone_6_5_landscape") };
    return types;
}
