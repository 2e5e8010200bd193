/*
 * Changes one device of an artboard and makes the change undoable. The finish and cutout verbs
 * write the new value themselves and register a step that calls the same verb with the old one.
 * The other methods are told of a change already made and hand both values to registerSwapStep,
 * with a lambda that writes whichever value it is given. Steps find the device by identifier on
 * each run, so it may have changed or gone since. The lambda's result tells the coordinator
 * whether the undo and redo chain goes on.
 */
#include "canvas/undo/DevicePoseEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDeviceFinishCatalog.h"
#include "model/devices/VXModelInstance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The hinge setter and the pose step accept a hinge for this asset alone.
const QString duo = QStringLiteral("iPhoneDuo");

// NaN never equals itself, so a comparison of the old and new value cannot filter it out; hence
// this separate test.
bool finite(Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Two empty configurations are equal, and an empty one differs from a set one. A field that is not
// compared here would be missed by takeChanges, so a new field of the configuration has to be
// added to the list.
bool sameOverlay(const std::optional<VXModelInstance::OverlayPlaneConfig> &a,
    const std::optional<VXModelInstance::OverlayPlaneConfig> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->size == b->size && a->positionOffset == b->positionOffset && a->normalAxis == b->normalAxis
        && a->zOffset == b->zOffset && a->cornerRadiusFactor == b->cornerRadiusFactor
        && a->overscanFactor == b->overscanFactor && a->placeholderImageAssetName == b->placeholderImageAssetName
        && a->flipHorizontal == b->flipHorizontal && a->flipVertical == b->flipVertical && a->bezelSize == b->bezelSize;
}

// Writes into `device` every value in which `to` differs from `from`.
void takeChanges(VXModelInstance &device, const VXModelInstance &from, const VXModelInstance &to)
{
    // The name alone: what a switch of asset resets is written below as it was recorded.
    if (from.assetName() != to.assetName())
        device.assignAssetName(to.assetName());
    // Reads the property from both copies but writes it to a third object. If scale goes from 1 to
    // 2 and the rotation is the same in both, `device` gets scale 2 and keeps whatever rotation it
    // has now.
    const auto take = [&](auto get, auto set) {
        if (!(get(from) == get(to)))
            (device.*set)(get(to));
    };
    using D = VXModelInstance;
    take([](const D &d) { return d.sourceModelID(); }, &D::setSourceModelID);
    take([](const D &d) { return d.instanceLabel(); }, &D::setInstanceLabel);
    take([](const D &d) { return d.deviceStyle(); }, &D::setDeviceStyle);
    take([](const D &d) { return d.clayColor(); }, &D::setClayColor);
    take([](const D &d) { return d.realisticFinish(); }, &D::setRealisticFinish);
    take([](const D &d) { return d.uiOnlyOverlayCornerRadiusFactor(); }, &D::setUiOnlyOverlayCornerRadiusFactor);
    take([](const D &d) { return d.rotationEuler(); }, &D::setRotationEuler);
    take([](const D &d) { return d.scale(); }, &D::setScale);
    take([](const D &d) { return d.positionOffset(); }, &D::setPositionOffset);
    take([](const D &d) { return d.screenImageURL(); }, &D::setScreenImageURL);
    take([](const D &d) { return d.coverScreenImageURL(); }, &D::setCoverScreenImageURL);
    take([](const D &d) { return d.hingeAngleDeg(); }, &D::setHingeAngleDeg);
    take([](const D &d) { return d.showsDisplayCutout(); }, &D::setShowsDisplayCutout);
    take([](const D &d) { return d.callouts(); }, &D::setCallouts);
    // `take` compares with ==, while the overlay needs sameOverlay, so it is handled apart.
    if (!sameOverlay(from.dynamicOverlayConfig(), to.dynamicOverlayConfig()))
        device.setDynamicOverlayConfig(to.dynamicOverlayConfig());
}

} // namespace

// Null when either the artboard or the device is missing. The shared pointer keeps the device
// alive while the caller works with it.
std::shared_ptr<VXModelInstance> DevicePoseEdits::device(const QUuid &artboardID, const QUuid &modelID) const
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    if (!artboard)
        return nullptr;
    for (const auto &d : artboard->models()) {
        if (d->id() == modelID)
            return d;
    }
    return nullptr;
}

void DevicePoseEdits::setDeviceFinish(
    UndoCoordinator &c, const std::optional<QString> &finish, const QUuid &modelID, const QUuid &artboardID)
{
    const auto viewModel = c.viewModel();
    const auto d = DevicePoseEdits(c).device(artboardID, modelID);
    // An empty finish is a value like any other: it is written over a set finish and skipped when
    // the device has none.
    if (!viewModel || !d || !VXDeviceFinishCatalog::finishes(d->assetName()) || d->realisticFinish() == finish)
        return;
    UndoViewModelBridge(*viewModel).updateDevice(artboardID, modelID, [&](VXModelInstance &m) {
        m.setRealisticFinish(finish);
    });
}

