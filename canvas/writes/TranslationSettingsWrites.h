#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;
enum class TranslationEngine;
struct CloudModelConfig;

// The document's per-language translation choices, below the undo layer: the languages
// panel and the undo step that deletes a language write them here. Codes are lower-cased
// before use; the look-ups fall back to the application-wide settings for languages
// without a usable choice.
class TranslationSettingsWrites
{
public:
    explicit TranslationSettingsWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    [[nodiscard]] TranslationEngine translationEngine(const QString &language) const;
    void setTranslationEngine(TranslationEngine engine, const QString &language);
    [[nodiscard]] std::optional<CloudModelConfig> cloudModelConfig(const QString &language) const;
    // The choice as the languages panel shows it, not the resolved model.
    [[nodiscard]] std::optional<QUuid> translationCloudConfigID(const QString &language) const;
    // Absent removes the language's entry.
    void setTranslationCloudConfigID(const std::optional<QUuid> &configID, const QString &language);

    struct StoredTranslationSettings {
        std::optional<QString> engine;
        std::optional<QString> cloudConfigID;
        friend bool operator==(const StoredTranslationSettings &, const StoredTranslationSettings &) = default;
    };
    // The raw stored strings; restoring them brings back the exact earlier state.
    [[nodiscard]] StoredTranslationSettings storedTranslationSettings(const QString &language) const;
    void restoreTranslationSettings(
        const std::optional<QString> &engine, const std::optional<QString> &cloudConfigID, const QString &language);
    void removeTranslationSettings(const QString &language);
    // On opening a document: the saved maps (absent counts as empty), with every language of
    // the document that has no engine pinned to the application-wide choice of now.
    void loadTranslationSettings(const std::optional<QHash<QString, QString>> &engines,
        const std::optional<QHash<QString, QString>> &cloudConfigIDs, const QSet<QString> &languages);

private:
    VXCanvasViewModel &m_viewModel;
};
