#pragma once

#include "canvas/CanvasAccessibilityElement.h"
#include "canvas/input/CanvasDeviceAccessibility.h"
#include "canvas/input/CanvasDeviceMoveSession.h"
#include "canvas/input/CanvasDeviceMoveTarget.h"
#include "canvas/input/CanvasDeviceRotationSession.h"
#include "canvas/input/CanvasDeviceRotationTarget.h"
#include "render/devices/CanvasDeviceGeometry.h"
#include "render/devices/CanvasDeviceHit.h"
#include "render/devices/DeviceSelection.h"

#include <QColor>
#include <QCoreApplication>
#include <QPointF>
#include <QRectF>
#include <QUuid>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class RenderEngineAPI;
class UndoCoordinator;
class VXArtboard;
class VXCanvasViewModel;

// What the canvas does with the selected device: its handles (placed, painted, handed
// to assistive technologies), presses on them or on a device body, the move and
// rotation drags while the button is down, keyboard nudges and their cancellation.
class CanvasDeviceInteraction
{
    Q_DECLARE_TR_FUNCTIONS(CanvasDeviceInteraction)

public:
    // What the canvas tells about itself.
    struct Host {
        std::function<QRectF(const VXArtboard &)> tileRect;
        std::function<QRectF()> viewBounds;
        std::function<bool(const QUuid &artboardID)> isVisible;
        // An artboard reorder or an inline edit hides the device controls.
        std::function<bool()> hidesDeviceControls;
        std::function<RenderEngineAPI *()> engine;
        // Never null: the window's coordinator or the view model's own.
        std::function<UndoCoordinator *()> undoCoordinator;
        std::function<void()> stopCamera;
        std::function<void(Qt::CursorShape)> setCursor;
        // The window's background, behind the angle read-out of a turn.
        std::function<QColor()> windowColor;
    };
    // Stand-ins for the engine's device picking and geometry (tests, or a canvas without
    // a real engine). A stand-in hit has the geometry's projection.
    using HitTest = std::function<std::optional<QUuid>(const QUuid &artboardID, QPointF normalized)>;
    using GeometrySource
        = std::function<std::optional<CanvasDeviceGeometry>(const QUuid &artboardID, const QUuid &modelID)>;

    CanvasDeviceInteraction(std::shared_ptr<VXCanvasViewModel> viewModel, Host host);
    ~CanvasDeviceInteraction();

    void setHitTest(HitTest hitTest) { m_hitTest = std::move(hitTest); }
    void setGeometrySource(GeometrySource source) { m_geometrySource = std::move(source); }

    struct Selected {
        std::shared_ptr<VXArtboard> artboard;
        DeviceSelection selection;
        CanvasDeviceGeometry geometry;
    };
    [[nodiscard]] std::optional<Selected> selectedDeviceGeometry() const;
    [[nodiscard]] std::optional<CanvasDeviceMoveTarget> moveTarget() const;
    [[nodiscard]] std::vector<CanvasDeviceRotationTarget> rotationTargets() const;
    // Nearest first; may name a neighbour's device that spans into this tile.
    [[nodiscard]] std::vector<CanvasDeviceHit> hits(QPointF at) const;

    // Mouse-down on a rotation handle, then on the move handle: true when a drag began.
    bool beginRotation(QPointF at);
    bool beginMove(QPointF at);
    // Mouse-down on a device body: selects it; a press on the already selected device of
    // a base artboard may become a move once it travels 3 points. True when taken.
    bool pickDevice(QPointF at);
    // Mouse-dragged: true when a device interaction took the event.
    bool drag(QPointF to, Qt::KeyboardModifiers modifiers);
    // Mouse-up: true when a device interaction ended.
    bool mouseUp();
    // Escape and commands that must end device drags first: true when one was cancelled.
    bool endSessions();
    [[nodiscard]] bool isInteracting() const;
    // A move or rotation drag runs: navigation waits for it.
    [[nodiscard]] bool isDragging() const { return m_move || m_rotation; }

    // One keyboard step: points for a move, degrees for a spin or tilt.
    void nudge(double dx, double dy);
    void nudgeRotation(CanvasDeviceRotationKind kind, double dx, double dy);

    // The outline, the move and rotation handles and, during a rotation, its angles.
    void paint(QPainter &painter, bool dark, std::optional<QPointF> pointer) const;
    [[nodiscard]] std::vector<CanvasAccessibilityElement> accessibilityElements(
        const CanvasDeviceAccessibility::Actions &actions) const;

private:
    struct BodyDrag {
        CanvasDeviceHit hit;
        QPointF origin;
        QSizeF artboardSize;
        Float3 initialPosition;
    };
    [[nodiscard]] std::optional<DeviceSelection> canvasDeviceSelection() const;
    [[nodiscard]] std::optional<CanvasDeviceGeometry> geometry(const QUuid &artboardID, const QUuid &modelID) const;
    [[nodiscard]] bool hasImage(const QUuid &artboardID) const;
    // Begins the engine's fast device mode and gives the call that ends it.
    [[nodiscard]] std::function<void()> beginManipulation(const QUuid &artboardID) const;
    [[nodiscard]] std::optional<CanvasDeviceMoveTarget> moveTarget(const Selected &selected) const;
    void recordMove(const DeviceSelection &device, Float3 before, Float3 after) const;

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    Host m_host;
    HitTest m_hitTest;
    GeometrySource m_geometrySource;
    std::optional<BodyDrag> m_bodyDrag;
    std::unique_ptr<CanvasDeviceMoveSession> m_move;
    std::unique_ptr<CanvasDeviceRotationSession> m_rotation;
    bool m_suppressUntilUp = false;
};
