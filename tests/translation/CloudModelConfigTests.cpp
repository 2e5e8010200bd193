#include "canvas/translation/CloudModelConfig.h"
#include "model/core/JsonDecodingError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

CloudModelConfig sample()
{
    return { QUuid("{6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c}"), "Claude", CloudModelPreset::anthropicCompat,
        "https://api.anthropic.com", "claude-3-5-sonnet-latest", 0.3, true, QString("x-api-key") };
}

TEST(CloudModelConfig, RoundTripsWithAndWithoutItsOptionalFields)
{
    const CloudModelConfig full = sample();
    const nlohmann::json written = full;
    EXPECT_EQ(written.at("id"), "6F1C1C1E-8D8E-4F55-9A44-0C1F0F0A1B2C");
    EXPECT_EQ(written.at("preset"), "anthropicCompat");
    EXPECT_EQ(written.at("temperature"), 0.3);
    EXPECT_EQ(written.get<CloudModelConfig>(), full);

    CloudModelConfig bare = full;
    bare.temperature.reset();
    bare.apiKeyHeaderName.reset();
    const nlohmann::json bareJson = bare;
    EXPECT_FALSE(bareJson.contains("temperature"));
    EXPECT_FALSE(bareJson.contains("apiKeyHeaderName"));
    EXPECT_EQ(bareJson.get<CloudModelConfig>(), bare);

    nlohmann::json nulls = bareJson;
    nulls["temperature"] = nullptr;
    nulls["apiKeyHeaderName"] = nullptr;
    nulls["unknown"] = 3;
    EXPECT_EQ(nulls.get<CloudModelConfig>(), bare);
}

TEST(CloudModelConfig, ABadStoredObjectDoesNotDecode)
{
    const nlohmann::json good = sample();
    const std::vector<std::function<void(nlohmann::json &)>> spoil {
        [](nlohmann::json &j) { j.erase("enabled"); },
        [](nlohmann::json &j) { j["enabled"] = "yes"; },
        [](nlohmann::json &j) { j["preset"] = "azure"; },
        [](nlohmann::json &j) { j["id"] = "not-a-uuid"; },
        [](nlohmann::json &j) { j.erase("model"); },
        [](nlohmann::json &j) { j["temperature"] = "hot"; },
        [](nlohmann::json &j) { j = nlohmann::json::array(); },
    };
    for (const auto &change : spoil) {
        nlohmann::json bad = good;
        change(bad);
        EXPECT_THROW((void)bad.get<CloudModelConfig>(), JsonDecodingError) << bad.dump();
    }
}

TEST(CloudModelConfig, EveryFieldTakesPartInEquality)
{
    const CloudModelConfig a = sample();
    CloudModelConfig b = a;
    b.enabled = false;
    EXPECT_NE(a, b);
    b = a;
    b.temperature.reset();
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a), qHash(sample()));
    EXPECT_EQ(cloudModelPresetFromRawValue(u"openRouter"), CloudModelPreset::openRouter);
    EXPECT_EQ(cloudModelPresetFromRawValue(u"OpenRouter"), std::nullopt);
}

} // namespace
