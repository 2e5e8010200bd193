/*
 * Carries out the arrow and Delete keys on the view model's selection. An arrow either picks a
 * neighbouring artboard and flies the camera to it, or goes to the device interaction as a nudge.
 * Delete tries its targets in a fixed order: a title drag, the active device, the active text
 * block, then the active image block. The boolean results tell the caller whether the key was
 * used, so a false has to mean that nothing was done with it.
 */
#include "canvas/ui/CanvasKeyCommands.h"

#include "canvas/DeviceCommand.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasBlockOverlayGeometry.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/ui/blocks/CanvasBlockDrags.h"
#include "canvas/ui/devices/CanvasDeviceInteraction.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/TextBlockOperations.h"
#include "canvas/view/CanvasGeometry.h"
#include "canvas/view/CanvasViewState.h"
#include "canvas/writes/SelectionWrites.h"
#include "model/core/VXArtboard.h"

#include <QMimeData>
#include <algorithm>
#include <iterator>

CanvasKeyCommands::CanvasKeyCommands(std::shared_ptr<VXCanvasViewModel> viewModel, CanvasViewState &state,
    CanvasDeviceInteraction &devices, CanvasBlockDrags &drags, Host host)
    : m_viewModel(std::move(viewModel))
    , m_state(state)
    , m_devices(devices)
    , m_drags(drags)
    , m_host(std::move(host))
{
}

void CanvasKeyCommands::arrow(CanvasInputCallbacks::ArrowDirection direction)
{
    if (m_host.isTextEditing())
        return;
    const auto &selection = m_viewModel->selection();
    // With none or several selected there is no single board to step from.
    if (selection.size() != 1)
        return;
    const QUuid selected = selection.begin()->artboardID;
    auto candidates = m_host.shownArtboards();
    // Boards at the same x keep the order in which the host lists them.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const auto &a, const auto &b) { return a->position().x < b->position().x; });
    const auto at = std::find_if(
        candidates.begin(), candidates.end(), [&](const auto &artboard) { return artboard->id() == selected; });
    if (at == candidates.end())
        return;
    const int step = direction == CanvasInputCallbacks::ArrowDirection::right ? 1 : -1;
    std::shared_ptr<VXArtboard> target;
    const auto &current = *at;
    if (current->sizePresetID()) {
        const QString key = SelectionReads::groupKey(*current);
        std::vector<std::shared_ptr<VXArtboard>> group;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(group),
            [&](const auto &artboard) { return SelectionReads::groupKey(*artboard) == key; });
        const auto index = std::find(group.begin(), group.end(), current) - group.begin();
        // The index is signed, so stepping left from the first board gives -1 and fails this test
        // before the cast to size_t.
        if (index + step >= 0 && index + step < qsizetype(group.size()))
            target = group[size_t(index + step)];
    }
    // Reached when the board has no size preset or is at the end of its group. With A and C in one
    // group and B between them in another, right from A goes to C, and right from B, alone in its
    // group, also goes to C. Right from C finds nothing and leaves the selection alone.
    if (!target) {
        const auto index = at - candidates.begin();
        if (index + step < 0 || index + step >= qsizetype(candidates.size()))
            return;
        target = candidates[size_t(index + step)];
    }
    SelectionWrites(*m_viewModel).setSelection({ VXSelection::artboard(target->id()) });
    m_viewModel->setActiveTextBlockID(std::nullopt);
    m_viewModel->setActiveImageBlockID(std::nullopt);
    // The offset puts the board's centre in the middle of the view at the current scale. With a
    // view 1000 wide, a centre at 300 and scale 2 it is 500 - 600 = -100, and 300 * 2 - 100 is 500
    // again.
    const QRectF w = CanvasGeometry::worldRect(*target);
    const double s = m_state.camera.scale();
    m_state.camera.fly(s,
        QPointF(
            m_state.viewSize.width() * 0.5 - w.center().x() * s, m_state.viewSize.height() * 0.5 - w.center().y() * s),
        0.35);
    // The flight needs frames, and the timer may be stopped while the canvas is idle, so it is
    // updated after the flight has begun.
    m_host.updateFrameTimer();
}

bool CanvasKeyCommands::arrowOnDevice(double dx, double dy)
{
    // Tested before any session is ended, so a key that is declined leaves a drag as it was.
    if (!m_devices.selectedDeviceGeometry())
        return false;
    // A drag under way ends first, so that the key always moves the device.
    m_devices.endSessions();
    m_devices.nudge(dx, dy);
    return true;
}

bool CanvasKeyCommands::deleteKey()
{
    // Comes before the editor and selection checks: a title drag uses up the key, and nothing is
    // deleted.
    if (m_host.cancelReorder())
        return true;
    // The key belongs to an open editor.
    if (m_host.isTextEditing() || m_host.isRenaming())
        return false;
    const auto &selection = m_viewModel->selection();
    const auto artboard = selection.size() == 1 ? m_viewModel->artboard(selection.begin()->artboardID) : nullptr;
    if (!artboard)
        return false;
    // Only a device that is there takes the key; with none left the menu gets it.
    DeviceOperations devices(*m_viewModel);
    QMimeData unused;
    // A device command that reports false falls through to the blocks below.
    if (devices.activeDeviceModelID(artboard->id())
        && devices.performDeviceCommand(DeviceCommand::deleteDevice, unused))
        return true;
    // The active block IDs belong to the view model, not to an artboard, so a block counts only if
    // the selected artboard really holds it.
    const auto has = [](const auto &blocks, const std::optional<QUuid> &id) {
        return id && std::any_of(blocks.begin(), blocks.end(), [&](const auto &b) { return b.id == *id; });
    };
    // Text blocks go even on a variant whose texts follow the source.
    if (has(artboard->textBlocks(), m_viewModel->activeTextBlockID())) {
        TextBlockOperations(*m_viewModel).deleteTextBlock(*m_viewModel->activeTextBlockID(), artboard->id());
        return true;
    }
    if (has(artboard->imageBlocks(), m_viewModel->activeImageBlockID())) {
        // An image that follows its source is not deleted; the banner is shown instead. The key
        // still counts as used, so the menu's own delete does not run on it.
        if (CanvasBlockOverlayGeometry::isImageLinkedToSource(*artboard))
            m_drags.showLinkedBanner(true);
        else
            ImageBlockOperations(*m_viewModel).deleteImageBlock(*m_viewModel->activeImageBlockID(), artboard->id());
        return true;
    }
    return false;
}
