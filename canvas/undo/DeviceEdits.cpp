/*
 * Makes device edits undoable by comparing whole device lists. Most edits go through
 * captureAround, which copies the lists of the target artboards, runs the edit, copies them again
 * and registers a step only when the two differ. insertDevice and copyDeviceToArtboard follow the
 * same sequence by hand. Undo and redo both end in restoreDevices, which touches only the
 * artboards in the capture, so an edit that reaches variants has to name them as targets before it
 * starts.
 */
#include "canvas/undo/DeviceEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "canvas/writes/DeviceWrites.h"
#include "canvas/writes/VariantWrites.h"
#include "model/core/UniqueInstanceLabel.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/ArtboardUndoSnapshot.h"

#include <algorithm>

namespace {

// Copies the objects, not just the pointers. Otherwise a later edit to a live device would also
// change the captures that the history holds.
std::vector<std::shared_ptr<VXModelInstance>> deviceCopies(const std::vector<std::shared_ptr<VXModelInstance>> &models)
{
    std::vector<std::shared_ptr<VXModelInstance>> result;
    result.reserve(models.size());
    for (const auto &model : models)
        result.push_back(model->duplicate());
    return result;
}

// The artboard itself comes first, then its variants. For a base A with variants B and C the
// result is A, B, C; for B alone it is just B.
QList<QUuid> withVariants(const VXCanvasViewModel &viewModel, const VXArtboard &artboard)
{
    QList<QUuid> ids { artboard.id() };
    if (!artboard.variation()) {
        for (const auto &candidate : viewModel.artboards()) {
            if (candidate->parentID() == artboard.id())
                ids << candidate->id();
        }
    }
    return ids;
}

} // namespace

bool operator==(const DeviceEdits::Capture &a, const DeviceEdits::Capture &b)
{
    // Devices are compared by value, because each capture makes its own copies and their pointers
    // always differ. Order and count matter too: an added, removed or moved device makes the
    // captures unequal.
    return std::ranges::equal(a.artboards, b.artboards, [](const auto &x, const auto &y) {
        return x.first == y.first
            && std::ranges::equal(x.second, y.second, [](const auto &m, const auto &n) { return *m == *n; });
    });
}

DeviceEdits::Capture DeviceEdits::captureDevices(const QList<QUuid> &artboardIDs) const
{
    Capture capture;
    if (!m_coordinator.viewModel())
        return capture;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = m_coordinator.findArtboard(id);
        // Unknown identifiers are left out and a repeated one is captured once, so no artboard is
        // restored twice by one step.
        if (!artboard || std::ranges::any_of(capture.artboards, [&](const auto &e) { return e.first == id; }))
            continue;
        capture.artboards.emplace_back(id, deviceCopies(artboard->models()));
    }
    return capture;
}

// Puts each captured list back on its own artboard, without propagating from base to variants. An
// artboard that can no longer be found is skipped and the others are still restored.
void DeviceEdits::restoreDevices(const Capture &capture)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    for (const auto &[id, models] : capture.artboards) {
        const auto artboard = m_coordinator.findArtboard(id);
        if (!artboard)
            continue;
        // Fresh copies: the capture itself never enters the document.
        artboard->setModels(deviceCopies(models));
        m_coordinator.syncAndPublishAlways(*artboard);
        if (!artboard->variation())
            viewModel->artboardChangeSubject().send(id);
    }
}

void DeviceEdits::registerCaptureStep(const Capture &apply, const Capture &inverse, const QString &actionName)
{
    // The two captures' private device copies, for the history's byte bound.
    qsizetype bytes = 0;
    // Both directions count, since the step keeps both captures. Deleting one of two devices on an
    // artboard without variants adds up three copies: two from before and one from after.
    for (const Capture *capture : { &apply, &inverse }) {
        for (const auto &[id, models] : capture->artboards) {
            for (const auto &device : models)
                bytes += approximateBytes(*device);
        }
    }
    // The function captures nothing and builds a new DeviceEdits from the coordinator it is given,
    // so the step does not depend on the lifetime of the object that registered it.
    m_coordinator.registerSwapStep<Capture>(
        actionName, apply, inverse,
        [](UndoCoordinator &c, VXCanvasViewModel &, const Capture &capture) {
            DeviceEdits(c).restoreDevices(capture);
            return true;
        },
        bytes);
}

void DeviceEdits::captureAround(
    const QString &actionName, const QList<QUuid> &targets, const std::function<void(VXCanvasViewModel &)> &edit)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    const Capture before = captureDevices(targets);
    edit(*viewModel);
    const Capture after = captureDevices(targets);
    if (before == after)
        return; // refused, or nothing changed
    // The earlier state goes first because it is the one undo puts back; the later state becomes
    // the inverse, for redo.
    registerCaptureStep(before, after, actionName);
}

void DeviceEdits::addDevice(const QUuid &artboardID, const QString &assetName)
{
    captureAround(QStringLiteral("Add Device"), { artboardID },
        [&](VXCanvasViewModel &vm) { UndoViewModelBridge(vm).addDevice(assetName, artboardID); });
}

