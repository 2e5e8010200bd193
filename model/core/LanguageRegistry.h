#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// What a language code means: canonical tags ("zh-Hant", "en-US", "sr-Latn-RS"), the 50
// languages App Store Connect accepts, the family codes a translator works in, and flags.
// Display names in the user's locale are LanguageDisplayName's (canvas), on ICU.
class LanguageRegistry
{
public:
    // Trimmed, "_" as "-", language lower case (old codes replaced), script title
    // case, region upper case; further subtags as written.
    [[nodiscard]] static QString normalize(const QString &code);
    // The language of the current locale (QLocale()), without region, normalised;
    // none when the locale has no language.
    [[nodiscard]] static std::optional<QString> systemLanguageCode();

    // The 50 codes App Store Connect accepts.
    [[nodiscard]] static const QSet<QString> &appStoreLanguageCodes();
    // The App Store code the tag maps to, or none ("es-419" → "es-MX", "nb" → "no",
    // Chinese by script or region, else the language's default region).
    [[nodiscard]] static std::optional<QString> appStoreLocale(const QString &code);
    // Both present and mapping to the same App Store code.
    [[nodiscard]] static bool sameAppStoreLocale(const std::optional<QString> &a, const std::optional<QString> &b);
    // The App Store codes a language can be added from, ascending; without `includeAll`,
    // none. The source's own App Store language is left out.
    [[nodiscard]] static QStringList availableLanguages(bool includeAll, const std::optional<QString> &source);
    // The on-device translator's language: the first subtag, except that Chinese keeps
    // its script from the second ("zh-Hans", "zh-Hant", else "zh").
    [[nodiscard]] static QString familyCode(const QString &code);
    // The language a document's texts are in: its source, else the system language, else
    // English (US); a bare "en" is English (US), as App Store Connect names it.
    [[nodiscard]] static QString sourceLanguageCode(const std::optional<QString> &source);
    // The family a translation starts from: that of sourceLanguageCode.
    [[nodiscard]] static QString sourceFamilyCode(const std::optional<QString> &source);
    // The family code of a language the on-device translator lists by language and script:
    // "und" without a language, Chinese as "zh-Hans" or "zh-Hant" by its script.
    [[nodiscard]] static QString translatorFamilyCode(const QString &languageCode, const QString &script);
    // A flag for the code: from the table, its family, or its region; else a globe.
    [[nodiscard]] static QString flagEmoji(const QString &code);
};
