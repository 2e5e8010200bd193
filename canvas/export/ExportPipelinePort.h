#pragma once

#include "render/export/VXLiveExportPipeline.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class RenderEngineAPI;

// The two calls the sheets make of a document's live export pipeline. Tests hand in
// their own; the studio window wraps the document's engine.
struct ExportPipelinePort {
    using Artboards = VXLiveExportPipeline::Artboards;

    std::function<QCoro::Task<QStringList>(Artboards, QString, VXLiveExportPipeline::ExportOptions)> exportArtboards;
    std::function<QCoro::Task<void>(Artboards, VXLiveExportPipeline::PreviewOptions)> renderPreviews;

    // The engine's own pipeline; a port whose calls fail (export) or deliver nothing
    // (preview) when the engine is gone or has none.
    [[nodiscard]] static ExportPipelinePort forEngine(const std::shared_ptr<RenderEngineAPI> &engine);
};
