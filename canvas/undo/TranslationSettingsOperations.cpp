/*
 * Passes each call on to a TranslationSettingsWrites built for that call around the same view
 * model, so no setting is held here between calls.
 */
#include "canvas/undo/TranslationSettingsOperations.h"

#include "canvas/writes/TranslationSettingsWrites.h"

void TranslationSettingsOperations::setTranslationEngine(TranslationEngine engine, const QString &language)
{
    TranslationSettingsWrites(m_viewModel).setTranslationEngine(engine, language);
}

void TranslationSettingsOperations::setTranslationCloudConfigID(
    const std::optional<QUuid> &configID, const QString &language)
{
    TranslationSettingsWrites(m_viewModel).setTranslationCloudConfigID(configID, language);
}

// Takes the engine as an optional string, not as the enum of the setter, so an absent choice can
// be passed as well.
void TranslationSettingsOperations::restoreTranslationSettings(
    const std::optional<QString> &engine, const std::optional<QString> &cloudConfigID, const QString &language)
{
    TranslationSettingsWrites(m_viewModel).restoreTranslationSettings(engine, cloudConfigID, language);
}

void TranslationSettingsOperations::removeTranslationSettings(const QString &language)
{
    TranslationSettingsWrites(m_viewModel).removeTranslationSettings(language);
}
