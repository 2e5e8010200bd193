#pragma once

#include "canvas/alerts/CanvasFileDragHold.h"
#include "platform/Cancellable.h"

#include <QList>
#include <QPointF>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class RenderEngineAPI;
class Scheduler;
class VXCanvasViewModel;
struct CanvasViewState;

// Files dragged over the canvas from another application: the artboard under the pointer
// is the drop target, highlighted, and takes the dropped images on its device. The window
// is not active meanwhile, so the engine is held rendering while the drag lasts and a
// moment after a drop while the image is placed. Main thread only.
class CanvasFileDrops
{
public:
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<void()> update;
    };
    // How long the engine keeps rendering after a drop.
    static constexpr std::chrono::milliseconds holdAfterDrop { 1500 };

    CanvasFileDrops(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
        std::shared_ptr<Scheduler> scheduler, Host host);
    // Gives back a hold still taken.
    ~CanvasFileDrops();

    void enter(QPointF at);
    void move(QPointF at);
    void leave();
    // Beside every artboard a drop is a drag that left.
    void drop(const QList<QUrl> &urls, QPointF at);

    [[nodiscard]] bool isHoldingEngine() const { return m_hold.isHolding(); }

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    std::shared_ptr<Scheduler> m_scheduler;
    Host m_host;
    CanvasFileDragHold m_hold;
    Cancellable m_holdEnd;
};
