/*
 * Edits the devices on artboards and routes the device commands to the undo coordinator. An edit
 * looks its device up by ID, does nothing when it is gone, changes the model and only then calls
 * syncAndPublish, so that the sync sees the finished change. A board's device list is copied,
 * changed and set back rather than edited in place. The selection, the active device and the open
 * inspector section live in the view model, and together they decide which device a command
 * reaches.
 */
#include "canvas/DeviceOperations.h"

#include "canvas/CanvasDeviceEditWillBegin.h"
#include "canvas/CanvasServices.h"
#include "canvas/SelectionOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/VariantOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/catalogs/ImagePixelSize.h"
#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "render/engine/RenderEngineAPI.h"

#include <QMimeData>
#include <cmath>

namespace {
const QString defaultAssetName = QStringLiteral("iPhone15ProMax");
// The one asset for which addDevice keeps a hinge angle.
const QString duoAssetName = QStringLiteral("iPhoneDuo");
const QString genericAssetName = QStringLiteral("Generic");
// The height of a generic device's screen plane, in metres.
constexpr float genericScreenHeight = 0.3f;

bool isFinite(Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// The format performDeviceCommand looks for before it accepts a paste; a pasteboard without it is
// refused.
const QString &DeviceOperations::devicePasteboardType()
{
    static const QString type = QStringLiteral("app.glimmet.device.v1");
    return type;
}

// Makes a new instance on each call, so two lists never share a device object.
std::vector<std::shared_ptr<VXModelInstance>> DeviceOperations::defaultDeviceList()
{
    return { std::make_shared<VXModelInstance>(defaultAssetName, VXModelTransforms::displayName(defaultAssetName)) };
}

QString DeviceOperations::uniqueInstanceLabel(const QString &label, const QStringList &among)
{
    // The leading :: reaches the free function; without it this method would call itself without
    // end.
    return ::uniqueInstanceLabel(label, among);
}

// Gives back both the artboard and the model or neither, so callers test the model alone and may
// then use the artboard.
DeviceOperations::Found DeviceOperations::find(const QUuid &modelID, const QUuid &artboardID) const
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

void DeviceOperations::syncAndPublish(const VXArtboard &artboard)
{
    UndoViewModelBridge(m_viewModel).syncAndAnnounce(artboard, UndoViewModelBridge::Announce::every);
}

void DeviceOperations::addDevice(const QString &assetName, const QUuid &artboardID, Float3 rotation, Float3 position,
    std::optional<Float3> scale, std::optional<float> hinge)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return;
    QStringList labels;
    for (const auto &model : artboard->models())
        labels << model->instanceLabel();
    auto device = std::make_shared<VXModelInstance>(
        assetName, uniqueInstanceLabel(VXModelTransforms::displayName(assetName), labels));
    device->setRotationEuler(rotation);
    device->setPositionOffset(position);
    if (scale)
        device->setScale(*scale);
    // A hinge of 200 is stored as 180 and one of -5 as 0. NaN has to be caught first, as clamp
    // does not stop it. Another asset gets no angle even when one is given.
    if (assetName == duoAssetName && hinge && std::isfinite(*hinge))
        device->setHingeAngleDeg(std::clamp(*hinge, 0.0f, 180.0f));
    else
        device->setHingeAngleDeg(std::nullopt);
    // The device joins at the end, so on a board that already has devices the first one, which
    // activeDeviceModelID falls back to, stays the same.
    auto models = artboard->models();
    models.push_back(std::move(device));
    artboard->setModels(std::move(models));
    syncAndPublish(*artboard);
    SelectionOperations(m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
}

void DeviceOperations::removeDevice(const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    auto models = artboard->models();
    // find took the model from this same list, so the search by pointer succeeds; erasing at end()
    // would be undefined.
    models.erase(std::find(models.begin(), models.end(), model));
    artboard->setModels(std::move(models));
    syncAndPublish(*artboard);
    // A base board hands the removal on to its variants; one made on a variant is not passed on.
    if (!artboard->variation())
        VariantOperations(m_viewModel).propagateToVariants(artboardID);
    SelectionOperations(m_viewModel).setSelection({ VXSelection::artboard(artboardID) });
}

void DeviceOperations::setDeviceScale(float scale, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    // One factor for all three axes, which also replaces any uneven scale given to addDevice.
    model->setScale({ scale, scale, scale });
    syncAndPublish(*artboard);
}

// The member pointer picks the one component to replace: with a rotation of (10, 20, 30),
// &Float3::y and 45, the result is (10, 45, 30).
void DeviceOperations::setDeviceRotationAxis(
    float value, float Float3::*axis, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    Float3 rotation = model->rotationEuler();
    rotation.*axis = value;
    // Observers hear the edit even when the value stays: the inspector re-reads it.
    if (rotation == model->rotationEuler())
        model->registrar().withMutation("rotationEuler", [] {});
    else
        model->setRotationEuler(rotation);
    syncAndPublish(*artboard);
}

void DeviceOperations::setDeviceOffsetAxis(
    float value, float Float3::*axis, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    Float3 offset = model->positionOffset();
    offset.*axis = value;
    // As for the rotation, an unchanged offset is announced by hand in place of the setter call.
    if (offset == model->positionOffset())
        model->registrar().withMutation("positionOffset", [] {});
    else
        model->setPositionOffset(offset);
    syncAndPublish(*artboard);
}

void DeviceOperations::setDeviceStyle(VXDeviceStyle style, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    // Choosing the style already set keeps a custom overlay, such as one from setBezelSize; a real
    // change drops it.
    if (model->deviceStyle() != style) {
        // The generic device's plane follows its screenshot, whatever the style.
        if (model->assetName() != genericAssetName)
            model->setDynamicOverlayConfig(std::nullopt);
        model->setDeviceStyle(style);
    }
    syncAndPublish(*artboard);
}

void DeviceOperations::setClayColor(const Color &color, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    model->setClayColor(color);
    syncAndPublish(*artboard);
}

void DeviceOperations::setBezelSize(float bezelSize, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    // Starting from the effective config keeps its other values, such as the screen size, while
    // the bezel changes; the result becomes the device's own config.
    auto config = model->effectiveOverlayConfig();
    config.bezelSize = bezelSize;
    model->setDynamicOverlayConfig(config);
    syncAndPublish(*artboard);
}

void DeviceOperations::fixDeviceForScreenImage(const QUuid &modelID, const QUuid &artboardID, const QUrl &imageURL)
{
    // An unreadable image or one with a side of zero leaves the plane as it was. The height check
    // also keeps the division below from dividing by zero.
    const auto pixels = imagePixelSize(imageURL);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0)
        return;
    const auto [artboard, model] = find(modelID, artboardID);
    if (!model)
        return;
    auto config = model->effectiveOverlayConfig();
    // The height is fixed and the width follows the aspect: 600 by 1200 pixels gives a plane of
    // 0.15 by 0.3, and 1200 by 600 gives 0.6 by 0.3.
    config.size = { genericScreenHeight * (float(pixels->width) / float(pixels->height)), genericScreenHeight };
    model->setDynamicOverlayConfig(config);
    syncAndPublish(*artboard);
}

// Returns the earlier callouts of each device it restyles, in the form setCallouts takes to put
// them back.
std::vector<DeviceOperations::CalloutStyleSnapshot> DeviceOperations::applyCalloutStyleToAll(
    const VXCallout::Style &style)
{
    std::vector<CalloutStyleSnapshot> snapshots;
    for (const auto &artboard : m_viewModel.artboards()) {
        // Variants follow their base artboard through propagation.
        if (artboard->variation())
            continue;
        bool touched = false;
        for (const auto &model : artboard->models()) {
            auto callouts = model->callouts();
            if (callouts.empty())
                continue;
            // Stored before the loop below restyles the copy; afterwards the old style would be
            // lost.
            snapshots.push_back({ artboard->id(), model->id(), callouts });
            for (auto &callout : callouts)
                callout.applyStyle(style, model->assetName());
            model->setCallouts(callouts);
            touched = true;
        }
        // Once per board: two devices with callouts give two snapshots but one sync.
        if (touched)
            syncAndPublish(*artboard);
    }
    return snapshots;
}

// Works in two passes, first setting all the callouts and then syncing each touched board once, so
// no board is published half restored. Snapshots of devices removed since are skipped.
void DeviceOperations::setCallouts(const std::vector<CalloutStyleSnapshot> &snapshots)
{
    QList<QUuid> touched;
    for (const auto &snapshot : snapshots) {
        const auto [artboard, model] = find(snapshot.modelID, snapshot.artboardID);
        if (!model)
            continue;
        model->setCallouts(snapshot.callouts);
        if (!touched.contains(artboard->id()))
            touched << artboard->id();
    }
    for (const QUuid &id : std::as_const(touched)) {
        if (const auto artboard = m_viewModel.artboard(id))
            syncAndPublish(*artboard);
    }
}

bool DeviceOperations::canPerformDeviceCommand() const
{
    return !m_viewModel.canvasDeviceControlsDismissed()
        && m_viewModel.inspectorActiveSection() == VXDetailSection::transform
        && SelectionOperations(m_viewModel).selectedArtboard() && !m_viewModel.activeTextBlockID()
        && !m_viewModel.activeImageBlockID();
}

// The active device counts only while it is on this board. When it was removed or belongs to
// another board the first device is used, and an empty board gives none.
std::optional<QUuid> DeviceOperations::activeDeviceModelID(const QUuid &artboardID) const
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return std::nullopt;
    const auto &models = artboard->models();
    if (const auto &active = m_viewModel.activeDeviceSelection(); active && active->artboardID == artboardID) {
        for (const auto &model : models) {
            if (model->id() == active->modelID)
                return model->id();
        }
    }
    if (models.empty())
        return std::nullopt;
    return models.front()->id();
}

