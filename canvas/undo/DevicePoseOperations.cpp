/*
 * Poses a device of a base artboard, either from a named preset or to suit the orientation of a
 * screenshot. Both ways use setDevicePose for rotation and hinge, which checks its input before
 * writing and then syncs through `epilogue`. Only the preset way registers undo; its step calls
 * setDevicePose with the earlier values and registers the opposite step. Presets give rotations in
 * degrees and devices hold radians, while the hinge stays in degrees throughout. The screenshot
 * way also corrects the offset and passes the result on to the variants.
 */
#include "canvas/undo/DevicePoseOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/CanvasDeviceEditWillBegin.h"
#include "canvas/alerts/DevicePoseWillApply.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/VariantWrites.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXDevicePoseCatalog.h"
#include "model/devices/VXModelInstance.h"
#include "render/engine/RenderEngineAPI.h"

#include <cmath>

namespace {
const QString poseDuoAssetName = QStringLiteral("iPhoneDuo");
const QString duoGroup = QStringLiteral("app_store_iphone_duo");
const QString duoLandscape = QStringLiteral("app_store_iphone_duo_landscape");
// Pi divided by 180: 90 degrees become about 1.5708.
constexpr float degreesToRadians = 0.017453292f;
constexpr float placementTolerance = 1e-4f;

Float3 radians(Float3 degrees)
{
    return { degrees.x * degreesToRadians, degrees.y * degreesToRadians, degrees.z * degreesToRadians };
}

bool isFinitePosition(Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Compares each axis by itself, not the distance. Against -0.018, a value of -0.01805 is near and
// -0.0182 is not.
bool nearPose(Float3 a, Float3 b)
{
    return std::abs(a.x - b.x) <= placementTolerance && std::abs(a.y - b.y) <= placementTolerance
        && std::abs(a.z - b.z) <= placementTolerance;
}

// Other offsets the application gives the foldable, per size preset and pose.
std::optional<Float3> duoPoseOffset(const QString &presetID, VXDevicePosePreset::Kind kind)
{
    // The one combination with an offset of its own; for the rest the caller falls back to the
    // size preset's placement.
    if (presetID == duoLandscape && kind == VXDevicePosePreset::Kind::landscape)
        return Float3 { 0, -0.018f, 0 };
    return std::nullopt;
}

// An unset or non-finite hinge counts as fully open, so unset and 180 compare as equal. The result
// serves comparisons only and is not written to the device.
float effectiveHinge(std::optional<float> hinge)
{
    return hinge && std::isfinite(*hinge) ? std::clamp(*hinge, 0.0f, 180.0f) : 180.0f;
}

struct Target {
    std::shared_ptr<VXArtboard> artboard;
    std::shared_ptr<VXModelInstance> model;
};

// Either both pointers are set or both are null, so callers need to test only the model. The model
// is the artboard's own device: setters called on it change the document directly.
Target findDevice(const VXCanvasViewModel &viewModel, const DeviceSelection &device)
{
    const auto artboard = viewModel.artboard(device.artboardID);
    if (!artboard || artboard->variation())
        return {};
    for (const auto &model : artboard->models()) {
        if (model->id() == device.modelID)
            return { artboard, model };
    }
    return {};
}

// The setters used here act on the model without telling the view model, so each path that writes
// has to end with this call.
void epilogue(VXCanvasViewModel &viewModel, const VXArtboard &artboard)
{
    UndoViewModelBridge(viewModel).syncAndAnnounce(artboard, UndoViewModelBridge::Announce::every);
}

// Undo puts the earlier pose back and offers the redo, also when the device already shows
// that pose (turned by a change without a step); a device that is gone or swapped ends it.
void registerPoseStep(const std::shared_ptr<UndoCoordinator> &coordinator,
    const std::weak_ptr<VXCanvasViewModel> &viewModel, const QString &name, const DeviceSelection &device,
    const QString &assetName, bool applyHinge, Float3 rotation, std::optional<float> hinge, Float3 otherRotation,
    std::optional<float> otherHinge)
{
    // Held weakly because the coordinator keeps the step: a strong pointer in it would form a
    // cycle and neither would be freed.
    const std::weak_ptr<UndoCoordinator> weak = coordinator;
    coordinator->registerUndoStep(
        name, [weak, viewModel, name, device, assetName, applyHinge, rotation, hinge, otherRotation, otherHinge] {
            const auto undo = weak.lock();
            const auto model = viewModel.lock();
            if (!undo || !model)
                return;
            DevicePoseOperations poses(*model);
            // Returning before the opposite step is registered is what ends the chain.
            if (!poses.acceptsPose(device, assetName, applyHinge))
                return;
            // The result is not tested, since false can also mean that the device already shows
            // this pose, and the opposite step is still wanted then.
            poses.setDevicePose(hinge, device, assetName, applyHinge, rotation);
            // The two poses trade places. A step that writes rotation 0 with 1.57 as the other
            // value registers one that writes 1.57 with 0 as the other.
            registerPoseStep(
                undo, viewModel, name, device, assetName, applyHinge, otherRotation, otherHinge, rotation, hinge);
        });
}
} // namespace

// Judges the device, not the values: setDevicePose can still refuse a rotation or hinge for a
// device accepted here.
bool DevicePoseOperations::acceptsPose(const DeviceSelection &device, const QString &assetName, bool applyHinge) const
{
    const auto model = findDevice(m_viewModel, device).model;
    return model && model->assetName() == assetName && (!applyHinge || assetName == poseDuoAssetName);
}

bool DevicePoseOperations::setDevicePose(std::optional<float> hingeAngleDeg, const DeviceSelection &device,
    const QString &assetName, bool applyHinge, Float3 rotationEuler)
{
    // The checks all come before the first setter, so a refused pose leaves the device untouched.
    if (!isFinitePosition(rotationEuler))
        return false;
    // Out of range means refused, not clamped: 200 returns false. An empty hinge is valid and
    // clears the angle.
    if (applyHinge && hingeAngleDeg && (!std::isfinite(*hingeAngleDeg) || *hingeAngleDeg < 0 || *hingeAngleDeg > 180))
        return false;
    const auto [artboard, model] = findDevice(m_viewModel, device);
    if (!model || model->assetName() != assetName || (applyHinge && assetName != poseDuoAssetName))
        return false;
    const bool rotationChanged = !(model->rotationEuler() == rotationEuler);
    if (rotationChanged)
        model->setRotationEuler(rotationEuler);
    if (applyHinge) {
        const bool hingeChanged = model->hingeAngleDeg() != hingeAngleDeg;
        // With nothing changed the method leaves before `epilogue`, so nothing is announced.
        if (!rotationChanged && !hingeChanged)
            return false;
        model->setHingeAngleDeg(hingeAngleDeg);
    } else if (!rotationChanged) {
        return false;
    }
    epilogue(m_viewModel, *artboard);
    return true;
}

bool DevicePoseOperations::applyPosePreset(
    const QString &presetID, const DeviceSelection &device, const std::shared_ptr<UndoCoordinator> &undoCoordinator)
{
    {
        // This first lookup only decides whether to post the notices. Its pointers go out of scope
        // before the observers run and cannot be used stale afterwards.
        const auto [artboard, model] = findDevice(m_viewModel, device);
        if (!model || !VXDevicePoseCatalog::preset(presetID, model->assetName()))
            return false;
    }
    // Posted before the old pose is read, so whatever the observers change belongs to the state
    // that undo returns to.
    DevicePoseWillApply { device.artboardID, device.modelID }.post(m_viewModel);
    CanvasDeviceEditWillBegin::post(m_viewModel);

    // The observers may have changed the document.
    const auto [artboard, model] = findDevice(m_viewModel, device);
    if (!model)
        return false;
    const QString assetName = model->assetName();
    const auto preset = VXDevicePoseCatalog::preset(presetID, assetName);
    if (!preset || preset->matches(model->rotationEuler(), model->hingeAngleDeg()))
        return false;
    // The window's coordinator, or the document's own: a preset is always one step.
    const auto coordinator = undoCoordinator ? undoCoordinator : m_viewModel.undoCoordinator();
    // Reached only once the preset is known to differ from the current pose; asking for a pose
    // already shown leaves an open group alone.
    coordinator->breakUndoGroup();
    const Float3 oldRotation = model->rotationEuler();
    const std::optional<float> oldHinge = model->hingeAngleDeg();
    const bool applyHinge = preset->hingeAngleDegrees.has_value();
    // A preset without a hinge records the old angle on both sides, and `applyHinge` being false
    // keeps it from being written.
    const std::optional<float> newHinge = applyHinge ? preset->hingeAngleDegrees : oldHinge;
    const Float3 newRotation = radians(preset->rotationDegrees);
    if (!setDevicePose(newHinge, device, assetName, applyHinge, newRotation))
        return false;
    const QString name = QStringLiteral("Apply %1 Pose").arg(VXDevicePosePreset::title(preset->kind));
    registerPoseStep(coordinator, m_viewModel.weak_from_this(), name, device, assetName, applyHinge, oldRotation,
        oldHinge, newRotation, newHinge);
    return true;
}

// Goes through its reasons to refuse first and writes last. A returned preset does not mean that
// something changed: it also comes back when the device already fits. No undo step is registered
// here.
std::optional<VXDevicePosePreset> DevicePoseOperations::fitDuoDevice(const QUuid &artboardID, QSize screenshotPixelSize)
{
    auto artboard = m_viewModel.artboard(artboardID);
    // A variant is replaced by its parent, one level up only; a parent that is itself a variant
    // ends the attempt.
    if (artboard && artboard->variation()) {
        const auto &parent = artboard->parentID();
        artboard = parent ? m_viewModel.artboard(*parent) : nullptr;
        if (artboard && artboard->variation())
            artboard = nullptr;
    }
    if (!artboard || !artboard->sizePresetID())
        return std::nullopt;
    const QString presetID = *artboard->sizePresetID();
    const auto &closed = AssetPurpose::closedDuoDisplayTypes();
    if (AssetPurpose::pairedGroupID(presetID, artboard->assetPurpose()) != duoGroup || closed.contains(presetID))
        return std::nullopt;

    std::optional<ArtboardSizePreset> own;
    std::optional<QString> shotPreset;
    QStringList members;
    for (const auto &[group, ids] : AssetPurpose::pairedGroupMembers()) {
        if (group == duoGroup)
            members = ids;
    }
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (preset.id == presetID)
            own = preset;
        // The screenshot must have exactly the pixel size of a preset in the group, so one pixel
        // off gives no result. The first match in catalog order wins.
        if (!shotPreset && members.contains(preset.id) && preset.width == screenshotPixelSize.width()
            && preset.height == screenshotPixelSize.height())
            shotPreset = preset.id;
    }
    if (!shotPreset || closed.contains(*shotPreset) || !own)
        return std::nullopt;
    // The count is tested first, so front() is not called on an empty list.
    if (artboard->models().size() != 1 || artboard->models().front()->assetName() != poseDuoAssetName)
        return std::nullopt;
    const auto model = artboard->models().front();
    const auto placement = ArtboardSizePreset::preferredModelPlacement(*own);

