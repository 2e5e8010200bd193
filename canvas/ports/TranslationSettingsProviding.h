#pragma once

#include "canvas/translation/CloudModelConfig.h"
#include "canvas/translation/TranslationEngine.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

// The application-wide translation settings, the fallback for every language a document
// made no choice for. The translation area installs the real settings through
// CanvasServices; until then nothing is configured: the on-device engine and no cloud models.
class TranslationSettingsProviding
{
public:
    virtual ~TranslationSettingsProviding() = default;

    // The language's override, else the default engine.
    [[nodiscard]] virtual TranslationEngine engine(const QString &language) const = 0;
    // The engine named by the "translation.defaultEngine" setting: apple unless it names another.
    [[nodiscard]] virtual TranslationEngine defaultEngine() const = 0;
    [[nodiscard]] virtual std::optional<CloudModelConfig> cloudConfig(const QUuid &id) const = 0;
    [[nodiscard]] virtual std::optional<CloudModelConfig> defaultCloudConfig() const = 0;
    // The language's cloud override resolved to a model, else the default model.
    [[nodiscard]] virtual std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &language) const = 0;
    [[nodiscard]] virtual std::optional<QUuid> cloudConfigOverrideID(const QString &language) const = 0;
    [[nodiscard]] virtual QHash<QString, TranslationEngine> engineOverrides() const = 0;
    [[nodiscard]] virtual QHash<QString, QUuid> cloudOverridesPerLanguage() const = 0;
    // The model's API key from the keychain; none when it is missing, unreadable or not
    // text. It may block on the keychain: call it off the main thread. None unless overridden.
    [[nodiscard]] virtual std::optional<QString> apiKey(const QUuid &configID) const;
    // Replaces the stored model with the same identifier (a learnt key header, a cleared
    // temperature); nothing when there is none. Main thread. Nothing unless overridden.
    virtual void updateCloudConfig(const CloudModelConfig &config);

    // The installed settings, or the unconfigured ones; never null.
    [[nodiscard]] static std::shared_ptr<TranslationSettingsProviding> shared();
};
