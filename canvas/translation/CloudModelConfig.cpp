/*
 * Converts a cloud model configuration to and from JSON, and hashes it for use in sets and maps. A
 * field table pairs each JSON key with a member, and small codec structs hold the write and read
 * rules for the identifier, the preset, the flag and the temperature. Presets are stored by name,
 * through the same two functions that other code can call.
 */
#include "canvas/translation/CloudModelConfig.h"

#include "model/core/FieldTable.h"

QString rawValue(CloudModelPreset preset)
{
    // There is no default case, so a compiler that checks enum switches can point out a preset
    // added without a name. A value outside the enum gives a null string.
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
    // Comparing with rawValue() keeps the spelling in one place. A new preset has to join this
    // list too, or its stored name will not read back. Case counts: "openai" gives no preset.
    for (auto preset : { CloudModelPreset::openAI, CloudModelPreset::geminiCompat, CloudModelPreset::anthropicCompat,
             CloudModelPreset::custom, CloudModelPreset::openRouter }) {
        if (text == rawValue(preset))
            return preset;
    }
    return std::nullopt;
}

// Covers the same eight members that the defaulted equality compares, so equal configurations hash
// alike for the same seed. A member added to the struct should join here as well, or
// configurations differing only in it will collide.
size_t qHash(const CloudModelConfig &config, size_t seed)
{
    // An absent optional hashes as a marker no present value gives.
    const auto optionalHash = [](const auto &value) -> size_t { return value ? qHash(*value) ^ 0x9e37 : 0x51ed27; };
    return qHashMulti(seed, config.id, config.name, rawValue(config.preset), config.baseURL, config.model,
        optionalHash(config.temperature), config.enabled, optionalHash(config.apiKeyHeaderName));
}

namespace {

using nlohmann::json;

// Reads as JsonRead does, but names the record when it is no object at all.
struct ConfigReading : FieldTable::KeyedReading {
    static void requireObject(const json &value, const char *)
    {
        // The key argument goes unused: when the value is no object there is no single field to
        // report, so the error carries an empty key.
        if (!value.is_object())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, "", "Expected a cloud model configuration");
    }
};

// Upper case without braces; the nil identifier is the only one that reads as nil.
struct ConfigID {
    template <typename Json> static Json write(const QUuid &id)
    {
        return Json(id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    }
    static QUuid read(const json &value, const char *key)
    {
        const QString text = JsonRead::stringValue(value, key);
        const QUuid id = QUuid::fromString(text);
        // QUuid::fromString() answers unreadable text with the null identifier, so a null result
        // alone does not tell a failure from a stored nil. The text decides: "abc" throws, the
        // plain zeros read as nil, and the same zeros in braces throw.
        if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, key, "Invalid UUID string");
        return id;
    }
};

struct PresetName {
    template <typename Json> static Json write(CloudModelPreset preset) { return Json(rawValue(preset).toStdString()); }
    static CloudModelPreset read(const json &value, const char *key)
    {
        const QString text = JsonRead::stringValue(value, key);
        const auto preset = cloudModelPresetFromRawValue(text);
        if (!preset)
            StoredNaming::failUnknown(key, "CloudModelPreset", text);
        return *preset;
    }
};

struct Flag {
    template <typename Json> static Json write(bool value) { return Json(value); }
    static bool read(const json &value, const char *key)
    {
        // Nothing is converted: a stored 1 or "true" is refused and not taken for true.
        if (!value.is_boolean())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected to decode Bool");
        return value.get<bool>();
    }
};

struct Temperature {
    template <typename Json> static Json write(double value) { return Json(value); }
    static double read(const json &value, const char *key)
    {
        // Integers pass as well, so a stored 1 reads as 1.0, while a quoted "0.7" is refused.
        if (!value.is_number())
            throw JsonDecodingError(JsonDecodingError::Kind::typeMismatch, key, "Expected to decode Double");
        return value.get<double>();
    }
};

} // namespace

// The key strings are the stored format. Renaming a required one would make configurations written
// under the old key fail to read, whereas a C++ member can be renamed freely if its pointer here
// follows.
template <> struct StoredFields<CloudModelConfig> {
    using Family = ConfigReading;
    using T = CloudModelConfig;
    static constexpr const char *recordKey = "";
    static constexpr auto fields = std::tuple {
        FieldTable::required<ConfigID>("id", &T::id),
        FieldTable::required("name", &T::name),
        FieldTable::required<PresetName>("preset", &T::preset),
        FieldTable::required("baseURL", &T::baseURL),
        FieldTable::required("model", &T::model),
        FieldTable::required<Flag>("enabled", &T::enabled),
        FieldTable::optional<Temperature>("temperature", &T::temperature),
        FieldTable::optional("apiKeyHeaderName", &T::apiKeyHeaderName),
    };
};

GLIMMET_STORED_RECORD_CODERS(CloudModelConfig)
