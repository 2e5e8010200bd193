/*
 * Resolves which device of a single artboard is being edited and routes changes to its screen
 * image and callouts into the canvas edit classes. Reads go from the artboard id through the view
 * model to the device, looked up afresh on each call, so only ids are kept here. Edits look up the
 * same artboard and device first and do nothing when either is missing. Screen images and callout
 * styles are written through the undo coordinator, while a picked file goes to the drop import on
 * the view model.
 */
#include "inspector/variant/VariantDevicesController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/DroppedFileOperations.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/ScreenImageEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/FiniteValues.h"
#include "model/core/VXArtboard.h"
#include "model/devices/RecommendedScreenPixelSizes.h"
#include "model/devices/VXModelInstance.h"

#include <algorithm>
#include <cmath>

// m_undo is built from the member m_viewModel, since the parameter has already been moved from;
// this relies on m_viewModel being declared before m_undo.
VariantDevicesController::VariantDevicesController(
    std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo, QList<QUuid> artboardIDs)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardIDs(std::move(artboardIDs))
{
}

std::shared_ptr<VXArtboard> VariantDevicesController::artboard() const
{
    // With no artboard id or several, the result is null, which leaves the getters empty and the
    // edits without effect.
    return m_artboardIDs.size() == 1 ? m_viewModel->artboard(m_artboardIDs.front()) : nullptr;
}

std::shared_ptr<VXModelInstance> VariantDevicesController::selectedDevice() const
{
    const auto board = artboard();
    if (!board || board->models().empty())
        return nullptr;
    // Only an unset choice falls back to the first device. A stale id runs through the loop to
    // null, which is how keepSelectionValid notices it.
    const QUuid id = m_selected.value_or(board->models().front()->id());
    for (const auto &model : board->models())
        if (model->id() == id)
            return model;
    return nullptr;
}

void VariantDevicesController::select(const std::optional<QUuid> &modelID)
{
    // Copied before m_selected is overwritten, so the comparison can tell a new device from the
    // same one picked again.
    const auto before = m_selected;
    m_selected = modelID;
    keepSelectionValid(before);
}

void VariantDevicesController::keepSelectionValid()
{
    keepSelectionValid(m_selected);
}

void VariantDevicesController::keepSelectionValid(const std::optional<QUuid> &before)
{
    const auto board = artboard();
    if (!board || board->models().empty())
        m_selected.reset();
    else if (!m_selected || !selectedDevice())
        m_selected = board->models().front()->id();
    // Another device, the first one picked included: its first callout is edited, so the
    // style editor shows without a click.
    if (m_selected != before || !m_calloutsFollowed) {
        m_calloutsFollowed = true;
        // Read only after m_selected is settled, because callouts() goes through selectedDevice().
        // A device without callouts clears the selection.
        const auto shown = callouts();
        m_selectedCallout = shown.empty() ? std::nullopt : std::optional<QUuid>(shown.front().id);
    }
}

std::optional<QUrl> VariantDevicesController::sourceScreenImage() const
{
    const auto board = artboard();
    const auto device = selectedDevice();
    if (!board || !device || !board->variation() || !board->parentID())
        return std::nullopt;
    const auto source = m_viewModel->artboard(*board->parentID());
    if (!source)
        return std::nullopt;
    // Devices are paired by the source id stored on the variant's device, not by their position in
    // the list.
    for (const auto &model : source->models())
        if (model->id() == device->sourceModelID())
            return model->screenImageURL();
    return std::nullopt;
}

QString VariantDevicesController::recommendationText(const QString &assetName)
{
    const auto &sizes = recommendedScreenPixelSizes();
    const auto it = sizes.find(assetName);
    if (it == sizes.end())
        return QStringLiteral("Tip: capturing directly from Simulator is fastest");
    // A listed size of 1000 by 2000 reads "1000 x 2000px recommended (PNG/JPG)".
    return QStringLiteral("%1 x %2px recommended (PNG/JPG)").arg(it->width()).arg(it->height());
}

void VariantDevicesController::importScreenImage(const QUrl &file)
{
    const auto board = artboard();
    const auto device = selectedDevice();
    if (board && device)
        DroppedFileOperations(*m_viewModel).importDroppedScreenImage({ file }, device->id(), board->id(), std::nullopt);
}

void VariantDevicesController::removeScreenImage()
{
    setScreenImage(std::nullopt);
}

void VariantDevicesController::inheritFromSource()
{
    // Without a source image nothing is written, so the device keeps its own image instead of
    // losing it.
    if (const auto url = sourceScreenImage())
        setScreenImage(url);
}

void VariantDevicesController::setScreenImage(const std::optional<QUrl> &url)
{
    const auto board = artboard();
    const auto device = selectedDevice();
    if (!board || !device)
        return;
    ScreenImageEdits(*m_undo).setScreenImage(board->id(), device->id(), url, VXScreenRole::primary);
}

std::vector<VXCallout> VariantDevicesController::callouts() const
{
    const auto device = selectedDevice();
    // The result is a copy; changing it does not reach the model, which is written through
    // writeCallout.
    return device ? device->callouts() : std::vector<VXCallout> {};
}

std::optional<VXCallout> VariantDevicesController::callout(const QUuid &calloutID) const
{
    for (const VXCallout &each : callouts())
        if (each.id == calloutID)
            return each;
    return std::nullopt;
}

bool VariantDevicesController::calloutsLocked() const
{
    const auto board = artboard();
    // Also locked when there is no single artboard or it is a base artboard.
    return !board || !board->variation() || board->langPayload().linkCallouts;
}

int VariantDevicesController::calloutListHeight(int count)
{
    // 36 per row, held between 44 and 120: one callout gives 44, two give 72, three 108, and four
    // or more 120.
    return std::max(44, std::min(120, 36 * count));
}

void VariantDevicesController::setCalloutFloat(const QUuid &calloutID, float VXCallout::*field, double value)
{
    // A value with no single precision result is dropped and the field keeps its old number. The
    // member pointer lets one setter serve every float field.
    if (const auto stored = FiniteValues::singlePrecision(value))
        writeCallout(calloutID, [field, stored = *stored](VXCallout &c) { c.*field = stored; });
}

void VariantDevicesController::setCalloutBorderStyle(const QUuid &calloutID, VXCalloutBorderStyle style)
{
    writeCallout(calloutID, [style](VXCallout &c) { c.borderStyle = style; });
}

void VariantDevicesController::setCalloutBorderColor(const QUuid &calloutID, const Color &color)
{
    writeCallout(calloutID, [color](VXCallout &c) { c.borderColor = color; });
}

void VariantDevicesController::writeCallout(const QUuid &calloutID, const std::function<void(VXCallout &)> &change)
{
    const auto board = artboard();
    const auto device = selectedDevice();
    if (!board || !device)
        return;
    // The callout is addressed by artboard, device and callout id, so the edit goes to the chosen
    // device whatever callout is selected.
    CalloutEdits(*m_undo).editCalloutStyle({ board->id(), device->id(), calloutID }, change);
}
