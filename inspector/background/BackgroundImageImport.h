#pragma once

#include <QList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>

class UndoCoordinator;
class VXCanvasViewModel;

// The background editor's import of an image file as one undo step "Background Image".
// The file is copied and prepared off the main thread, so the step is registered once
// the import has set the image (redo then brings the image back); when the import fails
// only the fill-mode change made at once is registered, if it changed anything.
class BackgroundImageImport
{
public:
    // The file types the import offers; the view model refuses all but PNG, JPEG and HEIC.
    static inline const QString fileFilter = QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tif *.tiff)");

    static void start(const std::shared_ptr<VXCanvasViewModel> &viewModel, const std::shared_ptr<UndoCoordinator> &undo,
        const QList<QUuid> &artboardIDs, const QList<QUrl> &urls, std::function<void(bool applied)> finished = {});
};
