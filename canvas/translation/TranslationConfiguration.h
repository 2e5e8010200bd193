#pragma once

#include <QString>
#include <optional>

// What an on-device translation is asked for: the languages as language families. No
// source lets the translator detect it.
struct TranslationConfiguration {
    std::optional<QString> source;
    QString target;

    // A tag's family (LanguageRegistry::familyCode): its first subtag, except that Chinese
    // keeps its script ("zh-Hans" and "zh-Hant" stay apart, "zh-TW" is "zh-Hant").
    [[nodiscard]] static QString familyCode(const QString &languageTag);
    [[nodiscard]] static TranslationConfiguration make(const std::optional<QString> &source, const QString &target);

    friend bool operator==(const TranslationConfiguration &, const TranslationConfiguration &) = default;
};
