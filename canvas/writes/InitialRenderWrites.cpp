/*
 * Ends the first-render phase when the last awaited artboard is dropped or a caller asks for it,
 * and reports the document ready unless it is still loading.
 */
#include "canvas/writes/InitialRenderWrites.h"

#include "canvas/VXCanvasViewModel.h"

void InitialRenderWrites::dropPendingInitialRender(const QUuid &artboardID)
{
    // When the removal reports false nothing ends, even if the list is already empty.
    if (m_viewModel.removePendingInitialRender(artboardID) && m_viewModel.pendingInitialRenderIDs().isEmpty())
        finishInitialRender();
}

void InitialRenderWrites::finishInitialRender()
{
    m_viewModel.cancelRenderPhaseTasks();
    m_viewModel.setShowRenderPhaseOverlay(false);
    m_viewModel.releaseThumbnailQueue();
    if (!m_viewModel.isLoading()) {
        m_viewModel.setLoadingProgress(1);
        m_viewModel.setLoadingStatus(QStringLiteral("Ready"));
    }
}
