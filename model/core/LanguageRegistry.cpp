/*
 * Brings language codes into one spelling and maps them to App Store locales, language families
 * and flags. Most lookups begin with normalize, so "zh_TW" and "zh-Hant" meet the tables in the
 * same form. appStoreLocale then narrows a code to one of the supported locales, and the
 * comparison and listing methods are built on it; familyCode drops the region but keeps the two
 * Chinese scripts apart. The tables are built on first use and only read afterwards.
 */
#include "model/core/LanguageRegistry.h"

#include <QHash>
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

// Tells a script from other subtags by shape alone, without a list of known scripts, so the result
// holds for four letters of whatever meaning.
bool isScript(const QString &subtag)
{
    return subtag.size() == 4 && allLetters(subtag);
}

// Two letters such as "BR", or three digits such as the 419 of "es-419".
bool isRegion(const QString &subtag)
{
    return (subtag.size() == 2 && allLetters(subtag)) || (subtag.size() == 3 && allDigits(subtag));
}

// The App Store code of a language that has none of its own.
const QHash<QString, QString> &defaultAppStoreLocales()
{
    static const QHash<QString, QString> table {
        { QStringLiteral("en"), QStringLiteral("en-US") },
        { QStringLiteral("de"), QStringLiteral("de-DE") },
        { QStringLiteral("fr"), QStringLiteral("fr-FR") },
        { QStringLiteral("es"), QStringLiteral("es-ES") },
        { QStringLiteral("nl"), QStringLiteral("nl-NL") },
        { QStringLiteral("pt"), QStringLiteral("pt-PT") },
        { QStringLiteral("ar"), QStringLiteral("ar-SA") },
        { QStringLiteral("bn"), QStringLiteral("bn-BD") },
        { QStringLiteral("gu"), QStringLiteral("gu-IN") },
        { QStringLiteral("zh"), QStringLiteral("zh-Hans") },
        { QStringLiteral("kn"), QStringLiteral("kn-IN") },
        { QStringLiteral("ml"), QStringLiteral("ml-IN") },
        { QStringLiteral("mr"), QStringLiteral("mr-IN") },
        { QStringLiteral("or"), QStringLiteral("or-IN") },
        { QStringLiteral("pa"), QStringLiteral("pa-IN") },
        { QStringLiteral("sl"), QStringLiteral("sl-SI") },
        { QStringLiteral("ta"), QStringLiteral("ta-IN") },
        { QStringLiteral("te"), QStringLiteral("te-IN") },
        { QStringLiteral("ur"), QStringLiteral("ur-PK") },
    };
    return table;
}

// Lower-case code → the region whose flag stands for it.
const QHash<QString, QString> &flagRegions()
{
    // Keys must be lower case, because flagEmoji lowers the code before it searches. Regional keys
    // matter where the flag differs from the language's own: "pt-br" gives BR, while plain "pt"
    // gives PT.
    static const QHash<QString, QString> table = [] {
        const char *const pairs[][2] = { { "ar-sa", "SA" }, { "ar", "SA" }, { "bn", "BD" }, { "ca", "ES" },
            { "zh-hans", "CN" }, { "zh-hant", "TW" }, { "zh", "CN" }, { "hr", "HR" }, { "cs", "CZ" }, { "da", "DK" },
            { "nl-nl", "NL" }, { "nl", "NL" }, { "en-au", "AU" }, { "en-ca", "CA" }, { "en-gb", "GB" },
            { "en-us", "US" }, { "en", "US" }, { "fi", "FI" }, { "fr-fr", "FR" }, { "fr-ca", "CA" }, { "fr", "FR" },
            { "de-de", "DE" }, { "de", "DE" }, { "el", "GR" }, { "he", "IL" }, { "gu", "IN" }, { "hi", "IN" },
            { "hu", "HU" }, { "id", "ID" }, { "it", "IT" }, { "ja", "JP" }, { "kn", "IN" }, { "ko", "KR" },
            { "ms", "MY" }, { "ml", "IN" }, { "mr", "IN" }, { "no", "NO" }, { "nb", "NO" }, { "or", "IN" },
            { "pl", "PL" }, { "pt-br", "BR" }, { "pt-pt", "PT" }, { "pt", "PT" }, { "pa", "IN" }, { "ro", "RO" },
            { "ru", "RU" }, { "sk", "SK" }, { "sl", "SI" }, { "es-mx", "MX" }, { "es-es", "ES" }, { "es-419", "MX" },
            { "es", "ES" }, { "sv", "SE" }, { "ta", "IN" }, { "te", "IN" }, { "th", "TH" }, { "tr", "TR" },
            { "uk", "UA" }, { "ur", "PK" }, { "vi", "VN" } };
        QHash<QString, QString> built;
        for (const auto &pair : pairs)
            built.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return built;
    }();
    return table;
}

