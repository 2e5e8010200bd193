/*
 * Resolves a language's engine and cloud model, asking the document's own maps first and the
 * application-wide settings second. Each method lower-cases the language before the look-up, so
 * "PT-BR" finds the entry kept under "pt-br".
 */
#include "canvas/reads/TranslationSettingsReads.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationSettingsProviding.h"

namespace {
template <typename T> std::optional<T> entry(const QHash<QString, T> &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.cend() ? std::nullopt : std::optional<T>(*it);
}

// Only the plain hyphenated form counts as an identifier, as documents write it.
std::optional<QUuid> parseIdentifier(const QString &text)
{
    static const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
    // QUuid::fromString() also reads the form in braces, which is 38 characters long; requiring 36
    // turns it away.
    if (text.size() != nil.size())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // A failed parse gives the null id, so only the text can tell a failure from a null id that
    // was really written.
    if (id.isNull() && text != nil)
        return std::nullopt;
    return id;
}
} // namespace

TranslationEngine TranslationSettingsReads::translationEngine(const QString &language) const
{
    const QString key = language.toLower();
    if (const auto raw = entry(m_viewModel.translationEngineByLanguage(), key)) {
        // A stored name that matches no engine falls through to the application-wide settings.
        if (const auto engine = translationEngineFromRawValue(*raw))
            return *engine;
    }
    return TranslationSettingsProviding::shared()->engine(key);
}

std::optional<CloudModelConfig> TranslationSettingsReads::cloudModelConfig(const QString &language) const
{
    const QString key = language.toLower();
    const auto settings = TranslationSettingsProviding::shared();
    if (const auto raw = entry(m_viewModel.translationCloudConfigIDByLanguage(), key)) {
        // Text that is no identifier, or an identifier without a model, does not end the search.
        // With an engine also stored for the language the default model is used, otherwise the
        // application-wide choice for that language.
        if (const auto id = parseIdentifier(*raw)) {
            if (auto config = settings->cloudConfig(*id))
                return config;
        }
    }
    // A document that chose an engine but no usable model uses the default model.
    if (m_viewModel.translationEngineByLanguage().contains(key))
        return settings->defaultCloudConfig();
    return settings->cloudConfigForLanguage(key);
}

std::optional<QUuid> TranslationSettingsReads::translationCloudConfigID(const QString &language) const
{
    const QString key = language.toLower();
    if (const auto raw = entry(m_viewModel.translationCloudConfigIDByLanguage(), key))
        return parseIdentifier(*raw);
    // With an engine but no model stored, the answer is none: cloudModelConfig() skips the
    // application-wide override in this case too.
    if (m_viewModel.translationEngineByLanguage().contains(key))
        return std::nullopt;
    return TranslationSettingsProviding::shared()->cloudConfigOverrideID(key);
}

TranslationSettingsReads::StoredTranslationSettings TranslationSettingsReads::storedTranslationSettings(
    const QString &language) const
{
    const QString key = language.toLower();
    return { entry(m_viewModel.translationEngineByLanguage(), key),
        entry(m_viewModel.translationCloudConfigIDByLanguage(), key) };
}
