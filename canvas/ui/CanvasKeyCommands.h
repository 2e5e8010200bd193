#pragma once

#include "canvas/input/CanvasInputCallbacks.h"

#include <functional>
#include <memory>
#include <vector>

class CanvasBlockDrags;
class CanvasDeviceInteraction;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// The canvas's keys outside its editors: the arrows step the selection to the next
// artboard or nudge the selected device, and Delete removes the active device or block.
// The canvas view owns one. Main thread only.
class CanvasKeyCommands
{
public:
    struct Host {
        std::function<std::vector<std::shared_ptr<VXArtboard>>()> shownArtboards;
        // An open inline text or title editor keeps the keys.
        std::function<bool()> isTextEditing;
        std::function<bool()> isRenaming;
        // Delete during a title drag cancels it, as Escape does; false without one.
        std::function<bool()> cancelReorder;
        std::function<void()> updateFrameTimer;
    };

    CanvasKeyCommands(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
        CanvasDeviceInteraction &devices, CanvasBlockDrags &drags, Host host);

    // Within the selected artboard's size group first, then along every shown artboard,
    // left to right; the camera follows.
    void arrow(CanvasInputCallbacks::ArrowDirection direction);
    // False when no device can move.
    bool arrowOnDevice(double dx, double dy);
    // False when there was nothing to delete.
    bool deleteKey();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    CanvasDeviceInteraction &m_devices;
    CanvasBlockDrags &m_drags;
    Host m_host;
};
