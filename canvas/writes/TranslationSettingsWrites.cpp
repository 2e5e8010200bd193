/*
 * Stores the translation engine and cloud configuration of each language in the view model, keyed
 * by the lower-cased code. Single changes go straight to the store calls, while loading builds
 * both maps completely and then replaces the stored ones.
 */
#include "canvas/writes/TranslationSettingsWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationSettingsProviding.h"

namespace {
// The setter and the loader share this form, upper case without braces, so ids from both are
// written alike.
QString identifierText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

void TranslationSettingsWrites::setTranslationEngine(TranslationEngine engine, const QString &language)
{
    m_viewModel.storeTranslationEngine(language.toLower(), rawValue(engine));
}

void TranslationSettingsWrites::setTranslationCloudConfigID(
    const std::optional<QUuid> &configID, const QString &language)
{
    const std::optional<QString> text = configID ? std::optional(identifierText(*configID)) : std::nullopt;
    m_viewModel.storeTranslationCloudConfigID(language.toLower(), text);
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
    // Restoring two absent values is what clears both settings of the language.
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
        // A saved engine settles the language: the application's cloud configuration is not added
        // either, even if the document has none saved.
        if (engineMap.contains(key))
            continue;
        // The application's override for this language comes first, then its general default.
        engineMap.insert(key, rawValue(engineOverrides.value(key, settings->defaultEngine())));
        // A configuration saved without an engine is kept and not overwritten by the
        // application's.
        if (!cloudMap.contains(key)) {
            if (const auto id = cloudOverrides.constFind(key); id != cloudOverrides.cend())
                cloudMap.insert(key, identifierText(*id));
        }
    }
    m_viewModel.setTranslationEngineByLanguage(std::move(engineMap));
    m_viewModel.setTranslationCloudConfigIDByLanguage(std::move(cloudMap));
}