    std::optional<VXDevicePosePreset> portrait;
    std::optional<VXDevicePosePreset> landscape;
    for (const auto &preset : VXDevicePoseCatalog::presets(poseDuoAssetName)) {
        if (preset.kind == VXDevicePosePreset::Kind::portrait && !portrait)
            portrait = preset;
        if (preset.kind == VXDevicePosePreset::Kind::landscape && !landscape)
            landscape = preset;
    }
    bool placed = nearPose(model->scale(), placement.scale) && nearPose(model->positionOffset(), placement.offset);
    // The special offsets count as placed too. Otherwise a device this method had moved to y
    // -0.018 would look moved by hand and could not be turned back.
    for (const auto kind : { VXDevicePosePreset::Kind::portrait, VXDevicePosePreset::Kind::landscape }) {
        if (const auto offset = duoPoseOffset(presetID, kind))
            placed
                = placed || (nearPose(model->scale(), placement.scale) && nearPose(model->positionOffset(), *offset));
    }
    if (!placed)
        return std::nullopt;
    const float hinge = effectiveHinge(model->hingeAngleDeg());
    // The hinge may be off by a tenth of a degree: against 180, 179.95 passes and 179.8 does not.
    const bool preferredPose = VXDevicePoseCatalog::rotationsMatch(model->rotationEuler(), placement.rotation)
        && std::abs(hinge - effectiveHinge(placement.hingeAngle)) <= 0.1f;
    const bool presetPose = (portrait && portrait->matches(model->rotationEuler(), model->hingeAngleDeg()))
        || (landscape && landscape->matches(model->rotationEuler(), model->hingeAngleDeg()));
    if (!preferredPose && !presetPose)
        return std::nullopt;

