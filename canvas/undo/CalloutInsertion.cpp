/*
 * Adds, removes and restyles callouts on devices, writing whole callout lists back and registering
 * the step that reverses each change. addCallout and removeCallout register each other, as do
 * copyCalloutStyleToAll and restoreCalloutStyles, so undo and redo run through the same code. The
 * steps hold identifiers and values, not pointers, and look artboards and devices up again when
 * they run; a target that is gone by then is skipped.
 */
#include "canvas/undo/CalloutInsertion.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Searches only the named artboard, so a device that now sits on another one is not found; null
// when either identifier has no match.
std::shared_ptr<VXModelInstance> findInsertionDevice(
    const UndoCoordinator &c, const QUuid &artboardID, const QUuid &modelID)
{
    const auto artboard = c.findArtboard(artboardID);
    if (!artboard)
        return nullptr;
    for (const auto &device : artboard->models()) {
        if (device->id() == modelID)
            return device;
    }
    return nullptr;
}

} // namespace

void CalloutInsertion::addCallout(const QUuid &modelID, const QUuid &artboardID, VXCallout callout,
    std::optional<qsizetype> position, const QString &actionName)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    const auto device = findInsertionDevice(m_coordinator, artboardID, modelID);
    if (!artboard || !device)
        return;
    auto callouts = device->callouts();
    // Callout identifiers stay unique within a device: adding one that is already there changes
    // nothing and registers no step.
    if (std::ranges::any_of(callouts, [&](const VXCallout &c) { return c.id == callout.id; }))
        return;
    // The new crop comes from the image the device has now for the callout's screen role. If that
    // fails too, the callout is still added, without an image.
    if (!callout.imageURL || !QFileInfo::exists(callout.imageURL->toLocalFile()))
        callout.imageURL
            = CalloutImageFiles::writeCalloutImage(device->screenImageURL(callout.screenRole), callout.sourceRect);
    // The list may have changed since the position was recorded: position 5 in a list of 2 inserts
    // at index 2, as does no position at all.
    const auto at = std::clamp<qsizetype>(position.value_or(qsizetype(callouts.size())), 0, qsizetype(callouts.size()));
    callouts.insert(callouts.begin() + at, callout);
    device->setCallouts(callouts);
    m_coordinator.syncAndPublish(*artboard);
    m_coordinator.registerStep(
        actionName, [modelID, artboardID, id = callout.id, actionName](UndoCoordinator &c, VXCanvasViewModel &) {
            CalloutInsertion(c).removeCallout(modelID, artboardID, id, actionName);
        });
}

void CalloutInsertion::removeCallout(
    const QUuid &modelID, const QUuid &artboardID, const QUuid &calloutID, const QString &actionName)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    const auto device = findInsertionDevice(m_coordinator, artboardID, modelID);
    if (!artboard || !device)
        return;
    auto callouts = device->callouts();
    const auto it = std::ranges::find(callouts, calloutID, &VXCallout::id);
    if (it == callouts.end())
        return;
    // The callout and its index are taken out before the erase below invalidates the iterator;
    // undo needs both.
    const VXCallout removed = *it;
    const qsizetype position = it - callouts.begin();
    // The variants' copies keep their own crops and, unlinked, their own look: undo gives
    // them back rather than copies made afresh from the base's.
    const std::vector<VariantCopy> copies = variantCopies(artboardID, modelID, calloutID);
    // Propagation of the removal drops the variants' copies, so they have to be collected before
    // this point.
    callouts.erase(it);
    device->setCallouts(callouts);
    m_coordinator.syncAndPublish(*artboard);
    m_coordinator.registerStep(actionName,
        [modelID, artboardID, removed, position, copies, actionName](UndoCoordinator &c, VXCanvasViewModel &) {
            // The base's callout goes back first. The saved variant copies follow, so that they
            // replace whatever the add has brought to the variants.
            CalloutInsertion(c).addCallout(modelID, artboardID, removed, position, actionName);
            CalloutInsertion(c).putVariantCopiesBack(copies);
        });
}

