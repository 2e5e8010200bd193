#pragma once

#include "canvas/blocks/ImageBlockFrame.h"
#include "canvas/blocks/ShapeBlockState.h"
#include "model/core/VXImageBlock.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class UndoCoordinator;

// Undo of a shape layer's geometry and recipe (the callers' names: "Change Fill", "Resize
// Shape", "Edit Shape", ...) and of an image's canvas resize ("Resize Image"). A step puts
// back the baked picture together with the recipe; it bakes nothing.
class ShapeBlockEdits
{
public:
    using State = ShapeBlockState;
    using Geometry = ImageBlockFrame;

    explicit ShapeBlockEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    [[nodiscard]] std::optional<State> captureShapeBlockState(const QUuid &artboardID, const QUuid &blockID) const;
    // Without undo and unclamped.
    void applyShapeBlockState(const State &state, const QUuid &artboardID, const QUuid &blockID);
    // Only the mutation's effect on the five captured fields counts.
    void editShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const std::function<void(VXImageBlock &)> &mutation);
    void resizeShapeBlock(const QUuid &artboardID, const QUuid &blockID, const QString &actionName, double x, double y,
        double scale, double aspect);
    // The shape step: writes `state` and registers the step that writes the state it replaced.
    void restoreShapeBlockState(
        const QUuid &artboardID, const QUuid &blockID, const State &state, const QString &actionName);
    void setImageGeometry(const QUuid &artboardID, const QUuid &blockID, const Geometry &geometry);
    void restoreImageGeometry(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const Geometry &apply, const Geometry &other);

private:
    void registerShapeStep(
        const QUuid &artboardID, const QUuid &blockID, const State &state, const QString &actionName);

    UndoCoordinator &m_coordinator;
};
