#include "model/package/AppStoreMetadataEntry.h"

#include "model/templates/VXArtboardSnapshotCoding.h"

#include <nlohmann/json.hpp>

using namespace SnapshotCoding;

template <typename Json> void to_json(Json &json, const AppStoreMetadataEntry &entry)
{
    json = Json::object();
    json["description"] = jsonString(entry.description);
    json["promotionalText"] = jsonString(entry.promotionalText);
    json["whatsNew"] = jsonString(entry.whatsNew);
}

void from_json(const nlohmann::json &json, AppStoreMetadataEntry &entry)
{
    requireObject(json, "metadata");
    entry.description = requireString(json, "description");
    entry.promotionalText = requireString(json, "promotionalText");
    entry.whatsNew = requireString(json, "whatsNew");
}

// Plain objects for code that works on nlohmann::json; ordered ones for files.
template void to_json(nlohmann::json &, const AppStoreMetadataEntry &);
template void to_json(nlohmann::ordered_json &, const AppStoreMetadataEntry &);
