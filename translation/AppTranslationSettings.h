#pragma once

#include "canvas/ports/TranslationSettingsProviding.h"
#include "canvas/translation/CloudModelConfig.h"
#include "platform/Observed.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Keychain;
class UserDefaults;

// The application-wide translation settings: the engine per language, the configured
// cloud models with their default and per-language choices in user defaults, and each
// model's API key in the keychain under "app.glimmet.translation" / "cloud_api_key:" and
// the model's upper-case identifier. Starting up makes the "OpenAI" model when none is
// configured and carries the older single OpenAI key over. Main thread, but apiKey().
class AppTranslationSettings final : public TranslationSettingsProviding
{
public:
    static inline const QString keychainService = QStringLiteral("app.glimmet.translation");
    static inline const QString legacyOpenAIAccount = QStringLiteral("openai_api_key");
    static inline const QString defaultEngineKey = QStringLiteral("translation.defaultEngine");
    static inline const QString overridesKey = QStringLiteral("translation.overrides");
    static inline const QString openAIModelKey = QStringLiteral("translation.openai.model");
    static inline const QString openAITemperatureKey = QStringLiteral("translation.openai.temperature");
    static inline const QString openAITemperatureDisabledKey
        = QStringLiteral("translation.openai.temperature.disabled");
    static inline const QString cloudConfigsKey = QStringLiteral("translation.cloud.configs");
    static inline const QString defaultCloudConfigIDKey = QStringLiteral("translation.cloud.defaultConfigID");
    static inline const QString cloudOverridesKey = QStringLiteral("translation.cloud.overrides");
    // The start-up model's address: OpenAI's API origin.
    static inline const QString openAIBaseURL = QStringLiteral("https://api.openai.com");

    // "cloud_api_key:" and the identifier in upper case.
    [[nodiscard]] static QString apiKeyAccount(const QUuid &configID);

    // Runs `work`, which only calls the keychain, and then `done` with its result on the
    // settings' thread.
    using KeychainRunner = std::function<void(std::function<bool()> work, std::function<void(bool)> done)>;

    // Without an on-device translator (Linux) nothing defaults to it: the engine is Manual until
    // a cloud model gets its API key. The older key is carried over through `carryOver`, at
    // once when none is given.
    AppTranslationSettings(UserDefaults &defaults, Keychain &keychain, bool hasOnDeviceTranslator = false,
        const KeychainRunner &carryOver = {});

    [[nodiscard]] bool hasOnDeviceTranslator() const { return m_hasOnDeviceTranslator; }
    // The engine when none is chosen: on-device where it exists, else Manual.
    [[nodiscard]] TranslationEngine fallbackEngine() const;

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] UserDefaults &defaults() const { return m_defaults; }
    // Renewed by every change, so views that show settings follow them.
    [[nodiscard]] QUuid observationToken() const;

    // --- TranslationSettingsProviding ---
    TranslationEngine engine(const QString &language) const override;
    TranslationEngine defaultEngine() const override;
    std::optional<CloudModelConfig> cloudConfig(const QUuid &id) const override;
    std::optional<CloudModelConfig> defaultCloudConfig() const override;
    std::optional<CloudModelConfig> cloudConfigForLanguage(const QString &language) const override;
    std::optional<QUuid> cloudConfigOverrideID(const QString &language) const override;
    QHash<QString, TranslationEngine> engineOverrides() const override;
    QHash<QString, QUuid> cloudOverridesPerLanguage() const override;
    std::optional<QString> apiKey(const QUuid &configID) const override;
    void updateCloudConfig(const CloudModelConfig &config) override;

    [[nodiscard]] const std::vector<CloudModelConfig> &cloudConfigs() const;
    [[nodiscard]] std::optional<QUuid> defaultCloudConfigID() const;

    // Records "Translations.DefaultEngine.changed" when the engine changes.
    void setDefaultEngine(TranslationEngine engine);
    void setDefaultCloudConfigID(const std::optional<QUuid> &id);
    // Becomes the default when there is none.
    void addCloudConfig(const CloudModelConfig &config);
    // Also its key, the default pointing at it (the first model left takes over) and the
    // languages that chose it.
    void deleteCloudConfig(const QUuid &id);
    // Trimmed; a keychain failure is thrown as KeychainError. Without an on-device translator
    // and before any engine is chosen, the model with the first key becomes the default.
    void setAPIKey(const QString &key, const QUuid &configID);
    void saveCloudConfigs(std::vector<CloudModelConfig> configs);
    void saveCloudOverrides(const QHash<QString, QUuid> &overrides);

private:
    void migrateLegacyOpenAISettings();
    void migrateLegacyAPIKey(const KeychainRunner &carryOver);
    // Whether the older key went to at least one of the models that had none.
    [[nodiscard]] static bool carryLegacyKey(Keychain &keychain, const std::vector<QUuid> &openAIModels);
    [[nodiscard]] std::optional<double> legacyOpenAITemperature() const;
    void renewToken();

    UserDefaults &m_defaults;
    Keychain &m_keychain;
    bool m_hasOnDeviceTranslator = false;
    mutable ObservationRegistrar m_registrar;
    Observed<QUuid> m_observationToken { m_registrar, "observationToken", QUuid::createUuid() };
    // Filled unannounced by the first cloudConfigs() and announced as "cloudConfigs" only when
    // saved, so it keeps its hand-written access.
    mutable std::optional<std::vector<CloudModelConfig>> m_cache;
    // Tells a carry-over that ends later whether the settings still exist.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
};
