#include "canvas/writes/TranslationSettingsWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationSettingsProviding.h"

namespace {
QString identifierText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the plain hyphenated form counts as an identifier, as documents write it.
std::optional<QUuid> parseIdentifier(const QString &text)
{
    static const QString nil = QStringLiteral("00000000-0000-0000-0000-000000000000");
    if (text.size() != nil.size())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != nil)
        return std::nullopt;
    return id;
}

template <typename T> std::optional<T> entry(const QHash<QString, T> &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.cend() ? std::nullopt : std::optional<T>(*it);
}
} // namespace

TranslationEngine TranslationSettingsWrites::translationEngine(const QString &language) const
{
    const QString key = language.toLower();
    if (const auto raw = entry(m_viewModel.translationEngineByLanguage(), key)) {
        if (const auto engine = translationEngineFromRawValue(*raw))
            return *engine;
    }
    return TranslationSettingsProviding::shared()->engine(key);
}

void TranslationSettingsWrites::setTranslationEngine(TranslationEngine engine, const QString &language)
{
    m_viewModel.storeTranslationEngine(language.toLower(), rawValue(engine));
}

std::optional<CloudModelConfig> TranslationSettingsWrites::cloudModelConfig(const QString &language) const
{
    const QString key = language.toLower();
    const auto settings = TranslationSettingsProviding::shared();
    if (const auto raw = entry(m_viewModel.translationCloudConfigIDByLanguage(), key)) {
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

std::optional<QUuid> TranslationSettingsWrites::translationCloudConfigID(const QString &language) const
{
    const QString key = language.toLower();
    if (const auto raw = entry(m_viewModel.translationCloudConfigIDByLanguage(), key))
        return parseIdentifier(*raw);
    if (m_viewModel.translationEngineByLanguage().contains(key))
        return std::nullopt;
    return TranslationSettingsProviding::shared()->cloudConfigOverrideID(key);
}

void TranslationSettingsWrites::setTranslationCloudConfigID(
    const std::optional<QUuid> &configID, const QString &language)
{
    const std::optional<QString> text = configID ? std::optional(identifierText(*configID)) : std::nullopt;
    m_viewModel.storeTranslationCloudConfigID(language.toLower(), text);
}

TranslationSettingsWrites::StoredTranslationSettings TranslationSettingsWrites::storedTranslationSettings(
    const QString &language) const
{
    const QString key = language.toLower();
    return { entry(m_viewModel.translationEngineByLanguage(), key),
        entry(m_viewModel.translationCloudConfigIDByLanguage(), key) };
}

void TranslationSettingsWrites::restoreTranslationSettings(
    const std::optional<QString> &engine, const std::optional<QString> &cloudConfigID, const QString &language)
{
    const QString key = language.toLower();
    m_viewModel.storeTranslationEngine(key, engine);
    m_viewModel.storeTranslationCloudConfigID(key, cloudConfigID);
}

void TranslationSettingsWrites::removeTranslationSettings(const QString &language)
{
    restoreTranslationSettings(std::nullopt, std::nullopt, language);
}

void TranslationSettingsWrites::loadTranslationSettings(const std::optional<QHash<QString, QString>> &engines,
    const std::optional<QHash<QString, QString>> &cloudConfigIDs, const QSet<QString> &languages)
{
    QHash<QString, QString> engineMap = engines.value_or(QHash<QString, QString> {});
    QHash<QString, QString> cloudMap = cloudConfigIDs.value_or(QHash<QString, QString> {});
    const auto settings = TranslationSettingsProviding::shared();
    const auto engineOverrides = settings->engineOverrides();
    const auto cloudOverrides = settings->cloudOverridesPerLanguage();

    // Pinning the application-wide choice keeps later changes of the defaults from
    // switching the engines of an opened document's languages.
    for (const QString &code : languages) {
        const QString key = code.toLower();
        if (engineMap.contains(key))
            continue;
        engineMap.insert(key, rawValue(entry(engineOverrides, key).value_or(settings->defaultEngine())));
        if (!cloudMap.contains(key)) {
            if (const auto id = entry(cloudOverrides, key))
                cloudMap.insert(key, identifierText(*id));
        }
    }
    m_viewModel.setTranslationEngineByLanguage(std::move(engineMap));
    m_viewModel.setTranslationCloudConfigIDByLanguage(std::move(cloudMap));
}
