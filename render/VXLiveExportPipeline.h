#pragma once

#include <memory>

class RenderEngineAPI;
class RenderEngineCore;
class VXRenderExporter;

// Chunked export and live preview through one document's engine. Holds the engine
// weakly; the front end that owns it sets and clears `engineAPI`.
class VXLiveExportPipeline
{
public:
    VXLiveExportPipeline(std::weak_ptr<RenderEngineCore> core, std::shared_ptr<VXRenderExporter> exporter)
        : core(std::move(core))
        , exporter(std::move(exporter))
    {
    }

    std::weak_ptr<RenderEngineCore> core;
    std::shared_ptr<VXRenderExporter> exporter;
    RenderEngineAPI *engineAPI = nullptr;
};
