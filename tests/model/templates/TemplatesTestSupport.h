/*
 * Builds the small artboards, devices and JSON records the template tests start from, and a
 * render-sync fake that logs its calls instead of rendering.
 */
#pragma once

#include "model/core/PresetRenderSync.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

// An artboard of the given pixel size with no content.
inline std::shared_ptr<VXArtboard> makeTestArtboard(float widthPx = 1206, float heightPx = 2622)
{
    VXArtboard::Init init;
    init.name = QStringLiteral("Board");
    // Sizes are pixels over 800: 1206 x 2622 gives 1.5075 x 3.2775, the size in the JSON record
    // below.
    init.size = { widthPx / 800.0f, heightPx / 800.0f };
    return VXArtboard::make(std::move(init));
}

inline std::shared_ptr<VXModelInstance> makeTestDevice(const QString &assetName, const QString &label)
{
    VXModelInstance::Properties p;
    p.assetName = assetName;
    p.instanceLabel = label;
    return std::make_shared<VXModelInstance>(std::move(p));
}

// Records what the render engine was asked.
class FakePresetRenderSync : public VXPresetRenderSync
{
public:
    void markPresetDirty(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation) override
    {
        // Only the address is kept, so the test must hold the artboard itself while it uses the
        // pointer.
        calls.push_back({ artboard.get(), disableAnimation });
    }
    std::vector<std::pair<VXArtboard *, bool>> calls;
};

// A minimal valid artboard record.
inline nlohmann::json artboardRecordJson()
{
    // Parsed anew on each call, so a caller may change its copy; the id is the same every time.
    return nlohmann::json::parse(R"({
      "id": "11111111-2222-3333-4444-555555555555",
      "name": "Home",
      "position": [0, 0, 0],
      "size": [1.5075, 3.2775],
      "background": { "color": { "hex": "#FF0000FF" } },
      "models": [],
      "textBlocks": []
    })");
}
