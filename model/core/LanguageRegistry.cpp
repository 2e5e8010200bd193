#include "model/core/LanguageRegistry.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

bool allLetters(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

bool allDigits(const QString &text)
{
    return std::all_of(
        text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

} // namespace

QString LanguageRegistry::normalize(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return code;
    QString replaced = trimmed;
    replaced.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList subtags = replaced.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (subtags.isEmpty())
        return replaced.toLower();

    QString language = subtags.first().toLower();
    if (language == QLatin1String("iw"))
        language = QStringLiteral("he");
    else if (language == QLatin1String("in"))
        language = QStringLiteral("id");
    else if (language == QLatin1String("ji"))
        language = QStringLiteral("yi");

    std::optional<QString> script;
    std::optional<QString> region;
    QStringList extras;
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString &subtag = subtags[i];
        if (!script && subtag.size() == 4 && allLetters(subtag)) {
            script = subtag.left(1).toUpper() + subtag.mid(1).toLower();
        } else if (!region
            && ((subtag.size() == 2 && allLetters(subtag)) || (subtag.size() == 3 && allDigits(subtag)))) {
            region = subtag.toUpper();
        } else {
            extras.append(subtag);
        }
    }
    if (language == QLatin1String("zh") && !script && region) {
        if (*region == QLatin1String("CN") || *region == QLatin1String("SG")) {
            script = QStringLiteral("Hans");
            region.reset();
        } else if (*region == QLatin1String("TW") || *region == QLatin1String("HK") || *region == QLatin1String("MO")) {
            script = QStringLiteral("Hant");
            region.reset();
        }
    }

    QStringList parts { language };
    if (script)
        parts.append(*script);
    if (region)
        parts.append(*region);
    parts.append(extras);
    return parts.join(QLatin1Char('-'));
}

std::optional<QString> LanguageRegistry::systemLanguageCode()
{
    const QLocale locale;
    if (locale.language() == QLocale::AnyLanguage || locale.language() == QLocale::C)
        return std::nullopt;
    // "de_DE" → "de"; "zh_Hant_TW" → "zh".
    const QString name = locale.name();
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    if (language.isEmpty())
        return std::nullopt;
    return normalize(language);
}
