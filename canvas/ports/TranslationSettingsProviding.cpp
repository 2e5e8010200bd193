#include "canvas/ports/TranslationSettingsProviding.h"

#include "canvas/CanvasServices.h"

namespace {
class UnconfiguredTranslationSettings final : public TranslationSettingsProviding
{
public:
    TranslationEngine engine(const QString &) const override { return TranslationEngine::apple; }
    TranslationEngine defaultEngine() const override { return TranslationEngine::apple; }
    std::optional<CloudModelConfig> cloudConfig(const QUuid &) const override { return std::nullopt; }
    std::optional<CloudModelConfig> defaultCloudConfig() const override { return std::nullopt; }
    std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &) const override { return std::nullopt; }
    std::optional<QUuid> cloudConfigOverrideID(const QString &) const override { return std::nullopt; }
    QHash<QString, TranslationEngine> engineOverrides() const override { return {}; }
    QHash<QString, QUuid> cloudOverridesPerLanguage() const override { return {}; }
};
} // namespace

std::optional<QString> TranslationSettingsProviding::apiKey(const QUuid &) const
{
    return std::nullopt;
}

void TranslationSettingsProviding::updateCloudConfig(const CloudModelConfig &) { }

std::shared_ptr<TranslationSettingsProviding> TranslationSettingsProviding::shared()
{
    if (auto settings = CanvasServices::current().translationSettings)
        return settings;
    // Built the first time nothing is installed, then reused. The installed settings are checked
    // before it on each call, so settings installed later still take over.
    static const auto unconfigured = std::make_shared<UnconfiguredTranslationSettings>();
    return unconfigured;
}
