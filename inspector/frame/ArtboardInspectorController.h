#pragma once

#include <QList>
#include <QUuid>
#include <memory>

class UndoCoordinator;
class VXCanvasViewModel;

// What the inspector column shows for the canvas selection, and the artboard
// inspector's own command, "Copy to All".
class ArtboardInspectorController
{
public:
    enum class PaneContent { noSelection, artboard, variant };

    ArtboardInspectorController(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo);

    // The variant inspector only when every selected artboard is a language variant;
    // nothing for an empty selection or one that names no artboard.
    [[nodiscard]] PaneContent paneContent() const;
    // The identifiers every editor is handed; the first names the artboard whose values
    // the controls show, the first in artboard order.
    [[nodiscard]] QList<QUuid> selectedIDs() const;

    [[nodiscard]] bool canCopyBackgroundToAll() const;
    // The first selected artboard's background onto every other artboard, variants
    // included, as one step "Copy Background" (registered even when nothing differed).
    void copyBackgroundToAll();

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
};
