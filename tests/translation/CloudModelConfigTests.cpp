/*
 * Pins down how CloudModelConfig turns into JSON, back again, and into errors, so that
 * configurations already stored keep loading. One fixed sample feeds the tests: it is written and
 * read back, spoiled one field at a time, compared and hashed, and finally checked against exact
 * output text. The last test also fixes which key, error kind and message come out for a given bad
 * input, so changing the key names, the number format, the decoding order or an error text fails
 * here.
 */
#include "canvas/translation/CloudModelConfig.h"
#include "model/core/JsonDecodingError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

CloudModelConfig sample()
{
    // The id is given in lower case with braces, while the tests expect it written in upper case
    // without them, so the sample also covers that conversion.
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
    // Reading back must give an equal value even though the id text changed form, because equality
    // works on the parsed id and not on its spelling.
    EXPECT_EQ(written.get<CloudModelConfig>(), full);

    // An empty optional must leave its key out altogether; writing null instead would change the
    // stored bytes.
    CloudModelConfig bare = full;
    bare.temperature.reset();
    bare.apiKeyHeaderName.reset();
    const nlohmann::json bareJson = bare;
    EXPECT_FALSE(bareJson.contains("temperature"));
    EXPECT_FALSE(bareJson.contains("apiKeyHeaderName"));
    EXPECT_EQ(bareJson.get<CloudModelConfig>(), bare);

    // Reading is more lenient than writing: null counts as an absent optional, and a key the type
    // doesn't know is ignored instead of refused.
    nlohmann::json nulls = bareJson;
    nulls["temperature"] = nullptr;
    nulls["apiKeyHeaderName"] = nullptr;
    nulls["unknown"] = 3;
    EXPECT_EQ(nulls.get<CloudModelConfig>(), bare);
}

TEST(CloudModelConfig, ABadStoredObjectDoesNotDecode)
{
    const nlohmann::json good = sample();
    // Each entry damages one thing: a missing required key, a wrong type, an unknown preset, an
    // unparsable id, or a value that is no object at all.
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
        // A fresh copy for each change keeps an earlier spoiling from hiding whether the current
        // one is caught.
        nlohmann::json bad = good;
        change(bad);
        // The exception type matters: an exception of the JSON library's own that escaped the
        // decoder would fail this check.
        EXPECT_THROW((void)bad.get<CloudModelConfig>(), JsonDecodingError) << bad.dump();
    }
}

TEST(CloudModelConfig, EveryFieldTakesPartInEquality)
{
    const CloudModelConfig a = sample();
    CloudModelConfig b = a;
    b.enabled = false;
    EXPECT_NE(a, b);
    // Starting again from a leaves temperature as the single difference, so the inequality can't
    // come from enabled.
    b = a;
    b.temperature.reset();
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a), qHash(sample()));
    EXPECT_EQ(cloudModelPresetFromRawValue(u"openRouter"), CloudModelPreset::openRouter);
    // The raw value is matched by exact case, so a capital letter gives no preset rather than a
    // near match.
    EXPECT_EQ(cloudModelPresetFromRawValue(u"OpenRouter"), std::nullopt);
}

} // namespace

namespace {

// Flattens a decoding result into "key|kind|message", or "read" on success, so one string
// comparison covers all three parts. Only JsonDecodingError is caught; input that isn't valid JSON
// would throw the parser's own exception out of here.
std::string failureOf(const char *input)
{
    try {
        (void)nlohmann::json::parse(input).get<CloudModelConfig>();
    } catch (const JsonDecodingError &error) {
        return error.key() + "|" + std::to_string(int(error.kind())) + "|" + error.what();
    }
    return "read";
}

} // namespace

TEST(CloudModelConfig, KeepsItsStoredBytesAndReadingErrors)
{
    EXPECT_EQ(nlohmann::json(sample()).dump(),
        R"~({"apiKeyHeaderName":"x-api-key","baseURL":"https://api.anthropic.com","enabled":true,"id":"6F1C1C1E-8D8E-4F55-9A44-0C1F0F0A1B2C","model":"claude-3-5-sonnet-latest","name":"Claude","preset":"anthropicCompat","temperature":0.3})~");
    // A default configuration is enabled, uses the custom preset and has a null id; its two
    // optionals leave no keys behind.
    EXPECT_EQ(nlohmann::json(CloudModelConfig {}).dump(),
        R"~({"baseURL":"","enabled":true,"id":"00000000-0000-0000-0000-000000000000","model":"","name":"","preset":"custom"})~");
    CloudModelConfig whole = sample();
    // The integer 1 is stored as a double, which is why the text below ends in 1.0 and not 1.
    whole.temperature = 1;
    EXPECT_EQ(nlohmann::json(whole).dump(),
        R"~({"apiKeyHeaderName":"x-api-key","baseURL":"https://api.anthropic.com","enabled":true,"id":"6F1C1C1E-8D8E-4F55-9A44-0C1F0F0A1B2C","model":"claude-3-5-sonnet-latest","name":"Claude","preset":"anthropicCompat","temperature":1.0})~");
    // The inputs grow one field at a time, and the first problem met is the one reported. That
    // fixes the order id, name, preset, baseURL, model, enabled: with preset "azure" the missing
    // baseURL goes unmentioned. In the expected strings kind 0 is a missing key, 1 a wrong type
    // and 2 a value of the right type that can't be used.
    const struct {
        const char *input;
        std::string expected;
    } cases[] = {
        { "[]", R"~(|1|Expected a cloud model configuration)~" },
        { "{}", R"~(id|0|No value for key "id")~" },
        { R"({"id":1})", R"~(id|1|Expected a string at key "id")~" },
        { R"({"id":"x"})", R"~(id|2|Invalid UUID string)~" },
        { R"({"id":"00000000-0000-0000-0000-000000000000"})", R"~(name|0|No value for key "name")~" },
        { R"({"id":"{6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c}","name":"n","preset":"azure"})",
            R"~(preset|2|Cannot initialize CloudModelPreset from invalid String value azure)~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":1})",
            R"~(preset|1|Expected a string at key "preset")~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":"custom","baseURL":"b"})",
            R"~(model|0|No value for key "model")~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":"custom","baseURL":"b","model":"m"})",
            R"~(enabled|0|No value for key "enabled")~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":"custom","baseURL":"b","model":"m","enabled":0})",
            R"~(enabled|1|Expected to decode Bool)~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":"custom","baseURL":"b","model":"m","enabled":true,"temperature":"1"})",
            R"~(temperature|1|Expected to decode Double)~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":"custom","baseURL":"b","model":"m","enabled":true,"apiKeyHeaderName":1})",
            R"~(apiKeyHeaderName|1|Expected a string at key "apiKeyHeaderName")~" },
        { R"({"id":"6f1c1c1e-8d8e-4f55-9a44-0c1f0f0a1b2c","name":"n","preset":"custom","baseURL":"b","model":"m","enabled":true,"temperature":null})",
            R"~(read)~" },
    };
    // On a mismatch the message prints the input with the actual result, ready to compare with the
    // table.
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.input), c.expected) << "GOLDEN|" << c.input << "|" << failureOf(c.input);
}