// The two regional indicator symbols of a two-letter region; none past the last code point.
std::optional<QString> regionFlag(const QString &region)
{
    QString flag;
    for (QChar letter : region.toUpper()) {
        // The offset takes 'A' (65) to U+1F1E6, the first regional indicator, so "US" becomes
        // U+1F1FA U+1F1F8, which fonts draw as one flag.
        const char32_t scalar = char32_t(letter.unicode()) + 127397;
        if (scalar > 0x10FFFF)
            return std::nullopt;
        flag += QString::fromUcs4(&scalar, 1);
    }
    return flag;
}

} // namespace

// Rebuilds the code as language, script, region, then the remaining subtags, whatever order script
// and region came in: "EN_us_latn" becomes "en-Latn-US". Blank input comes back unchanged, spaces
// included.
QString LanguageRegistry::normalize(const QString &code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return code;
    QString replaced = trimmed;
    replaced.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList subtags = replaced.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Only separators were given, as in "--", so there is no language to work with.
    if (subtags.isEmpty())
        return replaced.toLower();

    QString language = subtags.first().toLower();
    // Replaces withdrawn language codes by their current ones, so both spellings find the same
    // table entries.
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
        // The first subtag of each shape wins; a second script or region joins the extras, which
        // keep their order and letter case.
        if (!script && isScript(subtag)) {
            script = subtag.left(1).toUpper() + subtag.mid(1).toLower();
        } else if (!region && isRegion(subtag)) {
            region = subtag.toUpper();
        } else {
            extras.append(subtag);
        }
    }
    // For Chinese without a script, the region decides it and is then dropped: "zh-HK" becomes
    // "zh-Hant". With an explicit script the region stays, as in "zh-Hant-TW". Other regions are
    // left as they are.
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
    // The C locale names no real language, so it counts as no answer.
    if (locale.language() == QLocale::AnyLanguage || locale.language() == QLocale::C)
        return std::nullopt;
    // "de_DE" → "de"; "zh_Hant_TW" → "zh".
    const QString name = locale.name();
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    if (language.isEmpty())
        return std::nullopt;
    return normalize(language);
}

// The supported locales, in the exact spelling appStoreLocale compares against and returns. A
// default in defaultAppStoreLocales counts only if it is listed here too.
const QSet<QString> &LanguageRegistry::appStoreLanguageCodes()
{
    static const QSet<QString> codes { QStringLiteral("ar-SA"), QStringLiteral("bn-BD"), QStringLiteral("ca"),
        QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("hr"), QStringLiteral("cs"),
        QStringLiteral("da"), QStringLiteral("nl-NL"), QStringLiteral("en-AU"), QStringLiteral("en-CA"),
        QStringLiteral("en-GB"), QStringLiteral("en-US"), QStringLiteral("fi"), QStringLiteral("fr-FR"),
        QStringLiteral("fr-CA"), QStringLiteral("de-DE"), QStringLiteral("el"), QStringLiteral("gu-IN"),
        QStringLiteral("he"), QStringLiteral("hi"), QStringLiteral("hu"), QStringLiteral("id"), QStringLiteral("it"),
        QStringLiteral("ja"), QStringLiteral("kn-IN"), QStringLiteral("ko"), QStringLiteral("ms"),
        QStringLiteral("ml-IN"), QStringLiteral("mr-IN"), QStringLiteral("no"), QStringLiteral("or-IN"),
        QStringLiteral("pl"), QStringLiteral("pt-BR"), QStringLiteral("pt-PT"), QStringLiteral("pa-IN"),
        QStringLiteral("ro"), QStringLiteral("ru"), QStringLiteral("sk"), QStringLiteral("sl-SI"),
        QStringLiteral("es-MX"), QStringLiteral("es-ES"), QStringLiteral("sv"), QStringLiteral("ta-IN"),
        QStringLiteral("te-IN"), QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("uk"),
        QStringLiteral("ur-PK"), QStringLiteral("vi") };
    return codes;
}

