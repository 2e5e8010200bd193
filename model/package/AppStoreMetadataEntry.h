#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

// One language's App Store texts, as a document stores them.
struct AppStoreMetadataEntry {
    QString description;
    QString promotionalText;
    QString whatsNew;

    friend bool operator==(const AppStoreMetadataEntry &, const AppStoreMetadataEntry &) = default;
};

// {"description", "promotionalText", "whatsNew"}: all three written, all three required (JsonDecodingError).
template <typename Json> void to_json(Json &json, const AppStoreMetadataEntry &entry);
void from_json(const nlohmann::json &json, AppStoreMetadataEntry &entry);
