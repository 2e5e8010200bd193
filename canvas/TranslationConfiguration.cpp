/*
 * Reduces language tags to the codes that name a translation pair, dropping regions but keeping an
 * explicit Chinese script.
 */
#include "canvas/TranslationConfiguration.h"

#include <QStringList>

QString TranslationConfiguration::familyCode(const QString &languageTag)
{
    const QStringList parts = QString(languageTag).replace(QLatin1Char('_'), QLatin1Char('-')).split(QLatin1Char('-'));
    const QString language = parts.value(0).toLower();
    // "zh_hant_TW" gives "zh-Hant" and "pt-BR" gives "pt"; "zh-TW" names no script and gives plain
    // "zh".
    if (language == QLatin1String("zh")) {
        for (const QString &part : parts.mid(1)) {
            if (part.compare(QLatin1String("Hans"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("zh-Hans");
            if (part.compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("zh-Hant");
        }
    }
    return language;
}

TranslationConfiguration TranslationConfiguration::make(const std::optional<QString> &source, const QString &target)
{
    // An absent source stays absent.
    return { source ? std::optional(familyCode(*source)) : std::nullopt, familyCode(target) };
}
