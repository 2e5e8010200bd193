#pragma once

#include "platform/SimdTypes.h"

#include <QHash>
#include <QUuid>

class VXCanvasViewModel;

// Artboards put back where they stood, below the undo layer: the undo steps and the
// writes that lay out rows both leave the other artboards' places through here.
class ArtboardPositionWrites
{
public:
    explicit ArtboardPositionWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // Each listed artboard takes its position; a moved one is synced, not announced.
    void setArtboardPositions(const QHash<QUuid, Float3> &positions);

private:
    VXCanvasViewModel &m_viewModel;
};
