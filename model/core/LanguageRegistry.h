#pragma once

#include <QString>
#include <optional>

// Canonical language tags ("zh-Hant", "en-US", "sr-Latn-RS").
class LanguageRegistry
{
public:
    // Trimmed, "_" as "-", language lower case (old codes replaced), script title
    // case, region upper case; further subtags as written.
    [[nodiscard]] static QString normalize(const QString &code);
    // The language of the current locale (QLocale()), without region, normalised;
    // none when the locale has no language.
    [[nodiscard]] static std::optional<QString> systemLanguageCode();
};
