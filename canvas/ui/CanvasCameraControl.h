#pragma once

#include "canvas/view/CanvasCamera.h"

#include <QRectF>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class CanvasInlineTextEditing;
class CanvasTitleReorder;
class QWidget;
class VXArtboard;
struct ArtboardGroup;
struct CanvasViewState;

// The camera's commands (zoom a step, fit, the group's default viewport, a glide to the
// newest board) and the frame timer that animates them: it runs only while the camera
// moves, an entrance plays or a reorder's tiles glide, so that an idle canvas costs no
// CPU, and a frame of an entrance alone repaints only the entering boards. The canvas
// view owns one. Main thread only.
class CanvasCameraControl
{
public:
    struct Host {
        std::function<QRectF()> contentWorldBounds;
        std::function<const std::vector<ArtboardGroup> &()> artboardGroups;
        std::function<std::vector<std::shared_ptr<VXArtboard>>()> shownArtboards;
        // A frame in which only entering boards change: repaints where they do.
        std::function<void()> entranceFrame;
    };

    CanvasCameraControl(CanvasViewState &state, CanvasTitleReorder &titleReorder, CanvasInlineTextEditing &textEditing,
        QWidget &view, Host host);

    void zoom(int step);
    void zoomToFit();
    void flyToFit(const QRectF &worldRect);
    void resetToDefaultViewport();
    [[nodiscard]] CanvasCamera::Viewport defaultGroupViewport() const;
    // Glides to the last shown artboard at the current zoom.
    void focusLastVisibleArtboard();

    // One frame: the camera's bounds and animations, then a repaint of what they changed.
    void frameTick();
    void updateFrameTimer();
    [[nodiscard]] bool isFrameTimerActive() const { return m_frameTimer.isActive(); }

private:
    [[nodiscard]] bool isCameraMoving() const;

    CanvasViewState &m_state;
    CanvasTitleReorder &m_titleReorder;
    CanvasInlineTextEditing &m_textEditing;
    QWidget &m_view;
    Host m_host;
    QTimer m_frameTimer;
};
