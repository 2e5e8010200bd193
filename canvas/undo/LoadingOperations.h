#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "platform/Scheduler.h"

#include <QUuid>
#include <memory>

class SteppedTask;

// Opening a document: installing its artboards at once or in batches, and the
// first-render phase that follows, with its overlay and the pause of the thumbnail queue.
// The phase's end is a write below the undo layer (InitialRenderWrites).
class LoadingOperations
{
public:
    using ArtboardList = VXCanvasViewModel::ArtboardList;

    static constexpr int progressiveLoadThreshold = 11;
    static constexpr int loadBatchSize = 5;
    static constexpr std::chrono::milliseconds loadBatchPause { 10 };
    static constexpr std::chrono::milliseconds renderOverlayDelay { 250 };
    static constexpr std::chrono::milliseconds renderSafetyTimeout { 30000 };

    explicit LoadingOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The artboards read from disk: 11 or more load progressively, fewer at once.
    void installOpenedArtboards(ArtboardList artboards);
    void loadArtboardsProgressively(ArtboardList artboards);

    // Awaits the first frame of every base artboard of the group on screen.
    void beginInitialRenderTracking(const ArtboardList &artboards, bool showOverlay);
    // A board reported a rendered frame ("ArtboardDidRender").
    void markInitialRenderComplete(const QUuid &artboardID);
    void scheduleRenderOverlay();
    void scheduleRenderSafetyTimeout();

private:
    // `all` is shared by the steps: a copy per step would grow with the document.
    void runLoadStep(
        const std::shared_ptr<SteppedTask> &task, const std::shared_ptr<const ArtboardList> &all, qsizetype next);
    void installBatch(const ArtboardList &batch, qsizetype total);
    void finishLoad(const std::shared_ptr<SteppedTask> &task, const ArtboardList &all);
    void fixGenericDevices(const ArtboardList &artboards);
    void showRenderOverlayNow();

    VXCanvasViewModel &m_viewModel;
};
