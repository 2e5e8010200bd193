/*
 * Changes devices in place and routes the device commands. The property setters look the device up
 * by its identifiers, do nothing when it is not found, write the value and then sync and publish
 * its artboard. They register no undo step themselves; DeviceEdits wraps the style and clay color
 * setters to get one. Cut, copy, paste, duplicate and delete go through the undo coordinator
 * instead, after performDeviceCommand has decided whether the command concerns a device at all.
 */
#include "canvas/undo/DeviceOperations.h"

#include "canvas/CanvasServices.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/clipboard/ArtboardClipboard.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/DeviceWrites.h"
#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "render/engine/RenderEngineAPI.h"

#include <QMimeData>
#include <cmath>

namespace {
const QString genericAssetName = QStringLiteral("Generic");

bool isFinite(Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

const QString &DeviceOperations::devicePasteboardType()
{
    return ArtboardClipboard::devicePasteboardType();
}

QString DeviceOperations::uniqueInstanceLabel(const QString &label, const QStringList &among)
{
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::uniqueInstanceLabel(label, among);
}

void DeviceOperations::setDeviceScale(float scale, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = DeviceWrites(m_viewModel).find(modelID, artboardID);
    if (!model)
        return;
    // One factor goes to all three axes, so any earlier uneven scale is replaced by a uniform one.
    model->setScale({ scale, scale, scale });
    DeviceWrites(m_viewModel).syncAndPublish(*artboard);
}

void DeviceOperations::setDeviceRotationAxis(
    float value, float Float3::*axis, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = DeviceWrites(m_viewModel).find(modelID, artboardID);
    if (!model)
        return;
    Float3 rotation = model->rotationEuler();
    // The member pointer picks the component and the other two keep their values. With &Float3::y
    // and 0.5, a rotation of (0.1, 0, 0) becomes (0.1, 0.5, 0).
    rotation.*axis = value;
    // Observers hear the edit even when the value stays: the inspector re-reads it.
    if (rotation == model->rotationEuler())
        model->registrar().withMutation("rotationEuler", [] {});
    else
        model->setRotationEuler(rotation);
    DeviceWrites(m_viewModel).syncAndPublish(*artboard);
}

void DeviceOperations::setDeviceOffsetAxis(
    float value, float Float3::*axis, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = DeviceWrites(m_viewModel).find(modelID, artboardID);
    if (!model)
        return;
    Float3 offset = model->positionOffset();
    offset.*axis = value;
    // As with the rotation, an unchanged offset is still announced through an empty mutation, and
    // the artboard is published in both cases.
    if (offset == model->positionOffset())
        model->registrar().withMutation("positionOffset", [] {});
    else
        model->setPositionOffset(offset);
    DeviceWrites(m_viewModel).syncAndPublish(*artboard);
}

void DeviceOperations::setDeviceStyle(VXDeviceStyle style, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = DeviceWrites(m_viewModel).find(modelID, artboardID);
    if (!model)
        return;
    // Choosing the style the device already has keeps its screen plane; only a real change clears
    // the override. The artboard is published either way.
    if (model->deviceStyle() != style) {
        // The generic device's plane follows its screenshot, whatever the style.
        if (model->assetName() != genericAssetName)
            model->setDynamicOverlayConfig(std::nullopt);
        model->setDeviceStyle(style);
    }
    DeviceWrites(m_viewModel).syncAndPublish(*artboard);
}

void DeviceOperations::setClayColor(const Color &color, const QUuid &modelID, const QUuid &artboardID)
{
    const auto [artboard, model] = DeviceWrites(m_viewModel).find(modelID, artboardID);
    if (!model)
        return;
    model->setClayColor(color);
    DeviceWrites(m_viewModel).syncAndPublish(*artboard);
}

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
            // The snapshot is taken before the loop below restyles the local list, so it holds the
            // callouts as they were. Devices without callouts get no snapshot.
            snapshots.push_back({ artboard->id(), model->id(), callouts });
            for (auto &callout : callouts)
                callout.applyStyle(style, model->assetName());
            model->setCallouts(callouts);
            touched = true;
        }
        // Published once, after all the artboard's devices have their new callouts, and not at all
        // when none of them had any.
        if (touched)
            DeviceWrites(m_viewModel).syncAndPublish(*artboard);
    }
    return snapshots;
}

// Takes the snapshots that applyCalloutStyleToAll returned and writes them back. Devices that no
// longer exist are skipped. Artboards are collected first and published once each: snapshots for
// two devices on A and one on B make three writes but two publishes.
void DeviceOperations::setCallouts(const std::vector<CalloutStyleSnapshot> &snapshots)
{
    QList<QUuid> touched;
    for (const auto &snapshot : snapshots) {
        const auto [artboard, model] = DeviceWrites(m_viewModel).find(snapshot.modelID, snapshot.artboardID);
        if (!model)
            continue;
        model->setCallouts(snapshot.callouts);
        if (!touched.contains(artboard->id()))
            touched << artboard->id();
    }
    for (const QUuid &id : std::as_const(touched)) {
        if (const auto artboard = m_viewModel.artboard(id))
            DeviceWrites(m_viewModel).syncAndPublish(*artboard);
    }
}

