#pragma once

#include "canvas/CanvasBoardInputs.h"
#include "canvas/view/CanvasSpanPlan.h"
#include "canvas/view/CanvasSpanRows.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CanvasEntrances;
class CanvasPanoramaPrefetch;
class RenderEngineAPI;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// Which artboards the canvas shows, kept in step with the engine: a board that comes into
// the shown group and layer is registered and drawn, one that leaves is let go with its
// pending first render, its entrance and (outside the current group) its picture, and the
// engine's span plan and the panorama backgrounds follow. The canvas view owns one.
// Main thread only.
class CanvasShownBoards
{
public:
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<std::optional<QString>()> activeLanguage;
        std::function<std::vector<std::shared_ptr<VXArtboard>>()> shownArtboards;
        // A board input read here changed.
        CanvasBoardInputs::Changed inputsChanged;
    };

    CanvasShownBoards(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, CanvasEntrances &entrances,
        CanvasPanoramaPrefetch &panorama, Host host);

    // The shown set follows the current group and language layer; true where the span
    // plan went to the engine with it. `watched`: every board read before is watched
    // still, so that boards only appended since need not be read again under a watch.
    bool sync(bool watched = false);
    // What the last sync read of every board.
    [[nodiscard]] const CanvasBoardInputs &inputs() const { return m_inputs; }
    // Every shown board is registered and drawn anew, as on the first frame.
    void registerAll();
    void updateSpanPlan();
    // Tells the engine only the span entries that changed since it was last told, and
    // those of the boards in `fresh`, for a list that only grew. `watched` as for sync().
    void updateSpanPlanChanges(const QSet<QUuid> &fresh, bool watched);
    // The shown boards render again at the new quality.
    void renderQualityChanged();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    CanvasEntrances &m_entrances;
    CanvasPanoramaPrefetch &m_panorama;
    Host m_host;
    CanvasBoardInputs m_inputs;
    // What the engine was last told of each shown board.
    QHash<QUuid, CanvasSpanPlan::Entry> m_toldSpans;
    // The plan's rows, while only appended boards changed them.
    CanvasSpanRows m_spanRows;
};
