#include "canvas/export/LanguageDisplayName.h"

#include "model/core/LanguageRegistry.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <unicode/uloc.h>
#include <utility>

namespace LanguageDisplayName {

namespace {

QString capitalisedWords(const QString &text)
{
    QString result = text.toLower();
    bool startOfWord = true;
    for (QChar &c : result) {
        if (c.isLetter()) {
            if (startOfWord)
                c = c.toUpper();
            startOfWord = false;
        } else {
            startOfWord = c.isSpace();
        }
    }
    return result;
}

} // namespace

QString currentLocaleName()
{
    // The C locale's texts are English; ICU has no names under "C".
    const QLocale locale;
    return locale.language() == QLocale::C ? QStringLiteral("en") : locale.name();
}

QString name(const QString &code)
{
    return name(code, currentLocaleName());
}

QString name(const QString &code, const QString &localeName)
{
    const QByteArray icuCode = code.toUtf8().replace('-', '_');
    const QByteArray display = localeName.toUtf8();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(icuCode.constData(), display.constData(), buffer, 256, &status);
    const QString language = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return code.toUpper();
    const QString found = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    // ICU answers with the code itself when it knows no name.
    if (found.compare(language, Qt::CaseInsensitive) == 0)
        return code.toUpper();
    return capitalisedWords(found);
}

QString localizedName(const QString &code, const QString &localeName)
{
    const QString normalized = LanguageRegistry::normalize(code);
    const QByteArray icuCode = normalized.toUtf8().replace('-', '_');
    const QByteArray display = localeName.toUtf8();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayName(icuCode.constData(), display.constData(), buffer, 256, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return normalized;
    const QString found = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    const QString language = normalized.section(QLatin1Char('-'), 0, 0);
    if (found.section(QLatin1Char(' '), 0, 0).compare(language, Qt::CaseInsensitive) == 0)
        return normalized;
    return found;
}

QString localizedName(const QString &code)
{
    return localizedName(code, currentLocaleName());
}

QString capitalisedName(const QString &code)
{
    const QString named = localizedName(code);
    if (named == LanguageRegistry::normalize(code))
        return code.toUpper();
    // Here a region follows the language in brackets: a word starts after any other sign.
    QString result = named.toLower();
    bool startOfWord = true;
    for (QChar &c : result) {
        if (c.isLetter() && std::exchange(startOfWord, false))
            c = c.toUpper();
        else if (!c.isLetter())
            startOfWord = true;
    }
    return result;
}

bool lessByLocalizedName(const QString &a, const QString &b, const QString &localeName)
{
    QCollator collator { QLocale(localeName) };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const int order = collator.compare(localizedName(a, localeName), localizedName(b, localeName));
    if (order != 0)
        return order < 0;
    return a < b;
}

QStringList appStoreLanguagesSortedByLocalizedName(const QString &localeName)
{
    const auto &codes = LanguageRegistry::appStoreLanguageCodes();
    QStringList sorted(codes.begin(), codes.end());
    // Seeded in code order, so that ties come out the same on every run.
    std::sort(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(),
        [&](const QString &a, const QString &b) { return lessByLocalizedName(a, b, localeName); });
    return sorted;
}

} // namespace LanguageDisplayName
