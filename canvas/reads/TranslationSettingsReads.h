#pragma once

#include <QString>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;
enum class TranslationEngine;
struct CloudModelConfig;

// The document's per-language translation choices as the translation runs and the
// languages panel read them; TranslationSettingsWrites changes them. Codes are lower-cased
// before use; the look-ups fall back to the application-wide settings for languages
// without a usable choice.
class TranslationSettingsReads
{
public:
    explicit TranslationSettingsReads(const VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    [[nodiscard]] TranslationEngine translationEngine(const QString &language) const;
    [[nodiscard]] std::optional<CloudModelConfig> cloudModelConfig(const QString &language) const;
    // The choice as the languages panel shows it, not the resolved model.
    [[nodiscard]] std::optional<QUuid> translationCloudConfigID(const QString &language) const;

    struct StoredTranslationSettings {
        std::optional<QString> engine;
        std::optional<QString> cloudConfigID;
        friend bool operator==(const StoredTranslationSettings &, const StoredTranslationSettings &) = default;
    };
    // The raw stored strings; restoring them brings back the exact earlier state.
    [[nodiscard]] StoredTranslationSettings storedTranslationSettings(const QString &language) const;

private:
    const VXCanvasViewModel &m_viewModel;
};
