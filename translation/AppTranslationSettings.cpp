/*
 * Keeps the choice of translation engine, the list of cloud models and the per-language overrides
 * in UserDefaults, and the models' API keys in the Keychain. Lookups go from the language's
 * override to the default and, for engines, on to a fallback that depends on whether there is an
 * on-device translator. The model list is decoded once and cached; changes copy it, edit the copy
 * and pass it to saveCloudConfigs, which updates cache and defaults together. Construction first
 * carries older single-model settings over into this form. The observation token is renewed after
 * changes so that observers can refresh.
 */
#include "translation/AppTranslationSettings.h"

#include "platform/AppAnalytics.h"
#include "platform/UserDefaults.h"
#include "platform/gui/Keychain.h"
#include "translation/CloudEndpoints.h"

#include <QStringDecoder>
#include <nlohmann/json.hpp>

namespace {

std::optional<nlohmann::json> storedJSON(const UserDefaults &defaults, const QString &key)
{
    const QByteArray data = defaults.dataValue(key);
    if (data.isEmpty())
        return std::nullopt;
    // Parsing is told not to throw; broken text comes back as a discarded value and is treated
    // like a missing one.
    auto parsed = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

// A stored object of language code → text, keyed by the code in lower case; entries that
// are no text or that `parse` refuses are left out.
template <typename Value, typename Parse>
QHash<QString, Value> storedLanguageTable(const UserDefaults &defaults, const QString &key, Parse parse)
{
    QHash<QString, Value> table;
    const auto json = storedJSON(defaults, key);
    if (!json || !json->is_object())
        return table;
    for (const auto &[code, value] : json->items()) {
        if (!value.is_string())
            continue;
        // Codes that differ only in case fall together. The JSON object iterates in byte order, so
        // with both "DE" and "de" stored, "de" comes later and wins.
        if (const auto parsed = parse(QString::fromStdString(value.template get<std::string>())))
            table.insert(QString::fromStdString(code).toLower(), *parsed);
    }
    return table;
}

QByteArray dumped(const nlohmann::json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Malformed text and the null UUID both give nothing, so callers never hold a null id.
std::optional<QUuid> parsedUuid(const QString &text)
{
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

QString upperText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// Reading, saving, deleting and carrying over a key all build the account name here. Changing its
// form would cut stored keys off from their models.
QString AppTranslationSettings::apiKeyAccount(const QUuid &configID)
{
    return QStringLiteral("cloud_api_key:") + upperText(configID);
}

AppTranslationSettings::AppTranslationSettings(
    UserDefaults &defaults, Keychain &keychain, bool hasOnDeviceTranslator, const KeychainRunner &carryOver)
    : m_defaults(defaults)
    , m_keychain(keychain)
    , m_hasOnDeviceTranslator(hasOnDeviceTranslator)
{
    // The order matters: the first step may create the OpenAI model that the second then looks for
    // to give it the old key.
    migrateLegacyOpenAISettings();
    migrateLegacyAPIKey(carryOver);
}

QUuid AppTranslationSettings::observationToken() const
{
    return m_observationToken.get();
}

void AppTranslationSettings::renewToken()
{
    // A fresh UUID differs from the last one even when the stored data ends up the same.
    m_observationToken.set(QUuid::createUuid());
}

TranslationEngine AppTranslationSettings::engine(const QString &language) const
{
    const auto overrides = engineOverrides();
    if (const auto found = overrides.constFind(language.toLower()); found != overrides.cend())
        return *found;
    return defaultEngine();
}

TranslationEngine AppTranslationSettings::defaultEngine() const
{
    const QString stored = m_defaults.stringValue(defaultEngineKey);
    if (stored == QLatin1String("openAI"))
        return TranslationEngine::openAI;
    if (stored == QLatin1String("manual"))
        return TranslationEngine::manual;
    // Any other stored text, or none, depends on this machine: the on-device engine where there is
    // one, manual otherwise.
    return fallbackEngine();
}

TranslationEngine AppTranslationSettings::fallbackEngine() const
{
    return m_hasOnDeviceTranslator ? TranslationEngine::apple : TranslationEngine::manual;
}

QHash<QString, TranslationEngine> AppTranslationSettings::engineOverrides() const
{
    return storedLanguageTable<TranslationEngine>(m_defaults, overridesKey, translationEngineFromRawValue);
}

const std::vector<CloudModelConfig> &AppTranslationSettings::cloudConfigs() const
{
    // Registered before the cache is looked at, so a read answered from the cache is observed too.
    m_registrar.access("cloudConfigs");
    if (!m_cache) {
        std::vector<CloudModelConfig> decoded;
        if (const auto json = storedJSON(m_defaults, cloudConfigsKey)) {
            // Decoding is all or nothing: one entry that cannot be read makes the whole list
            // empty. The result is cached either way, so the stored text is not parsed again.
            try {
                decoded = json->get<std::vector<CloudModelConfig>>();
            } catch (const std::exception &) {
                decoded.clear();
            }
        }
        m_cache = std::move(decoded);
    }
    return *m_cache;
}

std::optional<CloudModelConfig> AppTranslationSettings::cloudConfig(const QUuid &id) const
{
    for (const auto &config : cloudConfigs()) {
        if (config.id == id)
            return config;
    }
    return std::nullopt;
}

std::optional<QUuid> AppTranslationSettings::defaultCloudConfigID() const
{
    return parsedUuid(m_defaults.stringValue(defaultCloudConfigIDKey));
}

std::optional<CloudModelConfig> AppTranslationSettings::defaultCloudConfig() const
{
    const auto id = defaultCloudConfigID();
    return id ? cloudConfig(*id) : std::nullopt;
}

QHash<QString, QUuid> AppTranslationSettings::cloudOverridesPerLanguage() const
{
    return storedLanguageTable<QUuid>(m_defaults, cloudOverridesKey, parsedUuid);
}

std::optional<QUuid> AppTranslationSettings::cloudConfigOverrideID(const QString &language) const
{
    const auto overrides = cloudOverridesPerLanguage();
    const auto found = overrides.constFind(language.toLower());
    return found == overrides.cend() ? std::nullopt : std::optional(*found);
}

std::optional<CloudModelConfig> AppTranslationSettings::cloudConfigForLanguage(const QString &language) const
{
    // An override may name a model that is not in the list; the language then uses the default
    // model, as if it had no override.
    if (const auto id = cloudConfigOverrideID(language)) {
        if (auto config = cloudConfig(*id))
            return config;
    }
    return defaultCloudConfig();
}

// A missing key, a failing keychain and bytes that are not UTF-8 all read as no key. A key stored
// as empty text comes back as an empty string.
std::optional<QString> AppTranslationSettings::apiKey(const QUuid &configID) const
{
    try {
        const auto data = m_keychain.read(keychainService, apiKeyAccount(configID));
        if (!data)
            return std::nullopt;
        // Stateless makes a sequence cut off at the end count as an error. The decoder does its
        // work when the result becomes a QString, so hasError() means something only after that.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*data);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void AppTranslationSettings::updateCloudConfig(const CloudModelConfig &config)
{
    auto configs = cloudConfigs();
    const auto found = std::find_if(
        configs.begin(), configs.end(), [&](const CloudModelConfig &stored) { return stored.id == config.id; });
    // An unknown id changes nothing and leaves the token as it was; the model is not added.
    if (found == configs.end())
        return;
    *found = config;
    saveCloudConfigs(std::move(configs));
}

void AppTranslationSettings::setDefaultEngine(TranslationEngine engine)
{
    // Read before the write, because the event is meant for a change of the engine in effect. With
    // an on-device translator and nothing stored, choosing apple stores the value but sends no
    // event.
    const TranslationEngine before = defaultEngine();
    m_defaults.setValue(defaultEngineKey, rawValue(engine));
    if (engine != before)
        AppAnalytics::capture(
            QStringLiteral("Translations.DefaultEngine.changed"), { { QStringLiteral("engine"), rawValue(engine) } });
    renewToken();
}

void AppTranslationSettings::setDefaultCloudConfigID(const std::optional<QUuid> &id)
{
    if (id)
        m_defaults.setValue(defaultCloudConfigIDKey, upperText(*id));
    else
        m_defaults.remove(defaultCloudConfigIDKey);
    renewToken();
}

void AppTranslationSettings::addCloudConfig(const CloudModelConfig &config)
{
    auto configs = cloudConfigs();
    configs.push_back(config);
    saveCloudConfigs(std::move(configs));
    // The first model added becomes the default; later ones leave the choice alone.
    if (!defaultCloudConfigID())
        setDefaultCloudConfigID(config.id);
    renewToken();
}

void AppTranslationSettings::deleteCloudConfig(const QUuid &id)
{
    auto configs = cloudConfigs();
    std::erase_if(configs, [&](const CloudModelConfig &config) { return config.id == id; });
    // Passed as a copy, because the remaining list is still needed to pick the next default.
    saveCloudConfigs(configs);
    // When the default is deleted, the first remaining model takes its place, or the setting is
    // removed if none is left.
    if (defaultCloudConfigID() == id)
        setDefaultCloudConfigID(configs.empty() ? std::nullopt : std::optional(configs.front().id));
    try {
        m_keychain.remove(keychainService, apiKeyAccount(id));
    } catch (const std::exception &) {
        // The model is gone either way; a key left behind names nothing.
    }
    auto overrides = cloudOverridesPerLanguage();
    // Languages that pointed at the deleted model go back to the default one.
    overrides.removeIf([&](const auto &entry) { return entry.value() == id; });
    saveCloudOverrides(overrides);
    renewToken();
}

void AppTranslationSettings::setAPIKey(const QString &key, const QUuid &configID)
{
    const QString trimmed = key.trimmed();
    // Not caught here: if saving throws, the caller gets the error and neither default is touched.
    m_keychain.save(trimmed.toUtf8(), keychainService, apiKeyAccount(configID));
    const QString stored = m_defaults.stringValue(defaultEngineKey);
    const bool chosen = stored == QLatin1String("openAI") || stored == QLatin1String("manual");
    // Without an on-device translator the fallback is manual, so the first real key for a known
    // model switches to the cloud. An engine the user has stored is respected, and clearing a key
    // switches nothing.
    if (!m_hasOnDeviceTranslator && !chosen && !trimmed.isEmpty() && cloudConfig(configID)) {
        setDefaultEngine(TranslationEngine::openAI);
        setDefaultCloudConfigID(configID);
    }
}

void AppTranslationSettings::saveCloudConfigs(std::vector<CloudModelConfig> configs)
{
    // Observers of the list are told only when it really differs. The defaults are written and the
    // token renewed in any case.
    if (m_cache != configs)
        m_registrar.withMutation("cloudConfigs", [&] { m_cache = configs; });
    m_defaults.setValue(cloudConfigsKey, dumped(nlohmann::json(configs)));
    renewToken();
}

// Leaves the token alone; the caller renews it once its other changes are done.
void AppTranslationSettings::saveCloudOverrides(const QHash<QString, QUuid> &overrides)
{
    nlohmann::json object = nlohmann::json::object();
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        object[it.key().toLower().toStdString()] = upperText(it.value()).toStdString();
    m_defaults.setValue(cloudOverridesKey, dumped(object));
}

std::optional<double> AppTranslationSettings::legacyOpenAITemperature() const
{
    // No temperature means it was switched off, which is different from never having been set:
    // that gives 0.35.
    if (m_defaults.boolValue(openAITemperatureDisabledKey))
        return std::nullopt;
    if (!m_defaults.contains(openAITemperatureKey))
        return 0.35;
    return m_defaults.doubleValue(openAITemperatureKey, 0.35);
}

void AppTranslationSettings::migrateLegacyOpenAISettings()
{
    // An empty list is the only condition, so a start after the last model was deleted also
    // creates an OpenAI entry.
    if (!cloudConfigs().empty())
        return;
    const QString storedModel = m_defaults.stringValue(openAIModelKey);
    CloudModelConfig config { QUuid::createUuid(), QStringLiteral("OpenAI"), CloudModelPreset::openAI, openAIBaseURL,
        storedModel.isEmpty() ? CloudEndpoints::DefaultModels::openAI : storedModel, legacyOpenAITemperature(), true,
        std::nullopt };
    saveCloudConfigs({ config });
    setDefaultCloudConfigID(config.id);
}

void AppTranslationSettings::migrateLegacyAPIKey(const KeychainRunner &carryOver)
{
    std::vector<QUuid> openAIModels;
    for (const CloudModelConfig &config : cloudConfigs()) {
        if (config.preset == CloudModelPreset::openAI)
            openAIModels.push_back(config.id);
    }
    if (openAIModels.empty())
        return;
    // Takes the keychain by reference and the ids by value, but not this, so the work does not
    // touch the settings object. The keychain has to live until the work is done.
    auto work = [&keychain = m_keychain, openAIModels] { return carryLegacyKey(keychain, openAIModels); };
    // Without a runner the keychain is read right here, inside the constructor.
    if (!carryOver) {
        if (work())
            renewToken();
        return;
    }
    // The weak pointer tells whether the settings still exist when the answer arrives; if not,
    // this is not used.
    carryOver(std::move(work), [this, alive = std::weak_ptr(m_lifetime)](bool carried) {
        if (carried && alive.lock())
            renewToken();
    });
}

// Returns true if at least one model received the old key. The old entry stays in place, and
// repeating the work is harmless because models with a key are skipped.
bool AppTranslationSettings::carryLegacyKey(Keychain &keychain, const std::vector<QUuid> &openAIModels)
{
    std::optional<QByteArray> legacy;
    try {
        legacy = keychain.read(keychainService, legacyOpenAIAccount);
    } catch (const std::exception &) {
        return false;
    }
    if (!legacy || legacy->isEmpty())
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*legacy);
    if (decoder.hasError() || text.isEmpty())
        return false;
    bool carried = false;
    for (const QUuid &id : openAIModels) {
        try {
            const auto own = keychain.read(keychainService, apiKeyAccount(id));
            // A key of the model's own is never overwritten; an empty one counts as none.
            if (own && !own->isEmpty())
                continue;
            keychain.save(text.toUtf8(), keychainService, apiKeyAccount(id));
            carried = true;
        } catch (const std::exception &) {
            // A failure concerns this model only. Of three models, one with its own key, one that
            // fails and one that is saved, the result is still true.
            continue;
        }
    }
    return carried;
}
