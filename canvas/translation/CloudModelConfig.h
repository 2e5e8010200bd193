#pragma once

#include "model/core/StoredRecord.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// The provider family a configuration was made for. It does not choose how requests are
// sent: the base address does.
enum class CloudModelPreset { openAI, geminiCompat, anthropicCompat, custom, openRouter };

// "openAI", "geminiCompat", "anthropicCompat", "custom", "openRouter".
[[nodiscard]] QString rawValue(CloudModelPreset preset);
[[nodiscard]] std::optional<CloudModelPreset> cloudModelPresetFromRawValue(QStringView text);

// One configured cloud translation model. Its API key is never part of it: the keychain
// keeps it under an account made from the identifier.
struct CloudModelConfig {
    QUuid id;
    QString name {};
    CloudModelPreset preset = CloudModelPreset::custom;
    QString baseURL {};
    QString model {};
    std::optional<double> temperature {};
    bool enabled = true;
    std::optional<QString> apiKeyHeaderName {};

    friend bool operator==(const CloudModelConfig &, const CloudModelConfig &) = default;
};

size_t qHash(const CloudModelConfig &config, size_t seed = 0);
// {"id", "name", "preset", "baseURL", "model", "enabled"} and, when present, "temperature"
// and "apiKeyHeaderName". Reading requires the six, accepts the two optional ones absent
// or null, ignores other keys and throws JsonDecodingError otherwise.
GLIMMET_STORED_RECORD(CloudModelConfig)
