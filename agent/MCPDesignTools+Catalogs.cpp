/*
 * Turns the size preset and device asset catalogs into JSON lists and wraps them as tool results,
 * without reading arguments or touching a document.
 */
#include "agent/MCPDesignTools+Catalogs.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/devices/VXModelTransforms.h"

namespace MCPDesignTools {

MCPToolResult designListSizePresets(const MCPToolCall &)
{
    return jsonContentResult(sizePresetList());
}

MCPToolResult designListDeviceAssets(const MCPToolCall &)
{
    return jsonContentResult(deviceAssetList());
}

nlohmann::json sizePresetSummary(const ArtboardSizePreset &preset)
{
    // A preset whose id implies no purpose is reported as a screenshot, so assetPurpose is filled
    // in for each entry.
    const auto purpose = AssetPurpose::inferred(preset.id).value_or(AssetPurpose::screenshot);
    return {
        { "id", utf8(preset.id) },
        { "label", utf8(preset.label) },
        { "width", preset.width },
        { "height", preset.height },
        { "assetPurpose", utf8(purpose.rawValue()) },
    };
}

nlohmann::json sizePresetList()
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto &preset : ArtboardSizePreset::all())
        list.push_back(sizePresetSummary(preset));
    return list;
}

nlohmann::json deviceAssetList()
{
    nlohmann::json list = nlohmann::json::array();
    // Nothing is sorted here: the list keeps the order knownAssetNames() returns, so the sorting
    // by name rests on that function.
    for (const QString &name : VXModelTransforms::knownAssetNames())
        list.push_back({ { "assetName", utf8(name) }, { "displayName", utf8(VXModelTransforms::displayName(name)) } });
    return list;
}

} // namespace MCPDesignTools
