/*
 * Applies a base device's screenshot to its language variants and registers one step for all the
 * devices that changed. The write hands back each changed device with its former image, which
 * becomes the undo side; the redo side is read from the devices afterwards. Undo and redo then run
 * the same loop over one list or the other.
 */
#include "canvas/undo/LocalizedScreenshotEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/LocalizedScreenWrites.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

namespace {

// The image each listed device is to show.
using Images = std::vector<LocalizedScreenWrites::Replaced>;

} // namespace

int LocalizedScreenshotEdits::applyScreenshotToLocalizations(const QUuid &artboardID, const QUuid &modelID,
    VXScreenRole role, const std::vector<LocalizedScreenTarget> &targets, const QString &actionName)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return 0;
    // `previous` lists the devices that changed, while `updatedCount` is the writer's own count
    // and is what the caller gets. The two can differ, so the test for a step looks at the list.
    auto [previous, updatedCount]
        = LocalizedScreenWrites(*viewModel).applyScreenToLocalizations(artboardID, modelID, role, targets);
    if (previous.empty())
        return 0;
    // Redo shows what applying left: the base image, or none where its file was missing.
    Images applied;
    // Reads each image back from its device, so `applied` has the same targets in the same order
    // as `previous`. A device that can't be found keeps an empty image. This has to run before
    // `previous` is moved into the step.
    for (const auto &[target, before] : previous) {
        std::optional<QUrl> image;
        if (const auto artboard = m_coordinator.findArtboard(target.artboardID)) {
            for (const auto &device : artboard->models()) {
                if (device->id() == target.modelID) {
                    image = device->screenImageURL(role);
                    break;
                }
            }
        }
        applied.emplace_back(target, image);
    }
    m_coordinator.registerSwapStep<Images>(actionName, std::move(previous), std::move(applied),
        [role](UndoCoordinator &, VXCanvasViewModel &vm, const Images &images) {
            for (const auto &[target, url] : images)
                ScreenImageWrites(vm).setScreenImage(url, target.modelID, target.artboardID, role);
            return true;
        });
    return updatedCount;
}
