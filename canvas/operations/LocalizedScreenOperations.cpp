/*
 * Finds the devices in an artboard's language variants that follow a given base device, and
 * narrows them to those showing a different image. The second query runs the first and compares
 * the image for the same screen role. Both only read, and return identifier pairs of artboard and
 * device rather than pointers. The toast is separate and takes its count from the caller.
 */
#include "canvas/operations/LocalizedScreenOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/writes/LocalizedScreenWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QCoreApplication>

namespace {

// A cover screen is offered only if both the base device and its counterpart have this asset name.
const QString foldableAssetName = QStringLiteral("iPhoneDuo");

} // namespace

// Gives at most one target per language variant, in the order of the view model's artboards. A
// variant passed as the artboard yields an empty list, as does a device that is not found.
std::vector<LocalizedScreenTarget> LocalizedScreenOperations::localizedScreenTargets(
    const QUuid &artboardID, const QUuid &modelID, VXScreenRole role) const
{
    const auto base = m_viewModel.artboard(artboardID);
    if (!base || base->variation())
        return {};
    const auto device = LocalizedScreenWrites::findLocalizedDevice(*base, modelID);
    if (!device || (role == VXScreenRole::cover && device->assetName() != foldableAssetName))
        return {};
    std::vector<LocalizedScreenTarget> targets;
    for (const auto &variant : m_viewModel.artboards()) {
        const auto &variation = variant->variation();
        // The parent alone is not enough: variations of another kind are passed over too.
        if (variant->parentID() != artboardID || !variation || variation->kind != VXVariationKind::language)
            continue;
        const auto &models = variant->models();
        // Counterparts are matched by the base device they come from, not by their position in the
        // list.
        const auto match = std::ranges::find_if(
            models, [&](const auto &candidate) { return candidate->sourceModelID() == device->id(); });
        if (match == models.end())
            continue;
        // Checked again for the counterpart, as its asset may differ from the base device's.
        if (role == VXScreenRole::cover && (*match)->assetName() != foldableAssetName)
            continue;
        targets.push_back({ variant->id(), (*match)->id() });
    }
    return targets;
}

// Compares URLs, not picture contents. Two devices without an image count as equal; if only one of
// them has an image, the target is outdated.
std::vector<LocalizedScreenTarget> LocalizedScreenOperations::outdatedLocalizedScreenTargets(
    const QUuid &artboardID, const QUuid &modelID, VXScreenRole role) const
{
    std::optional<QUrl> baseImage;
    if (const auto base = m_viewModel.artboard(artboardID)) {
        if (const auto device = LocalizedScreenWrites::findLocalizedDevice(*base, modelID))
            baseImage = device->screenImageURL(role);
    }
    std::vector<LocalizedScreenTarget> outdated;
    for (const LocalizedScreenTarget &target : localizedScreenTargets(artboardID, modelID, role)) {
        std::optional<QUrl> image;
        if (const auto artboard = m_viewModel.artboard(target.artboardID)) {
            if (const auto device = LocalizedScreenWrites::findLocalizedDevice(*artboard, target.modelID))
                image = device->screenImageURL(role);
        }
        if (image != baseImage)
            outdated.push_back(target);
    }
    return outdated;
}

void LocalizedScreenOperations::postLocalizationsUpdatedToast(int count)
{
    StudioToastRequest toast;
    toast.title = count == 1
        ? QCoreApplication::translate("LocalizedScreenOperations", "Updated 1 localization")
        : QCoreApplication::translate("LocalizedScreenOperations", "Updated %1 localizations").arg(count);
    toast.showsUndoHint = true;
    toast.symbol = QStringLiteral("photo.on.rectangle");
    toast.post();
}