// A selected variant passes this test, which is what lets a device be copied from one.
// performDeviceCommand holds back the commands that would change it.
bool DeviceOperations::canPerformDeviceCommand() const
{
    return !m_viewModel.canvasDeviceControlsDismissed()
        && m_viewModel.inspectorActiveSection() == VXDetailSection::transform
        && SelectionReads(m_viewModel).selectedArtboard() && !m_viewModel.activeTextBlockID()
        && !m_viewModel.activeImageBlockID();
}

std::optional<QUuid> DeviceOperations::activeDeviceModelID(const QUuid &artboardID) const
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        return std::nullopt;
    const auto &models = artboard->models();
    // The active device counts only if it is on this artboard and still in its list. With devices
    // d1 and d2, an active d2 gives d2; an active device elsewhere, or one since removed, gives
    // d1.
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

std::optional<DeviceSelection> DeviceOperations::canvasDeviceSelection() const
{
    if (m_viewModel.canvasDeviceControlsDismissed()
        || m_viewModel.inspectorActiveSection() != VXDetailSection::transform)
        return std::nullopt;
    const auto selected = SelectionReads(m_viewModel).selectedArtboard();
    if (!selected || selected->variation())
        return std::nullopt;
    const auto modelID = activeDeviceModelID(selected->id());
    if (!modelID)
        return std::nullopt;
    return DeviceSelection { selected->id(), *modelID };
}

// True means the command was taken, not that it changed something: a paste, cut, duplicate or
// delete on a variant returns true and does nothing, so the caller does not apply it to artboards.
bool DeviceOperations::performDeviceCommand(DeviceCommand command, QMimeData &pasteboard)
{
    const auto selected = SelectionReads(m_viewModel).selectedArtboard();
    const auto modelID = selected ? activeDeviceModelID(selected->id()) : std::nullopt;
    // A paste needs only a copied device on the pasteboard. It skips the checks on the inspector
    // section and active blocks, and works on an artboard that has no device yet.
    if (command == DeviceCommand::paste) {
        if (!pasteboard.formats().contains(devicePasteboardType()))
            return false;
    } else if (!canPerformDeviceCommand() || !modelID) {
        // An artboard without a device leaves the command to the artboards: taken here, a
        // copy would write nothing and the next paste would bring back an earlier copy.
        return false;
    }
    CanvasDeviceEditWillBegin::post(m_viewModel);
    const auto coordinator = m_viewModel.undoCoordinator();
    // Only a paste can get here without a selected artboard; the other commands needed a modelID,
    // which comes from one.
    if (!selected)
        return true;
    const bool variant = selected->variation().has_value();
    if (command == DeviceCommand::paste) {
        if (!variant)
            coordinator->pasteDevice(pasteboard, selected->id());
        return true;
    }
    const auto beep = [] {
        // The beep service may be unset, so it is tested before the call.
        if (const auto &sound = CanvasServices::current().beep)
            sound();
    };
    switch (command) {
    case DeviceCommand::cut:
        if (variant)
            break;
        // The device is deleted only after its copy has reached the pasteboard. A failed copy
        // beeps and leaves the device in place.
        if (coordinator->copyDevice(*modelID, selected->id(), pasteboard))
            coordinator->deleteDevice(*modelID, selected->id());
        else
            beep();
        break;
    case DeviceCommand::copy:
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
    // Paste has already returned above; the case keeps the switch complete for the enumeration.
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

// Shared by the two whole-vector setters, with the flag choosing rotation or offset. Unlike the
// single-axis setters it refuses variants, and an unchanged value returns without a mutation or a
// publish.
void DeviceOperations::setGuardedVector(Float3 value, const DeviceSelection &device, bool rotation)
{
    // Tested before the comparison below, which could not catch a NaN: it is unequal even to
    // itself and would count as a change each time.
    if (!isFinite(value))
        return;
    const auto artboard = m_viewModel.artboard(device.artboardID);
    if (!artboard || artboard->variation())
        return;
    const auto [found, model] = DeviceWrites(m_viewModel).find(device.modelID, device.artboardID);
    if (!model)
        return;
    if ((rotation ? model->rotationEuler() : model->positionOffset()) == value)
        return;
    if (rotation)
        model->setRotationEuler(value);
    else
        model->setPositionOffset(value);
    DeviceWrites(m_viewModel).syncAndPublish(*artboard);
}

void DeviceOperations::activateDevice(const std::optional<QUuid> &modelID, const QUuid &artboardID)
{
    DeviceWrites(m_viewModel).activateDevice(modelID, artboardID);
}