void DevicePoseEdits::setCameraCutout(
    UndoCoordinator &c, const std::optional<bool> &shows, const QUuid &modelID, const QUuid &artboardID)
{
    const auto viewModel = c.viewModel();
    const auto d = DevicePoseEdits(c).device(artboardID, modelID);
    // An empty `shows` is not the same as false, so the two count as different settings.
    if (!viewModel || !d || !d->supportsDisplayCutout() || d->showsDisplayCutout() == shows)
        return;
    UndoViewModelBridge(*viewModel).updateDevice(artboardID, modelID, [&](VXModelInstance &m) {
        m.setShowsDisplayCutout(shows);
    });
}

void DevicePoseEdits::setHingeAngle(
    UndoCoordinator &c, std::optional<float> angle, const QUuid &modelID, const QUuid &artboardID)
{
    // This must come before the clamp, which would let NaN through. An empty angle passes and is
    // written as empty.
    if (angle && !std::isfinite(*angle))
        return;
    const auto viewModel = c.viewModel();
    const auto d = DevicePoseEdits(c).device(artboardID, modelID);
    if (!viewModel || !d || d->assetName() != duo)
        return;
    // For example, 200 becomes 180 and -5 becomes 0.
    if (angle)
        angle = std::clamp(*angle, 0.0f, 180.0f);
    // An unchanged angle still re-syncs and announces.
    UndoViewModelBridge(*viewModel).updateDevice(artboardID, modelID, [&](VXModelInstance &m) {
        m.setHingeAngleDeg(angle);
    });
}

void DevicePoseEdits::changeDeviceFinish(
    const QUuid &artboardID, const QUuid &modelID, const std::optional<QString> &finish)
{
    const auto d = m_coordinator.viewModel() ? device(artboardID, modelID) : nullptr;
    // Repeats the conditions of setDeviceFinish, so that no step is registered for a write that
    // would not happen.
    if (!d || !VXDeviceFinishCatalog::finishes(d->assetName()) || d->realisticFinish() == finish)
        return;
    // Taken before the write, because `d` is the document's own device and may show the new finish
    // afterwards.
    const std::optional<QString> old = d->realisticFinish();
    setDeviceFinish(m_coordinator, finish, modelID, artboardID);
    // The step applies the old finish through this verb, which registers the next inverse.
    m_coordinator.registerStep(
        QStringLiteral("Device Finish"), [artboardID, modelID, old](UndoCoordinator &c, VXCanvasViewModel &) {
            DevicePoseEdits(c).changeDeviceFinish(artboardID, modelID, old);
        });
}

void DevicePoseEdits::changeCameraCutout(
    const QUuid &artboardID, const QUuid &modelID, const std::optional<bool> &shows)
{
    const auto d = m_coordinator.viewModel() ? device(artboardID, modelID) : nullptr;
    if (!d || !d->supportsDisplayCutout() || d->showsDisplayCutout() == shows)
        return;
    const std::optional<bool> old = d->showsDisplayCutout();
    setCameraCutout(m_coordinator, shows, modelID, artboardID);
    // Switching from true to false stores true in the step. Running it calls this verb with true,
    // which reads false as the old value and registers the way back.
    m_coordinator.registerStep(
        QStringLiteral("Camera Cutout"), [artboardID, modelID, old](UndoCoordinator &c, VXCanvasViewModel &) {
            DevicePoseEdits(c).changeCameraCutout(artboardID, modelID, old);
        });
}

void DevicePoseEdits::registerHingeAngleChange(
    const QUuid &modelID, const QUuid &artboardID, std::optional<float> from, std::optional<float> to)
{
    if (from == to)
        return;
    // The step reports success even when setHingeAngle finds no device or refuses the angle, so
    // the chain survives a device that is missing for a while.
    m_coordinator.registerSwapStep<std::optional<float>>(QStringLiteral("Hinge Angle"), from, to,
        [modelID, artboardID](UndoCoordinator &c, VXCanvasViewModel &, const std::optional<float> &angle) {
            setHingeAngle(c, angle, modelID, artboardID);
            return true;
        });
}

void DevicePoseEdits::moveDevice(const DeviceSelection &selection, Float3 before, Float3 after)
{
    if (before == after)
        return;
    m_coordinator.registerSwapStep<Float3>(QStringLiteral("Move Device"), before, after,
        [selection](UndoCoordinator &c, VXCanvasViewModel &vm, const Float3 &offset) {
            // A non-finite offset is skipped without ending the chain. Unlike a pose preset, a
            // move is not tied to the asset the device had when the step was made.
            if (finite(offset))
                UndoViewModelBridge(vm).updateDevice(
                    selection.artboardID, selection.modelID, [&](VXModelInstance &m) { m.setPositionOffset(offset); });
            (void)c;
            return true;
        });
}

