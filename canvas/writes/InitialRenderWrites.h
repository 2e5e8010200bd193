#pragma once

#include <QUuid>

class VXCanvasViewModel;

// The end of the first-render phase that follows opening a document, below the undo
// layer: the loading verbs end it, and the writes that take a board out of the document
// stop awaiting its first frame here.
class InitialRenderWrites
{
public:
    explicit InitialRenderWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    void dropPendingInitialRender(const QUuid &artboardID);
    void finishInitialRender();

private:
    VXCanvasViewModel &m_viewModel;
};
