/*
 * Sets an image as the background of artboards and makes the change undoable by comparing
 * snapshots of their styles. One snapshot is taken before anything changes, one after the fill
 * mode is set, and one more when the import reports success.
 */
#include "inspector/background/BackgroundImageImport.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/DroppedFileOperations.h"
#include "canvas/undo/SelectedArtboardOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

namespace {

// Ids without an artboard are left out, so a snapshot may hold fewer entries than ids.
BackgroundEdits::StyleMap importedBackgroundStyles(const VXCanvasViewModel &viewModel, const QList<QUuid> &ids)
{
    BackgroundEdits::StyleMap styles;
    for (const QUuid &id : ids) {
        if (const auto artboard = viewModel.artboard(id))
            styles.insert(id, artboard->backgroundStyle());
    }
    return styles;
}

} // namespace

void BackgroundImageImport::start(const std::shared_ptr<VXCanvasViewModel> &viewModel,
    const std::shared_ptr<UndoCoordinator> &undo, const QList<QUuid> &artboardIDs, const QList<QUrl> &urls,
    std::function<void(bool)> finished)
{
    const auto before = importedBackgroundStyles(*viewModel, artboardIDs);
    // The import may finish after the document has closed; weak pointers keep it from prolonging
    // the life of either object.
    std::weak_ptr<VXCanvasViewModel> weakViewModel = viewModel;
    std::weak_ptr<UndoCoordinator> weakUndo = undo;
    // The fill mode changes at once, before the import starts: a refused file reports
    // its failure before setBackgroundImage returns.
    SelectedArtboardOperations(*viewModel).updateSelectedArtboards([](VXArtboard &artboard) {
        // A style is edited as a copy and has to be set back. Artboards without an image
        // background are left alone.
        auto style = artboard.backgroundStyle();
        if (auto *image = std::get_if<VXArtboardBackgroundStyle::Image>(&style.value)) {
            image->fill = FillMode::fill;
            artboard.setBackgroundStyle(style);
        }
    });
    const auto fillChanged = importedBackgroundStyles(*viewModel, artboardIDs);
    const auto register_
        = [weakViewModel, weakUndo, artboardIDs, before, fillChanged, finished = std::move(finished)](bool applied) {
              const auto vm = weakViewModel.lock();
              const auto coordinator = weakUndo.lock();
              if (vm && coordinator) {
                  // After a failure the earlier snapshot is used, so edits made while the import
                  // ran do not slip into this step.
                  const auto after = applied ? importedBackgroundStyles(*vm, artboardIDs) : fillChanged;
                  if (after != before) {
                      const QString name = QStringLiteral("Background Image");
                      coordinator->registerStep(
                          name, [before, after, name](UndoCoordinator &undoCoordinator, VXCanvasViewModel &) {
                              BackgroundEdits(undoCoordinator).restoreBackgroundStates(before, name, after);
                          });
                  }
              }
              // Reported even when the document is gone and no step could be registered.
              if (finished)
                  finished(applied);
          };
    DroppedFileOperations(*viewModel).setBackgroundImage(urls, artboardIDs, FillMode::fill, register_);
}
