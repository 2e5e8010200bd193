#pragma once

#include "model/core/VXImageBlock.h"
#include "model/core/VXShapeKind.h"
#include "model/core/VXShapeRecipe.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class VXArtboard;
class VXCanvasViewModel;

// Shape blocks: adding one with its first baked picture, the shapes inspector's edits
// (repeated edits of one control merged into one undo step) and the bracket around a
// slider drag. Later bakes are the shape baker's: an edit changes the recipe's key.
class ShapeBlockOperations
{
public:
    using Mutation = std::function<void(VXImageBlock &)>;

    // Edits of one block under one action name less than this apart form one undo step.
    static constexpr qint64 coalescingWindowMs = 1000;

    explicit ShapeBlockOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Bakes off the main thread, then adds the block at the clamped frame as "Add Shape"
    // and makes it the active block. None when the artboard is missing (also when it went
    // away during the bake) or the bake failed (reported as an alert).
    [[nodiscard]] QCoro::Task<std::optional<QUuid>> addShape(VXShapeKind kind, QUuid artboardID,
        std::optional<VXShapeRecipe> recipe, double xPct, double yPct, double scalePct, double aspect);
    // The two halves of addShape, for a caller whose step holds more than the shape: the
    // block as baked, not yet on the artboard; then its insertion as "Add Shape".
    [[nodiscard]] QCoro::Task<std::optional<VXImageBlock>> bakeShape(VXShapeKind kind, QUuid artboardID,
        std::optional<VXShapeRecipe> recipe, double xPct, double yPct, double scalePct, double aspect);
    void insertShape(const VXImageBlock &block, const QUuid &artboardID);
    // The inspector's button: centred, as large as fits 40 % of the artboard.
    [[nodiscard]] QCoro::Task<std::optional<QUuid>> addShape(VXShapeKind kind, QUuid artboardID);

    // An inspector edit of a valid shape; setShapeNumber hands the value to the mutation.
    void setShapeProperty(
        const QUuid &artboardID, const QUuid &blockID, const QString &actionName, const Mutation &mutation);
    void setShapeNumber(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
        const std::function<void(VXImageBlock &, double)> &mutation, double value);
    // Without undo: only the mutation's effect on the ShapeBlockState is written.
    void applyShapeBlockChange(VXArtboard &artboard, const QUuid &blockID, const Mutation &mutation);

    void beginShapeInteraction(const QUuid &artboardID, const QUuid &blockID);
    // One undo step for what the drag changed; then the baker bakes the block for good.
    void endShapeInteraction(const QUuid &artboardID, const QUuid &blockID, const QString &actionName);

private:
    VXCanvasViewModel &m_viewModel;
};