void DevicePoseEdits::rotateDevice(const DeviceSelection &selection, Float3 from, Float3 to, bool isTilt)
{
    if (from == to)
        return;
    // `isTilt` chooses only the name of the step; both kinds write the whole rotation.
    m_coordinator.registerSwapStep<Float3>(isTilt ? QStringLiteral("Tilt Device") : QStringLiteral("Rotate Device"),
        from, to, [selection](UndoCoordinator &, VXCanvasViewModel &vm, const Float3 &rotation) {
            if (finite(rotation))
                UndoViewModelBridge(vm).updateDevice(
                    selection.artboardID, selection.modelID, [&](VXModelInstance &m) { m.setRotationEuler(rotation); });
            return true;
        });
}

void DevicePoseEdits::registerDevicePoseChange(const DeviceSelection &selection, const QString &assetName,
    bool hingeApplies, const Pose &before, const Pose &after, const QString &actionName)
{
    if (before == after)
        return;
    m_coordinator.registerSwapStep<Pose>(actionName, before, after,
        [selection, assetName, hingeApplies](UndoCoordinator &c, VXCanvasViewModel &vm, const Pose &pose) {
            // The pose applies only to the same asset on a base artboard; otherwise the
            // chain ends here. A device that already shows the pose keeps the chain.
            const auto artboard = c.findArtboard(selection.artboardID);
            const auto d = DevicePoseEdits(c).device(selection.artboardID, selection.modelID);
            if (!artboard || artboard->variation() || !d || d->assetName() != assetName || !finite(pose.rotationEuler)
                || (hingeApplies && assetName != duo))
                return false;
            // A recorded angle outside the range ends the chain instead of being clamped as in
            // setHingeAngle: 190 is refused here. An empty angle is accepted and clears the hinge.
            if (hingeApplies && pose.hingeAngleDeg
                && (!std::isfinite(*pose.hingeAngleDeg) || *pose.hingeAngleDeg < 0 || *pose.hingeAngleDeg > 180))
                return false;
            // Compared first, so that a device already in the pose is not synced and announced
            // again. Without `hingeApplies` the hinge is neither compared nor written.
            const bool changed = d->rotationEuler() != pose.rotationEuler
                || (hingeApplies && d->hingeAngleDeg() != pose.hingeAngleDeg);
            if (!changed)
                return true;
            UndoViewModelBridge(vm).updateDevice(selection.artboardID, selection.modelID, [&](VXModelInstance &m) {
                m.setRotationEuler(pose.rotationEuler);
                if (hingeApplies)
                    m.setHingeAngleDeg(pose.hingeAngleDeg);
            });
            return true;
        });
}

// The step gets duplicates of its own, so later changes to the caller's objects cannot alter what
// undo writes. In each pair the first copy is the state to reach and the second the state to
// leave.
void DevicePoseEdits::editDevice(const QUuid &artboardID, const std::shared_ptr<VXModelInstance> &before,
    const std::shared_ptr<VXModelInstance> &after)
{
    if (!before || !after || *before == *after)
        return;
    using Change = std::pair<std::shared_ptr<VXModelInstance>, std::shared_ptr<VXModelInstance>>;
    // Each turn writes what differs between the two copies, from the first, over the device
    // as it is then: a move or a turn made meanwhile stays where it was put.
    m_coordinator.registerSwapStep<Change>(QStringLiteral("Edit Device"), { before->duplicate(), after->duplicate() },
        { after->duplicate(), before->duplicate() },
        [artboardID](UndoCoordinator &c, VXCanvasViewModel &, const Change &change) {
            const auto artboard = c.findArtboard(artboardID);
            if (!artboard)
                return false;
            auto models = artboard->models();
            // The match relies on duplicate() keeping the identifier.
            const auto it = std::ranges::find_if(models, [&](const auto &d) { return d->id() == change.first->id(); });
            if (it == models.end())
                return false;
            // A fresh object: the step's copies never enter the document.
            auto written = (*it)->duplicate();
            // If the edit took the scale from 1 to 2 and the device was moved afterwards, undo
            // writes scale 1 and leaves the offset, which is equal in both copies.
            takeChanges(*written, *change.second, *change.first);
            *it = std::move(written);
            artboard->setModels(std::move(models));
            // This write does not pass through UndoViewModelBridge, so the step has to sync and
            // publish by itself.
            c.syncAndPublishAlways(*artboard);
            return true;
        });
}
