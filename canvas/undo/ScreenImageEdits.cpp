/*
 * Makes changes to device screen images undoable, for a single device and for links across
 * several. setScreenImage() writes the image itself and picks the kind of step by screen role.
 * registerScreenImageChange() and linkScreenshots() only register, so their callers must have made
 * the change already. Undoing a link step runs restoreScreenshotLinks(), which writes one list of
 * snapshots and registers a step with the two lists swapped.
 */
#include "canvas/undo/ScreenImageEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/DeviceEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/ScreenImageWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

namespace {

struct ScreenChange {
    std::optional<QUrl> url;
    std::optional<QUrl> inverse;
};

} // namespace

// Going from no image to one gives "Add Screen Image" and the reverse "Remove Screen Image"; all
// other pairs give "Change Screen Image".
QString ScreenImageEdits::screenImageActionName(const std::optional<QUrl> &from, const std::optional<QUrl> &to)
{
    if (!from && to)
        return QStringLiteral("Add Screen Image");
    if (from && !to)
        return QStringLiteral("Remove Screen Image");
    return QStringLiteral("Change Screen Image");
}

void ScreenImageEdits::setScreenImage(
    const QUuid &artboardID, const QUuid &modelID, const std::optional<QUrl> &url, VXScreenRole role)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(artboardID) : nullptr;
    if (!artboard)
        return;
    std::shared_ptr<VXModelInstance> device;
    for (const auto &d : artboard->models()) {
        if (d->id() == modelID) {
            device = d;
            break;
        }
    }
    if (!device)
        return;
    // Taken before any write, as it is the undo value and also decides the action's name.
    const std::optional<QUrl> old = device->screenImageURL(role);
    // An unchanged URL is still written, but no step is registered here.
    if (old == url) {
        ScreenImageWrites(*viewModel).setScreenImage(url, modelID, artboardID, role);
        return;
    }
    if (role == VXScreenRole::primary) {
        // The whole device list goes back, with whatever the view model changed beside the image.
        DeviceEdits(m_coordinator)
            .captureAround(screenImageActionName(old, url), { artboardID },
                [&](VXCanvasViewModel &vm) { ScreenImageWrites(vm).setScreenImage(url, modelID, artboardID, role); });
        return;
    }
    ScreenImageWrites(*viewModel).setScreenImage(url, modelID, artboardID, role);
    // Read back: a refused image left the old one.
    registerScreenImageChange({ artboardID }, modelID, role, old, device->screenImageURL(role));
}

// One URL is written to all the listed artboards on undo, so `from` must be what the device showed
// on each of them. The cover role has a single name, whether its image was added, changed or
// removed.
void ScreenImageEdits::registerScreenImageChange(const QList<QUuid> &artboardIDs, const QUuid &modelID,
    VXScreenRole role, const std::optional<QUrl> &from, const std::optional<QUrl> &to)
{
    if (from == to)
        return;
    const QString name
        = role == VXScreenRole::cover ? QStringLiteral("Cover Screen Image") : screenImageActionName(from, to);
    // The name stays the edit's own both ways, so the redo of an undone "Add Screen Image"
    // is again "Add Screen Image".
    m_coordinator.registerSwapStep<std::optional<QUrl>>(name, from, to,
        [artboardIDs, modelID, role](UndoCoordinator &, VXCanvasViewModel &vm, const std::optional<QUrl> &url) {
            for (const QUuid &id : artboardIDs)
                ScreenImageWrites(vm).setScreenImage(url, modelID, id, role);
            return true;
        });
}

// The step holds both lists: its undo applies `before` and keeps `after` as the inverse for the
// redo.
void ScreenImageEdits::linkScreenshots(
    const std::vector<ScreenImageSnapshot> &before, const std::vector<ScreenImageSnapshot> &after)
{
    if (before == after)
        return;
    m_coordinator.registerStep(
        QStringLiteral("Link Screenshots"), [before, after](UndoCoordinator &c, VXCanvasViewModel &) {
            ScreenImageEdits(c).restoreScreenshotLinks(before, after);
        });
}

// Say a device went from no image to a.png. Undo applies the empty image and registers a step that
// applies a.png; running that one registers the empty image again, so the pair can alternate
// without end.
void ScreenImageEdits::restoreScreenshotLinks(
    const std::vector<ScreenImageSnapshot> &apply, const std::vector<ScreenImageSnapshot> &inverse)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    for (const ScreenImageSnapshot &link : apply) {
        ScreenImageWrites(*viewModel).setScreenImage(link.url, link.modelID, link.artboardID, link.role);
        // A snapshot without callouts restores the image alone and leaves the device's callouts as
        // they are.
        if (!link.callouts)
            continue;
        const auto artboard = viewModel->artboard(link.artboardID);
        // A missing artboard gives an empty list, so the loop body, which dereferences `artboard`,
        // doesn't run.
        for (const auto &device : artboard ? artboard->models() : std::vector<std::shared_ptr<VXModelInstance>> {}) {
            // Compared after the image is written, so callouts are set and published only if they
            // still differ from the snapshot.
            if (device->id() == link.modelID && device->callouts() != *link.callouts) {
                device->setCallouts(*link.callouts);
                m_coordinator.syncAndPublishAlways(*artboard);
            }
        }
    }
    if (inverse == apply)
        return;
    m_coordinator.registerStep(
        QStringLiteral("Link Screenshots"), [inverse, apply](UndoCoordinator &c, VXCanvasViewModel &) {
            ScreenImageEdits(c).restoreScreenshotLinks(inverse, apply);
        });
}
