#pragma once

#include "platform/Cancellable.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CanvasBlockInteraction;
class CanvasCameraControl;
class CanvasDeviceInteraction;
class CanvasEntrances;
class CanvasInlineTextEditing;
class CanvasShownBoards;
class CanvasTitleRenaming;
class CanvasTitleReorder;
class RenderEngineAPI;
class Scheduler;
class VXArtboard;
class VXCanvasViewModel;
struct CanvasViewState;

// What the canvas does when its screenshot group or its boards change: a new group ends
// what belonged to the old one and brings back its own viewport, the viewports of groups
// that are gone are dropped, new boards make their entrance (one the user made is glided
// to), and the camera's bounds follow the content. The canvas view owns one. Main thread
// only.
class CanvasGroupFollowing
{
public:
    // The canvas's interactions that a change of group ends, and the shown boards and
    // camera that follow it.
    struct Interactions {
        CanvasInlineTextEditing &textEditing;
        CanvasTitleRenaming &titleRenaming;
        CanvasTitleReorder &titleReorder;
        CanvasDeviceInteraction &devices;
        CanvasBlockInteraction &blocks;
        CanvasEntrances &entrances;
        CanvasShownBoards &shownBoards;
        CanvasCameraControl &cameraControl;
    };
    struct Host {
        std::function<RenderEngineAPI *()> engine;
        std::function<std::optional<QString>()> activeLanguage;
        std::function<std::vector<std::shared_ptr<VXArtboard>>()> shownArtboards;
        std::function<QRectF()> contentWorldBounds;
    };

    CanvasGroupFollowing(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
        std::shared_ptr<Scheduler> scheduler, Interactions interactions, Host host);

    // The current screenshot group, unless the camera shows it already.
    void showPreferredGroup();
    void artboardCountChanged(qsizetype count);
    void contentBoundsChanged();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    CanvasViewState &m_state;
    std::shared_ptr<Scheduler> m_scheduler;
    CanvasInlineTextEditing &m_textEditing;
    CanvasTitleRenaming &m_titleRenaming;
    CanvasTitleReorder &m_titleReorder;
    CanvasDeviceInteraction &m_devices;
    CanvasBlockInteraction &m_blocks;
    CanvasEntrances &m_entrances;
    CanvasShownBoards &m_shownBoards;
    CanvasCameraControl &m_cameraControl;
    Host m_host;
    Cancellable m_panToNewestTask;
};
