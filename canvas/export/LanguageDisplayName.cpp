/*
 * Turns language codes into names for the user by asking ICU in a display locale, and falls back
 * to a form of the code when ICU has no name. There are two lookups: languageName() names the
 * language alone, localizedName() the whole tag with its region. The capitalised and bracketed
 * forms build on these, and the ordering functions compare localizedName() results. Nothing is
 * cached here, so a change of the default QLocale shows in the next lookup that uses it.
 */
#include "canvas/export/LanguageDisplayName.h"

#include "model/core/LanguageRegistry.h"
#include "platform/TextOrder.h"

#include <QLocale>
#include <algorithm>
#include <unicode/uloc.h>

namespace LanguageDisplayName {

namespace {

// Lowers the whole text first, then raises the first letter of each word. Only white space starts
// a new word, a hyphen or bracket does not: "foo-bar baz" becomes "Foo-bar Baz".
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

std::optional<QString> languageName(const QString &code)
{
    const QString language = code.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    if (language.isEmpty())
        return std::nullopt;
    const QByteArray icuCode = code.toUtf8().replace('-', '_');
    const QByteArray display = currentLocaleName().toUtf8();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(icuCode.constData(), display.constData(), buffer, 256, &status);
    // U_USING_DEFAULT_WARNING is a warning that U_FAILURE lets through, so it needs its own test.
    // A name too long for the buffer is a failure and also ends as no name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return std::nullopt;
    const QString found = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    // ICU answers with the code itself when it knows no name.
    if (found.compare(language, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return found;
}

QString capitalisedLanguageName(const QString &code)
{
    const auto found = languageName(code);
    return found ? capitalisedWords(*found) : code.toUpper();
}

QString capitalisedLanguageName(const QString &code, const QStringList &others)
{
    const QString name = capitalisedLanguageName(code);
    const QString normalized = LanguageRegistry::normalize(code);
    // Entries that normalise to the same code are skipped, so the list may contain the code itself
    // without that counting as a clash.
    const bool shared = std::any_of(others.begin(), others.end(), [&](const QString &other) {
        return LanguageRegistry::normalize(other) != normalized && capitalisedLanguageName(other) == name;
    });
    if (!shared)
        return name;
    QString whole = localizedName(code);
    if (whole.isEmpty() || whole == name)
        return name;
    // Raises the first letter alone, because capitalisedWords() would turn "(Brazil)" into
    // "(brazil)".
    whole[0] = whole[0].toUpper();
    return whole;
}

QString languageWithSubtags(const QString &code)
{
    const QString normalized = LanguageRegistry::normalize(code);
    const QStringList parts = normalized.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const QString language = (parts.isEmpty() ? normalized : parts.front()).toLower();
    const QString suffix = parts.size() >= 2 ? parts.mid(1).join(QLatin1Char('-')).toLower() : language;
    return capitalisedLanguageName(language) + QStringLiteral(" (") + suffix + QLatin1Char(')');
}

QString languageWithCode(const QString &code)
{
    return capitalisedLanguageName(code) + QStringLiteral(" (") + code.toLower() + QLatin1Char(')');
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
    // For an unknown language with a known region ICU still composes a name that begins with the
    // bare code, such as "xx (Germany)", so only the first word is compared.
    if (found.section(QLatin1Char(' '), 0, 0).compare(language, Qt::CaseInsensitive) == 0)
        return normalized;
    return found;
}

QString localizedName(const QString &code)
{
    return localizedName(code, currentLocaleName());
}

bool lessByLocalizedName(const QString &a, const QString &b, const QString &localeName)
{
    const int order = TextOrder::localizedStandardCompare(
        localizedName(a, localeName), localizedName(b, localeName), QLocale(localeName));
    // Names that compare equal fall through to the plain order of the codes; identical codes give
    // false, as the standard sorts require.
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