void DeviceOperations::activateDevice(const std::optional<QUuid> &modelID, const QUuid &artboardID)
{
    // A missing ID, or one that is not on the board, clears the active device but leaves the
    // active text and image blocks alone.
    if (!modelID || !find(*modelID, artboardID).model) {
        m_viewModel.setActiveDeviceSelection(std::nullopt);
        return;
    }
    m_viewModel.setCanvasDeviceControlsDismissed(false);
    m_viewModel.setActiveDeviceSelection(DeviceSelection { artboardID, *modelID });
    // canPerformDeviceCommand refuses while either block is active, so both give way to the
    // device.
    m_viewModel.setActiveTextBlockID(std::nullopt);
    m_viewModel.setActiveImageBlockID(std::nullopt);
}

// Brings about what canPerformDeviceCommand asks for: the board selected, the controls shown, no
// active block and the transform section open. A device that is gone changes nothing.
void DeviceOperations::selectDevice(const DeviceSelection &device)
{
    if (!find(device.modelID, device.artboardID).model)
        return;
    SelectionOperations(m_viewModel).setSelection({ VXSelection::artboard(device.artboardID) });
    activateDevice(device.modelID, device.artboardID);
    m_viewModel.setInspectorActiveSection(VXDetailSection::transform);
}

std::optional<DeviceSelection> DeviceOperations::canvasDeviceSelection() const
{
    if (m_viewModel.canvasDeviceControlsDismissed()
        || m_viewModel.inspectorActiveSection() != VXDetailSection::transform)
        return std::nullopt;
    const auto selected = SelectionOperations(m_viewModel).selectedArtboard();
    // Variants offer no device on the canvas, and setGuardedVector turns down edits to them as
    // well.
    if (!selected || selected->variation())
        return std::nullopt;
    const auto modelID = activeDeviceModelID(selected->id());
    if (!modelID)
        return std::nullopt;
    return DeviceSelection { selected->id(), *modelID };
}