std::vector<CalloutInsertion::VariantCopy> CalloutInsertion::variantCopies(
    const QUuid &artboardID, const QUuid &modelID, const QUuid &calloutID) const
{
    std::vector<VariantCopy> copies;
    const auto viewModel = m_coordinator.viewModel();
    const auto base = m_coordinator.findArtboard(artboardID);
    // Variants hang on base artboards only, so removing a callout from a variant itself saves no
    // copies.
    if (!viewModel || !base || base->variation())
        return copies;
    for (const auto &artboard : viewModel->artboards()) {
        if (!artboard->variation() || artboard->parentID() != artboardID)
            continue;
        for (const auto &device : artboard->models()) {
            // A variant's device has its own identifier and names the base's device in
            // sourceModelID, whereas the callout copy is matched by the base callout's own
            // identifier.
            if (device->sourceModelID() != modelID)
                continue;
            const auto &callouts = device->callouts();
            const auto it = std::ranges::find(callouts, calloutID, &VXCallout::id);
            if (it != callouts.end())
                copies.push_back({ artboard->id(), device->id(), *it, it - callouts.begin() });
        }
    }
    return copies;
}

// Overwrites a copy that already exists under the callout's identifier, else inserts the saved one
// at its old place, clamped to the present list. Registers no step of its own, since the
// addCallout that runs before it registers the removal.
void CalloutInsertion::putVariantCopiesBack(const std::vector<VariantCopy> &copies)
{
    for (const VariantCopy &copy : copies) {
        const auto artboard = m_coordinator.findArtboard(copy.artboardID);
        const auto device = findInsertionDevice(m_coordinator, copy.artboardID, copy.modelID);
        if (!artboard || !device)
            continue;
        auto callouts = device->callouts();
        const auto it = std::ranges::find(callouts, copy.callout.id, &VXCallout::id);
        if (it != callouts.end())
            *it = copy.callout;
        else
            callouts.insert(
                callouts.begin() + std::clamp<qsizetype>(copy.position, 0, qsizetype(callouts.size())), copy.callout);
        device->setCallouts(callouts);
        m_coordinator.syncAndPublishAlways(*artboard);
    }
}

void CalloutInsertion::copyCalloutStyleToAll(const VXCallout::Style &style)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    std::vector<Snapshot> snapshots;
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->variation())
            continue;
        bool changed = false;
        for (const auto &device : artboard->models()) {
            const std::vector<VXCallout> before = device->callouts();
            std::vector<VXCallout> after = before;
            for (VXCallout &callout : after)
                callout.applyStyle(style, device->assetName());
            // Comparing the lists after styling keeps unaffected devices out of the snapshots and
            // leaves them unwritten.
            if (after == before)
                continue;
            snapshots.push_back({ artboard->id(), device->id(), before });
            device->setCallouts(after);
            changed = true;
        }
        // Published once per artboard, after all its devices are restyled.
        if (changed)
            m_coordinator.syncAndPublish(*artboard);
    }
    if (snapshots.empty())
        return;
    m_coordinator.registerStep(
        QStringLiteral("Copy Callout Style to All"), [snapshots, style](UndoCoordinator &c, VXCanvasViewModel &) {
            CalloutInsertion(c).restoreCalloutStyles(snapshots, style);
        });
}

// Puts back whole callout lists, not just styles, so any other callout change made after the
// snapshot would be lost as well; it relies on undo having reversed later steps first. The redo
// step keeps only the style and takes new snapshots when it runs.
void CalloutInsertion::restoreCalloutStyles(const std::vector<Snapshot> &snapshots, const VXCallout::Style &style)
{
    for (const Snapshot &snapshot : snapshots) {
        const auto artboard = m_coordinator.findArtboard(snapshot.artboardID);
        const auto device = findInsertionDevice(m_coordinator, snapshot.artboardID, snapshot.modelID);
        if (!artboard || !device)
            continue;
        device->setCallouts(snapshot.callouts);
        m_coordinator.syncAndPublish(*artboard);
    }
    m_coordinator.registerStep(QStringLiteral("Copy Callout Style to All"),
        [style](UndoCoordinator &c, VXCanvasViewModel &) { CalloutInsertion(c).copyCalloutStyleToAll(style); });
}