void DeviceEdits::deleteDevice(const QUuid &modelID, const QUuid &artboardID)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(artboardID) : nullptr;
    if (!artboard)
        return;
    // The targets are worked out and captured before the base loses the device, so undo can give
    // it back to the variants as well. A delete on a variant captures and changes that variant
    // alone.
    captureAround(QStringLiteral("Delete Device"), withVariants(*viewModel, *artboard), [&](VXCanvasViewModel &vm) {
        UndoViewModelBridge bridge(vm);
        bridge.removeDevice(modelID, artboardID);
        // The variants lose the device at once, so that the one step covers them.
        if (!artboard->variation()) {
            for (const auto &candidate : vm.artboards()) {
                if (candidate->parentID() == artboardID)
                    bridge.removeDevice(modelID, candidate->id());
            }
        }
    });
}

void DeviceEdits::setDeviceStyle(const QUuid &artboardID, const QUuid &modelID, VXDeviceStyle style)
{
    // The canvas's own verb, so that the step also holds the screen plane it resets.
    captureAround(QStringLiteral("Device Style"), { artboardID },
        [&](VXCanvasViewModel &vm) { DeviceOperations(vm).setDeviceStyle(style, modelID, artboardID); });
}

void DeviceEdits::setClayColor(const QUuid &artboardID, const QUuid &modelID, const Color &color)
{
    captureAround(QStringLiteral("Clay Color"), { artboardID },
        [&](VXCanvasViewModel &vm) { DeviceOperations(vm).setClayColor(color, modelID, artboardID); });
}

void DeviceEdits::setBezelSize(const QUuid &artboardID, const QUuid &modelID, float size)
{
    captureAround(QStringLiteral("Bezel Size"), { artboardID },
        [&](VXCanvasViewModel &vm) { DeviceWrites(vm).setBezelSize(size, modelID, artboardID); });
}

// Puts the given object itself into the document, not a copy, and may change its label first. A
// missing artboard, a variant, a null device or an identifier already on the artboard leaves
// everything as it was.
void DeviceEdits::insertDevice(const std::shared_ptr<VXModelInstance> &device, const QUuid &artboardID,
    const QString &actionName, bool selectsDevice)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(artboardID) : nullptr;
    if (!artboard || artboard->variation() || !device)
        return;
    if (std::ranges::any_of(artboard->models(), [&](const auto &d) { return d->id() == device->id(); }))
        return;
    QStringList labels;
    for (const auto &existing : artboard->models())
        labels << existing->instanceLabel();
    // The label is settled before the device joins the list, so it is not compared with itself. If
    // "Phone" is taken, a second "Phone" becomes "Phone 2".
    device->setInstanceLabel(uniqueInstanceLabel(device->instanceLabel(), labels));
    const QList<QUuid> targets = withVariants(*viewModel, *artboard);
    const Capture before = captureDevices(targets);
    auto models = artboard->models();
    models.push_back(device);
    artboard->setModels(std::move(models));
    m_coordinator.syncAndPublish(*artboard);
    // Must run before the second capture. The step then holds the variants' lists as propagation
    // left them, and redo brings those back too.
    VariantWrites(*viewModel).propagateToVariants(artboardID);
    const Capture after = captureDevices(targets);
    if (!(before == after))
        registerCaptureStep(before, after, actionName);
    // Selection comes after the step is registered and is not part of it; undo restores device
    // lists only.
    if (selectsDevice)
        UndoViewModelBridge(*viewModel).selectDevice(artboardID, device->id());
}

void DeviceEdits::duplicateDevice(const VXModelInstance &device, const QUuid &artboardID)
{
    // The new identifier is what lets insertDevice accept the copy on the source's own artboard,
    // where it refuses an identifier already present.
    auto copy = device.duplicate(QUuid::createUuid());
    std::vector<VXCallout> callouts;
    for (const VXCallout &callout : device.callouts()) {
        VXCallout own = CalloutImageFiles::copyCalloutImages(callout, device.screenImageURL(callout.screenRole));
        // A callout that showed an image must keep one.
        if (callout.imageURL && !own.imageURL) {
            m_coordinator.beep();
            return;
        }
        // The copied callout takes the source callout's identifier, whichever one
        // copyCalloutImages returned.
        own.id = callout.id;
        callouts.push_back(std::move(own));
    }
    copy->setCallouts(callouts);
    insertDevice(copy, artboardID, QStringLiteral("Duplicate Device"), true);
}

// Unlike duplicateDevice, this keeps the device's identifier and label, accepts a variant as the
// target, and neither propagates nor selects. The callout images are all copied before the
// artboard is touched, so a failed one ends with a beep and an unchanged device list.
void DeviceEdits::copyDeviceToArtboard(const VXModelInstance &device, const QUuid &artboardID)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    if (!artboard)
        return;
    // The copy's callouts get image files of their own, so that cropping one of them
    // again never touches the source's file.
    auto copy = device.duplicate();
    std::vector<VXCallout> callouts;
    for (const VXCallout &callout : device.callouts()) {
        VXCallout own = CalloutImageFiles::copyCalloutImages(callout, device.screenImageURL(callout.screenRole));
        if (callout.imageURL && !own.imageURL) {
            m_coordinator.beep();
            return;
        }
        own.id = callout.id;
        callouts.push_back(std::move(own));
    }
    copy->setCallouts(callouts);
    // Only the target artboard is captured, because this edit changes no other list.
    const Capture before = captureDevices({ artboardID });
    auto models = artboard->models();
    models.push_back(copy);
    artboard->setModels(std::move(models));
    m_coordinator.syncAndPublishAlways(*artboard);
    if (!artboard->variation())
        m_coordinator.viewModel()->artboardChangeSubject().send(artboardID);
    const Capture after = captureDevices({ artboardID });
    if (!(before == after))
        registerCaptureStep(before, after, QStringLiteral("Copy Device"));
}
