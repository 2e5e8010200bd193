#include "canvas/translation/CloudModelConfig.h"

#include "model/core/JsonDecodingError.h"

#include <nlohmann/json.hpp>

QString rawValue(CloudModelPreset preset)
{
    switch (preset) {
    case CloudModelPreset::openAI:
        return QStringLiteral("openAI");
    case CloudModelPreset::geminiCompat:
        return QStringLiteral("geminiCompat");
    case CloudModelPreset::anthropicCompat:
        return QStringLiteral("anthropicCompat");
    case CloudModelPreset::custom:
        return QStringLiteral("custom");
    case CloudModelPreset::openRouter:
        return QStringLiteral("openRouter");
    }
    return {};
}

std::optional<CloudModelPreset> cloudModelPresetFromRawValue(QStringView text)
{
    for (auto preset : { CloudModelPreset::openAI, CloudModelPreset::geminiCompat, CloudModelPreset::anthropicCompat,
             CloudModelPreset::custom, CloudModelPreset::openRouter }) {
        if (text == rawValue(preset))
            return preset;
    }
    return std::nullopt;
}

size_t qHash(const CloudModelConfig &config, size_t seed)
{
    // An absent optional hashes as a marker no present value gives.
    const auto optionalHash = [](const auto &value) -> size_t { return value ? qHash(*value) ^ 0x9e37 : 0x51ed27; };
    return qHashMulti(seed, config.id, config.name, rawValue(config.preset), config.baseURL, config.model,
        optionalHash(config.temperature), config.enabled, optionalHash(config.apiKeyHeaderName));
}

void to_json(nlohmann::json &json, const CloudModelConfig &config)
{
    json = { { "id", config.id.toString(QUuid::WithoutBraces).toUpper().toStdString() },
        { "name", config.name.toStdString() }, { "preset", rawValue(config.preset).toStdString() },
        { "baseURL", config.baseURL.toStdString() }, { "model", config.model.toStdString() },
        { "enabled", config.enabled } };
    if (config.temperature)
        json["temperature"] = *config.temperature;
    if (config.apiKeyHeaderName)
        json["apiKeyHeaderName"] = config.apiKeyHeaderName->toStdString();
}

void from_json(const nlohmann::json &json, CloudModelConfig &config)
{
    if (!json.is_object())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "", "Expected a cloud model configuration");
    CloudModelConfig read;
    const QString idText = JsonRead::string(json, "id");
    read.id = QUuid::fromString(idText);
    if (read.id.isNull() && idText != QLatin1String("00000000-0000-0000-0000-000000000000"))
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "id", "Invalid UUID string");
    read.name = JsonRead::string(json, "name");
    const QString presetText = JsonRead::string(json, "preset");
    const auto preset = cloudModelPresetFromRawValue(presetText);
    if (!preset)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "preset",
            "Cannot initialize CloudModelPreset from invalid String value " + presetText.toStdString());
    read.preset = *preset;
    read.baseURL = JsonRead::string(json, "baseURL");
    read.model = JsonRead::string(json, "model");
    const auto &enabled = JsonRead::member(json, "enabled");
    if (!enabled.is_boolean())
        throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "enabled", "Expected to decode Bool");
    read.enabled = enabled.get<bool>();
    if (const auto found = json.find("temperature"); found != json.end() && !found->is_null()) {
        if (!found->is_number())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "temperature", "Expected to decode Double");
        read.temperature = found->get<double>();
    }
    read.apiKeyHeaderName = JsonRead::optionalString(json, "apiKeyHeaderName");
    config = std::move(read);
}
