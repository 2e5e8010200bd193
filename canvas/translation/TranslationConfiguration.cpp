/*
 * Reduces language tags to their families before a translation is asked for; an absent source
 * stays absent and is not replaced by a default.
 */
#include "canvas/translation/TranslationConfiguration.h"

#include "model/core/LanguageRegistry.h"

QString TranslationConfiguration::familyCode(const QString &languageTag)
{
    return LanguageRegistry::familyCode(languageTag);
}

TranslationConfiguration TranslationConfiguration::make(const std::optional<QString> &source, const QString &target)
{
    return { source ? std::optional(familyCode(*source)) : std::nullopt, familyCode(target) };
}
