#pragma once

#include <QUuid>

class VXCanvasViewModel;

// The end of a block resize on the canvas: an image's new place and width as one "Resize
// Image" step, a shape's as one "Resize Shape" step (the recipe's aspect included), and the
// same geometry written without a step. Each writes, syncs the board and announces a base
// artboard; a missing artboard or block changes nothing.
class BlockResizeOperations
{
public:
    explicit BlockResizeOperations(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Through the undo coordinator; without one the geometry is still written.
    void commitImageResize(const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct);
    void commitShapeResize(
        const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct, double aspect);
    // No undo step; a shape also takes the aspect into its recipe.
    void resizeImageBlockLive(
        const QUuid &artboardID, const QUuid &blockID, double xPct, double yPct, double scalePct, double aspect);

private:
    VXCanvasViewModel &m_viewModel;
};
