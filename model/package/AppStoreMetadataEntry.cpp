#include "model/package/AppStoreMetadataEntry.h"

#include "model/templates/VXArtboardSnapshotCoding.h"

#include <nlohmann/json.hpp>

using namespace SnapshotCoding;

void to_json(nlohmann::json &json, const AppStoreMetadataEntry &entry)
{
    json = nlohmann::json::object();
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
