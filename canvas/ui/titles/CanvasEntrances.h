#pragma once

#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class RenderEngineAPI;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;
struct EntranceFrame;

// The entrance of a new artboard's tile: it waits, plays, and once it has played the
// artboard is handed to the engine, which draws it from its first bake on. The canvas
// view owns one and passes on what each painted frame started, finished and drew.
// Main thread only.
class CanvasEntrances
{
public:
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<std::optional<QString>()> activeLanguage;
        std::function<void(const std::shared_ptr<VXArtboard> &)> prefetchBackground;
        std::function<void()> updateSpanPlan;
        std::function<void()> updateFrameTimer;
        std::function<void()> repaint;
    };

    // `context` runs the follow-up that stops the frames once every entrance is over.
    CanvasEntrances(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state, QObject &context, Host host);

    void start(const QUuid &id);
    void forget(const QUuid &id);
    void applyFrame(const EntranceFrame &frame, double now);

private:
    // A hidden or deleted artboard is only forgotten.
    void commit(const QUuid &id);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    QObject &m_context;
    Host m_host;
};
