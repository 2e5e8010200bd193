/*
 * Copies the image of one display of a base device to chosen devices on the artboard's variants
 * and returns what changed. Each accepted target goes through ScreenImageWrites, and its image is
 * read before and after, because the setter may store something other than the image it was given.
 */
#include "canvas/writes/LocalizedScreenWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

std::shared_ptr<VXModelInstance> LocalizedScreenWrites::findLocalizedDevice(
    const VXArtboard &artboard, const QUuid &modelID)
{
    for (const auto &device : artboard.models()) {
        if (device->id() == modelID)
            return device;
    }
    return nullptr;
}

LocalizedScreenWrites::Applied LocalizedScreenWrites::applyScreenToLocalizations(
    const QUuid &artboardID, const QUuid &modelID, VXScreenRole role, const std::vector<LocalizedScreenTarget> &targets)
{
    const auto base = m_viewModel.artboard(artboardID);
    // A variant cannot be the origin: the result is then empty and no target is touched.
    if (!base || base->variation())
        return {};
    const auto baseDevice = findLocalizedDevice(*base, modelID);
    if (!baseDevice)
        return {};
    const std::optional<QUrl> url = baseDevice->screenImageURL(role);
    Applied applied;
    for (const LocalizedScreenTarget &target : targets) {
        const auto artboard = m_viewModel.artboard(target.artboardID);
        // Targets that are gone or belong to another artboard are skipped without stopping the
        // rest.
        if (!artboard || artboard->parentID() != artboardID)
            continue;
        const auto device = findLocalizedDevice(*artboard, target.modelID);
        if (!device)
            continue;
        const std::optional<QUrl> previous = device->screenImageURL(role);
        if (previous == url)
            continue;
        ScreenImageWrites(m_viewModel).setScreenImage(url, target.modelID, target.artboardID, role);
        // A base image whose file is gone makes the setter clear the device's image:
        // recorded so that undo brings it back, though not counted as updated.
        const std::optional<QUrl> now = device->screenImageURL(role);
        // A device that had no image and is handed a missing file ends as it began, so it gets no
        // undo entry.
        if (now == previous)
            continue;
        applied.replaced.emplace_back(target, previous);
        // When the base display is empty, url is empty too, and a target cleared to match it
        // counts as updated.
        if (now == url)
            ++applied.updatedCount;
    }
    return applied;
}
