/*
 * Turns the callback-style image import into something a coroutine can await, by letting the
 * callback fulfil a promise.
 */
#include "agent/MCPDesignTools+ImageImport.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ScreenImageOperations.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace MCPDesignTools {

QCoro::Task<ImageImportProcessor::Result> importImage(std::shared_ptr<VXCanvasViewModel> viewModel, QString path)
{
    // Shared because QPromise can't be copied, and because the callback must keep it alive until
    // the import reports its result.
    auto promise = std::make_shared<QPromise<ImageImportProcessor::Result>>();
    QFuture<ImageImportProcessor::Result> future = promise->future();
    promise->start();
    ScreenImageOperations(*viewModel)
        .importImageFile(QUrl::fromLocalFile(path), ScreenImageOperations::screenImageMaxPixels,
            [promise](ImageImportProcessor::Result result) {
                promise->addResult(std::move(result));
                promise->finish();
            });
    co_return co_await future;
}

} // namespace MCPDesignTools