// The result tells whether the command was taken, not whether it changed anything: a paste onto a
// variant returns true and does nothing.
bool DeviceOperations::performDeviceCommand(DeviceCommand command, QMimeData &pasteboard)
{
    // A paste is judged by the pasteboard alone, so it is taken even with another inspector
    // section open.
    if (command == DeviceCommand::paste) {
        if (!pasteboard.formats().contains(devicePasteboardType()))
            return false;
    } else if (!canPerformDeviceCommand()) {
        return false;
    }
    CanvasDeviceEditWillBegin::post(m_viewModel);
    // Read after the notice, so a selection changed by it is the one used. A paste skipped
    // canPerformDeviceCommand, so there may be no board here.
    const auto selected = SelectionOperations(m_viewModel).selectedArtboard();
    const auto coordinator = m_viewModel.undoCoordinator();
    if (!selected)
        return true;
    const bool variant = selected->variation().has_value();
    if (command == DeviceCommand::paste) {
        if (!variant)
            coordinator->pasteDevice(pasteboard, selected->id());
        return true;
    }
    const auto modelID = activeDeviceModelID(selected->id());
    if (!modelID)
        return true;
    const auto beep = [] {
        if (const auto &sound = CanvasServices::current().beep)
            sound();
    };
    switch (command) {
    case DeviceCommand::cut:
        if (variant)
            break;
        // The device is deleted only once its copy succeeded; otherwise it would be gone with
        // nothing to paste back.
        if (coordinator->copyDevice(*modelID, selected->id(), pasteboard))
            coordinator->deleteDevice(*modelID, selected->id());
        else
            beep();
        break;
    case DeviceCommand::copy:
        // Copying leaves the board as it is, so unlike the other commands here it also works on a
        // variant.
        if (!coordinator->copyDevice(*modelID, selected->id(), pasteboard))
            beep();
        break;
    case DeviceCommand::duplicate:
        if (!variant)
            coordinator->duplicateDevice(*modelID, selected->id());
        break;
    case DeviceCommand::deleteDevice:
        if (!variant)
            coordinator->deleteDevice(*modelID, selected->id());
        break;
    case DeviceCommand::paste:
        break;
    }
    return true;
}

void DeviceOperations::setDevicePositionOffset(Float3 offset, const DeviceSelection &device)
{
    setGuardedVector(offset, device, false);
}

void DeviceOperations::setDeviceRotationEuler(Float3 rotation, const DeviceSelection &device)
{
    setGuardedVector(rotation, device, true);
}

// Sets the rotation or the position as a whole. Unlike the per-axis setters it refuses variants
// and stays silent when the value is unchanged.
void DeviceOperations::setGuardedVector(Float3 value, const DeviceSelection &device, bool rotation)
{
    // One NaN or infinite component turns the whole vector down. The equality test below would not
    // stop NaN, which equals nothing, itself included.
    if (!isFinite(value))
        return;
    const auto artboard = m_viewModel.artboard(device.artboardID);
    if (!artboard || artboard->variation())
        return;
    const auto [found, model] = find(device.modelID, device.artboardID);
    if (!model)
        return;
    if ((rotation ? model->rotationEuler() : model->positionOffset()) == value)
        return;
    if (rotation)
        model->setRotationEuler(value);
    else
        model->setPositionOffset(value);
    syncAndPublish(*artboard);
}
