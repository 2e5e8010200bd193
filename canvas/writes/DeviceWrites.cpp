/*
 * Edits the devices on an artboard and tracks which one is active. Edits look the device up by its
 * own and its artboard's identifier, change it, then sync and announce the artboard; when the
 * lookup fails, nothing is edited. Adding or removing a device also selects its artboard, while
 * activation changes only view state.
 */
#include "canvas/writes/DeviceWrites.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/writes/ArtboardSync.h"
#include "canvas/writes/SelectionWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"

#include <cmath>

namespace {
// The one asset for which addDevice() keeps a hinge angle.
const QString duoAssetName = QStringLiteral("iPhoneDuo");
// The height of a generic device's screen plane, in metres.
constexpr float genericScreenHeight = 0.3f;
} // namespace

// Both fields are filled or both are empty, so callers need to test only the model before using
// the artboard.
DeviceWrites::Found DeviceWrites::find(const QUuid &modelID, const QUuid &artboardID) const
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return {};
    for (const auto &model : artboard->models()) {
        if (model->id() == modelID)
            return { artboard, model };
    }
    return {};
}

void DeviceWrites::syncAndPublish(const VXArtboard &artboard)
{
    ArtboardSync(m_viewModel).syncAndAnnounce(artboard, ArtboardSync::Announce::every);
}

void DeviceWrites::addDevice(const QString &assetName, const QUuid &artboardID, Float3 rotation, Float3 position,
    std::optional<Float3> scale, std::optional<float> hinge)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    // The labels already on this artboard, against which the new device's label is made unique.
    QStringList labels;
    for (const auto &model : artboard->models())
        labels << model->instanceLabel();
    auto device = std::make_shared<VXModelInstance>(
        assetName, ::uniqueInstanceLabel(VXModelTransforms::displayName(assetName), labels));
    device->setRotationEuler(rotation);
    device->setPositionOffset(position);
    if (scale)
        device->setScale(*scale);
    // The finite check must precede the clamp, which would let NaN through. An angle of 200 is
    // stored as 180 and -10 as 0; NaN, infinity or any other asset leaves no angle.
    if (assetName == duoAssetName && hinge && std::isfinite(*hinge))
        device->setHingeAngleDeg(std::clamp(*hinge, 0.0f, 180.0f));
    else
        device->setHingeAngleDeg(std::nullopt);
    auto models = artboard->models();
    models.push_back(std::move(device));
    artboard->setModels(std::move(models));
    syncAndPublish(*artboard);
    SelectionWrites(m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
}

void DeviceWrites::removeDevice(const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    auto models = artboard->models();
    // The list is a copy, so the iterator has to come from it and not from the artboard. The
    // search cannot miss, since find() took the model from the same list.
    models.erase(std::find(models.begin(), models.end(), model));
    artboard->setModels(std::move(models));
    syncAndPublish(*artboard);
    if (!artboard->variation())
        VariantWrites(m_viewModel).propagateToVariants(artboardID);
    SelectionWrites(m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
}

void DeviceWrites::setBezelSize(float bezelSize, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    // Starts from the effective configuration so that the other overlay values in force are kept
    // when the whole is written back.
    auto config = model->effectiveOverlayConfig();
    config.bezelSize = bezelSize;
    model->setDynamicOverlayConfig(config);
    syncAndPublish(*artboard);
}

// No identifier, or one not found on the artboard, clears the active device and leaves the active
// blocks alone. A device that is found takes over from any active text or image block.
void DeviceWrites::activateDevice(const std::optional<QUuid> &modelID, const QUuid &artboardID)
{
    if (!modelID || !find(*modelID, artboardID).model) {
        m_viewModel.setActiveDeviceSelection(std::nullopt);
        return;
    }
    m_viewModel.setCanvasDeviceControlsDismissed(false);
    m_viewModel.setActiveDeviceSelection(DeviceSelection { artboardID, *modelID });
    m_viewModel.setActiveTextBlockID(std::nullopt);
    m_viewModel.setActiveImageBlockID(std::nullopt);
}

// Checked up front so that a missing device changes nothing; activateDevice() alone would clear
// the active one.
void DeviceWrites::selectDevice(const DeviceSelection &device)
{
    if (!find(device.modelID, device.artboardID).model)
        return;
    SelectionWrites(m_viewModel).setSelection({ VXSelection::artboard(device.artboardID) });
    activateDevice(device.modelID, device.artboardID);
    m_viewModel.setInspectorActiveSection(VXDetailSection::transform);
}

void DeviceWrites::fixDeviceForScreenImage(const QUuid &modelID, const QUuid &artboardID, const QUrl &imageURL)
{
    // An unreadable size or a side of zero stops here, which also keeps the division below from
    // dividing by zero.
    const auto pixels = imagePixelSize(imageURL);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return;
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    auto config = model->effectiveOverlayConfig();
    // The height is fixed and the width follows the image's proportions: 1000 by 2000 pixels gives
    // 0.15 by 0.3. The sides are converted to float first, as integer division would make that
    // ratio 0.
    config.size = { genericScreenHeight * (float(pixels->width) / float(pixels->height)), genericScreenHeight };
    model->setDynamicOverlayConfig(config);
    syncAndPublish(*artboard);
}
