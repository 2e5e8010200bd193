#pragma once

#include <QString>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;
enum class TranslationEngine;

// The per-language translation choices the languages panel sets. No undo step of their
// own: the step that deletes a language restores them itself (TranslationSettingsWrites).
class TranslationSettingsOperations
{
public:
    explicit TranslationSettingsOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    void setTranslationEngine(TranslationEngine engine, const QString &language);
    // Absent removes the language's entry.
    void setTranslationCloudConfigID(const std::optional<QUuid> &configID, const QString &language);
    void restoreTranslationSettings(
        const std::optional<QString> &engine, const std::optional<QString> &cloudConfigID, const QString &language);
    void removeTranslationSettings(const QString &language);

private:
    VXCanvasViewModel &m_viewModel;
};
