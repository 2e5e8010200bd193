/*
 * Puts an image on one display of a device, or clears it, and brings all that depends on it into
 * line. The steps run in order: drop the pending import, check the file, fit a generic device,
 * store the URL, recut the callout images, tell the engine and announce the artboard. An unknown
 * artboard or device ends the call before anything changes.
 */
#include "canvas/writes/ScreenImageWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/CalloutCropTracker.h"
#include "canvas/writes/DeviceWrites.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "render/engine/RenderEngineAPI.h"

#include <QFileInfo>

void ScreenImageWrites::setScreenImage(
    const std::optional<QUrl> &url, const QUuid &modelID, const QUuid &artboardID, VXScreenRole role)
{
    const auto board = m_viewModel.artboard(artboardID);
    if (!board)
        return;
    const auto &models = board->models();
    const auto found = std::find_if(models.begin(), models.end(), [&](const auto &m) { return m->id() == modelID; });
    if (found == models.end())
        return;
    // Holding its own pointer keeps the device alive even if the artboard's device list changes
    // during the calls below.
    const auto model = *found;
    // Dropped before the checks below, so the pending import goes even when the image turns out to
    // be unchanged.
    m_viewModel.removeScreenImportRequest(ScreenImportTarget { artboardID, modelID, role });

    std::optional<QUrl> image = url;
    // Only local files are looked up on disk; other URLs are stored unchecked.
    if (image && image->isLocalFile() && !QFileInfo::exists(image->toLocalFile())) {
        m_viewModel.presentImageProcessingError(ImageProcessingError::invalidFile(
            QStringLiteral("The selected image could not be loaded because the file is missing. Please re-import "
                           "the image.")));
        image.reset();
    }
    // Compared after the file check: a missing file on an already empty display reports the error
    // and stops here.
    if (image == model->screenImageURL(role))
        return;
    if (role == VXScreenRole::primary && image && model->assetName() == QLatin1String("Generic"))
        DeviceWrites(m_viewModel).fixDeviceForScreenImage(modelID, artboardID, *image);
    if (role == VXScreenRole::primary)
        model->setScreenImageURL(image);
    else
        model->setCoverScreenImageURL(image);

    // A replaced crop stays on disk: undo may bring back callouts that name it. The crops
    // no open document names are removed at quit.
    auto callouts = model->callouts();
    // Clearing the primary display skips this step, so its callouts keep their images; clearing
    // the cover display empties those of its callouts.
    if (!callouts.empty() && (image || role == VXScreenRole::cover)) {
        for (auto &callout : callouts) {
            if (callout.screenRole != role)
                continue;
            callout.imageURL = image ? CalloutCropTracker::writeCalloutImage(*image, callout.sourceRect) : std::nullopt;
        }
        model->setCallouts(callouts);
    }
    // A new picture keeps the old one on screen until it has loaded; a cleared display
    // turns plain at once.
    if (const auto &engine = m_viewModel.engine()) {
        if (image)
            engine->invalidateScreenImage(modelID, artboardID, role);
        else
            engine->reloadScreenImage(modelID, artboardID, role);
    }
    m_viewModel.artboardChangeSubject().send(artboardID);
}