// Tries language with region, then the bare language, then the language's default region. "fr-CA"
// matches at once, "hi-IN" falls back to "hi", and "de-AT" ends at "de-DE". A language without an
// entry gives nothing.
std::optional<QString> LanguageRegistry::appStoreLocale(const QString &code)
{
    const QString normalized = normalize(code);
    // Handled ahead of the general search, which would find neither "es-419" nor "es" and settle
    // on "es-ES".
    if (normalized.toLower() == QLatin1String("es-419"))
        return QStringLiteral("es-MX");
    QStringList subtags = normalized.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (subtags.isEmpty())
        return std::nullopt;
    // The supported set lists Norwegian as "no", so "nb" has to be renamed before the lookup.
    if (subtags.first().toLower() == QLatin1String("nb"))
        subtags.first() = QStringLiteral("no");
    const QString language = subtags.first().toLower();
    std::optional<QString> script;
    std::optional<QString> region;
    // Subtags that are neither script nor region are ignored, so variants do not affect the match.
    for (const QString &subtag : subtags.mid(1)) {
        if (!script && isScript(subtag))
            script = subtag.left(1).toUpper() + subtag.mid(1).toLower();
        else if (!region && isRegion(subtag))
            region = subtag.toUpper();
    }
    const auto &codes = appStoreLanguageCodes();
    // Chinese is split by script, not region. normalize has already turned a region such as TW
    // into a script where none was given, so the region test below serves codes with another
    // script: "zh-Latn-TW" gives "zh-Hant". Everything else becomes "zh-Hans".
    if (language == QLatin1String("zh")) {
        if (script == QLatin1String("Hans") || script == QLatin1String("Hant"))
            return QStringLiteral("zh-") + *script;
        if (region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO"))
            return QStringLiteral("zh-Hant");
        return QStringLiteral("zh-Hans");
    }
    if (region) {
        const QString withRegion = language + QLatin1Char('-') + *region;
        if (codes.contains(withRegion))
            return withRegion;
    }
    if (codes.contains(language))
        return language;
    const auto fallback = defaultAppStoreLocales().constFind(language);
    if (fallback != defaultAppStoreLocales().cend() && codes.contains(*fallback))
        return *fallback;
    return std::nullopt;
}

// Compares what the codes resolve to, so "en" and "en-US" are the same. Two missing codes, or two
// without a locale, are not equal.
bool LanguageRegistry::sameAppStoreLocale(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return false;
    const auto first = appStoreLocale(*a);
    const auto second = appStoreLocale(*b);
    return first && second && *first == *second;
}

// Lists the supported locales without the one the source resolves to: a source of "de" removes
// "de-DE". A source that is missing or has no locale removes nothing.
QStringList LanguageRegistry::availableLanguages(bool includeAll, const std::optional<QString> &source)
{
    if (!includeAll)
        return {};
    const auto sourceLocale = source ? appStoreLocale(*source) : std::nullopt;
    QStringList codes;
    for (const QString &code : appStoreLanguageCodes()) {
        if (sourceLocale && appStoreLocale(code) == sourceLocale)
            continue;
        codes.append(code);
    }
    // A QSet iterates in no fixed order; sorting keeps the list stable between calls.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Reduces a code to its language: "pt-BR" gives "pt". Chinese keeps its script when that is Hans
// or Hant, so "zh-HK", normalized to "zh-Hant", stays apart from "zh-Hans"; another script gives
// plain "zh".
QString LanguageRegistry::familyCode(const QString &code)
{
    const QString normalized = normalize(code);
    const QStringList subtags = normalized.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (subtags.isEmpty())
        return normalized;
    if (subtags.first() != QLatin1String("zh"))
        return subtags.first();
    if (subtags.size() == 1)
        return subtags.first();
    if (subtags[1].compare(QLatin1String("Hans"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("zh-Hans");
    if (subtags[1].compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("zh-Hant");
    return QStringLiteral("zh");
}

// Falls back from the given source to the system language and then to "en-US". Only a missing
// source falls back; a present but empty string is normalized as it stands. Bare "en" becomes
// "en-US", so an English system language ends up with a region too.
QString LanguageRegistry::sourceLanguageCode(const std::optional<QString> &source)
{
    const QString language = normalize(source.value_or(systemLanguageCode().value_or(QStringLiteral("en-US"))));
    return language == QLatin1String("en") ? QStringLiteral("en-US") : language;
}

QString LanguageRegistry::sourceFamilyCode(const std::optional<QString> &source)
{
    return familyCode(sourceLanguageCode(source));
}

// Builds the same family codes as familyCode from a language and script held apart, so the results
// can be compared. The language is not normalized here, so it must arrive in lower case. "und" is
// the standard code for an undetermined language.
QString LanguageRegistry::translatorFamilyCode(const QString &languageCode, const QString &script)
{
    if (languageCode.isEmpty())
        return QStringLiteral("und");
    if (languageCode == QLatin1String("zh")) {
        if (script.compare(QLatin1String("Hans"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("zh-Hans");
        if (script.compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("zh-Hant");
    }
    return languageCode;
}

// Looks up the full code, then its family, and only then reads a region from the code itself.
// "de-AT" therefore shows the flag of DE, because the family is found first, while "ga-IE" has no
// entry and uses IE.
QString LanguageRegistry::flagEmoji(const QString &code)
{
    const QString lower = normalize(code).toLower();
    const auto &table = flagRegions();
    auto found = table.constFind(lower);
    if (found == table.cend())
        found = table.constFind(familyCode(lower).toLower());
    // Table regions are two ASCII letters, so regionFlag has a value here and can be dereferenced.
    if (found != table.cend())
        return *regionFlag(*found);
    const QStringList subtags = lower.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // At least two subtags are required so that a bare language such as "eo" is not taken for a
    // region; it gets the globe below.
    if (subtags.size() >= 2 && subtags.last().size() == 2) {
        if (const auto flag = regionFlag(subtags.last()))
            return *flag;
    }
    return QStringLiteral("\U0001F310");
}
