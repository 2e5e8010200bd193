#pragma once

#include <QUuid>
#include <utility>
#include <vector>

class UndoCoordinator;

// Undo of an artboard style pasted onto other artboards ("Copy Style"): one step that
// writes back every target's earlier style and, redone, its later one.
class ArtboardStyleEdits
{
public:
    explicit ArtboardStyleEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // (source, target) pairs; the number of artboards changed, none leaving no step.
    int pasteArtboardStyle(const std::vector<std::pair<QUuid, QUuid>> &pairs);

private:
    UndoCoordinator &m_coordinator;
};
