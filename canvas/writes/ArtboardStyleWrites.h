#pragma once

#include "canvas/writes/ArtboardStyleState.h"

#include <QUuid>
#include <memory>
#include <utility>
#include <vector>

class VXArtboard;
class VXCanvasViewModel;

// The writes of a style copy between base artboards, below the undo layer: the copy with
// its record of changes, and the restore that undo and redo use.
class ArtboardStyleWrites
{
public:
    // What one copy did to one target.
    struct ArtboardStyleChange {
        QUuid artboardID;
        ArtboardStyleState before;
        ArtboardStyleState after;
    };
    // (source, target) pairs.
    using CopyRequest = std::vector<std::pair<QUuid, QUuid>>;
    // (artboard, state) pairs to write back.
    using RestoreList = std::vector<std::pair<QUuid, ArtboardStyleState>>;

    explicit ArtboardStyleWrites(VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    // The base artboard with that identifier; none for a variant or a missing one.
    [[nodiscard]] static std::shared_ptr<VXArtboard> baseArtboard(const VXCanvasViewModel &viewModel, const QUuid &id);
    // Changes the targets; one entry per target that changed, in request order. An
    // artboard that gives its style in the request never receives one.
    std::vector<ArtboardStyleChange> copyStyle(const CopyRequest &request);
    void applyStyleChanges(const RestoreList &states);

private:
    VXCanvasViewModel &m_viewModel;
};
