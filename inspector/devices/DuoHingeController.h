#pragma once

#include "platform/Cancellable.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class UndoCoordinator;
class VXCanvasViewModel;

// The foldable's hinge controls without their widgets: a typed angle, a reset, a slider
// click and a whole slider drag each become one undo step "Hinge Angle". A pose arriving
// while an angle is typed or dragged closes that edit first, so each keeps its own step.
class DuoHingeController
{
public:
    static constexpr float resetAngle = 90;

    DuoHingeController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID);
    ~DuoHingeController();

    // 180 for an absent or non-finite angle, else the stored one within 0…180.
    [[nodiscard]] double displayedAngle() const;
    // In the user's locale, with its tenth only where it has one: 90 and 112.5.
    [[nodiscard]] QString displayedText() const;
    [[nodiscard]] bool isDragging() const { return m_dragging; }

    // Outside a drag, one step per change.
    void setAngle(double degrees);
    void commitTyped(const QString &text);
    void reset();
    void beginDrag();
    void endDrag();
    // The view's commit of an angle still being typed, run before a pose on this device applies.
    void setCommitTyping(std::function<void()> commit) { m_commitTyping = std::move(commit); }

private:
    [[nodiscard]] std::optional<float> rawAngle() const;
    void write(float degrees);
    void registerChange(std::optional<float> from, std::optional<float> to);

    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    QUuid m_modelID;
    bool m_dragging = false;
    std::optional<float> m_dragStart;
    std::function<void()> m_commitTyping;
    Cancellable m_poseWatch;
};