    // A square screenshot counts as portrait.
    const bool wide = screenshotPixelSize.width() > screenshotPixelSize.height();
    const auto target = wide ? landscape : portrait;
    if (!target)
        return std::nullopt;
    const Float3 targetOffset = duoPoseOffset(presetID, target->kind).value_or(placement.offset);
    const bool atPlacement
        = nearPose(model->scale(), placement.scale) && nearPose(model->positionOffset(), targetOffset);
    const DeviceSelection device { artboard->id(), model->id() };
    // The pose is already right, so at most the offset is written.
    if (target->matches(model->rotationEuler(), model->hingeAngleDeg())) {
        if (atPlacement)
            return target;
        model->setPositionOffset(targetOffset);
        epilogue(m_viewModel, *artboard);
        VariantWrites(m_viewModel).propagateToVariants(artboard->id());
        return target;
    }
    // The hinge is applied here even if the preset has none, in which case the device's angle is
    // cleared.
    if (!setDevicePose(target->hingeAngleDegrees, device, poseDuoAssetName, true, radians(target->rotationDegrees)))
        return std::nullopt;
    // setDevicePose has already synced the turn, so the later move needs a sync of its own.
    if (!atPlacement) {
        model->setPositionOffset(targetOffset);
        epilogue(m_viewModel, *artboard);
    }
    // Comes last so that the variants receive both the turn and the offset.
    VariantWrites(m_viewModel).propagateToVariants(artboard->id());
    return target;
}
