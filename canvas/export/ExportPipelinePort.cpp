/*
 * Builds a port whose calls look the engine up anew each time through a weak pointer, so the port
 * does not keep the engine of a closed document alive. An engine that is not a RenderEngine counts
 * as absent.
 */
#include "canvas/export/ExportPipelinePort.h"

#include "render/core/LiveExportError.h"
#include "render/engine/RenderEngine.h"

namespace {

std::shared_ptr<VXLiveExportPipeline> pipelineOf(const std::weak_ptr<RenderEngineAPI> &weak)
{
    const auto engine = std::dynamic_pointer_cast<RenderEngine>(weak.lock());
    return engine ? engine->liveExport() : nullptr;
}

} // namespace

ExportPipelinePort ExportPipelinePort::forEngine(const std::shared_ptr<RenderEngineAPI> &engine)
{
    const std::weak_ptr<RenderEngineAPI> weak = engine;
    ExportPipelinePort port;
    port.exportArtboards = [weak](Artboards artboards, QString folder,
                               VXLiveExportPipeline::ExportOptions options) -> QCoro::Task<QStringList> {
        const auto pipeline = pipelineOf(weak);
        if (!pipeline)
            throw LiveExportError::coreUnavailable();
        // The local pointer lives in the coroutine and keeps the pipeline alive until the export
        // has ended, even if the engine goes away meanwhile.
        auto work = pipeline->exportArtboards(std::move(artboards), std::move(folder), std::move(options));
        co_return co_await work;
    };
    port.renderPreviews
        = [weak](Artboards artboards, VXLiveExportPipeline::PreviewOptions options) -> QCoro::Task<void> {
        if (const auto pipeline = pipelineOf(weak)) {
            auto render = pipeline->renderPreviews(std::move(artboards), std::move(options));
            co_await render;
        }
    };
    return port;
}
