/*
 * Manages one device's callouts by the ids of its artboard and model, resolving them afresh on
 * each call instead of holding the device. Reads hand out copies, so a change reaches the model
 * only through CalloutEdits or CalloutInsertion, both built on the shared undo coordinator. The
 * selection is kept here as an id that may outlive its callout, so code that reads it has to allow
 * for a lookup that finds nothing. A new callout takes two calls: requestNewCallout checks the
 * display and gives its picture, then addCallout takes the cropped callout with that same request.
 */
#include "inspector/callouts/CalloutListController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/StudioToastRequest.h"
#include "canvas/undo/CalloutEdits.h"
#include "canvas/undo/CalloutInsertion.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/FiniteValues.h"
#include "model/core/VXArtboard.h"
#include "model/devices/CalloutStyleDefaults.h"
#include "model/devices/VXModelInstance.h"
#include "render/engine/RenderEngineAPI.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with the model's asset name wherever a cover display is in question, so the spelling
// must match exactly.
const QString calloutFoldableAsset = QStringLiteral("iPhoneDuo");

void postCalloutToast(const QString &title, const QString &symbol)
{
    StudioToastRequest request;
    request.title = title;
    request.symbol = symbol;
    request.showsUndoHint = false;
    request.post();
}

// The reference points into the callout passed in and lasts no longer than it does. Border width
// is returned after the switch, which gives the function a result on every path.
float &calloutFieldRef(VXCallout &callout, CalloutListController::Field field)
{
    switch (field) {
    case CalloutListController::Field::magnification:
        return callout.magnification;
    case CalloutListController::Field::cornerRadius:
        return callout.cornerRadius;
    case CalloutListController::Field::scale:
        return callout.scale;
    case CalloutListController::Field::borderWidth:
        break;
    }
    return callout.borderWidth;
}

} // namespace

const std::vector<CalloutListController::FieldRow> &CalloutListController::fieldRows()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<FieldRow> rows {
        { Field::magnification, "Altitude", 0.001, 0.15, 0.005, "0.04", 3 },
        { Field::cornerRadius, "Corner Radius", 0, 0.5, 0.01, "0.08", 3 },
        { Field::scale, "Scale", 0.5, 3.0, 0.05, "1.0", 2 },
        { Field::borderWidth, "Border Thickness", 0.001, 0.014, 0.001, "0.003", 4 },
    };
    return rows;
}

// The undo initialiser reads m_viewModel, not the parameter, which has already been moved from.
// This relies on m_viewModel being declared before m_undo in the class.
CalloutListController::CalloutListController(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, QUuid modelID)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardID(artboardID)
    , m_modelID(modelID)
{
}

// Null when the view model, the artboard or the model is missing; the methods that call this treat
// that as nothing to do or an empty answer.
std::shared_ptr<VXModelInstance> CalloutListController::device() const
{
    const auto artboard = m_viewModel ? m_viewModel->artboard(m_artboardID) : nullptr;
    if (!artboard)
        return nullptr;
    for (const auto &model : artboard->models()) {
        if (model->id() == m_modelID)
            return model;
    }
    return nullptr;
}

std::vector<VXCallout> CalloutListController::callouts() const
{
    const auto model = device();
    return model ? model->callouts() : std::vector<VXCallout> {};
}

std::optional<VXCallout> CalloutListController::callout(const QUuid &id) const
{
    for (const VXCallout &each : callouts()) {
        if (each.id == id)
            return each;
    }
    return std::nullopt;
}

// Gives none both when nothing is selected and when the selected id no longer belongs to a
// callout.
std::optional<VXCallout> CalloutListController::selectedCallout() const
{
    return m_selected ? callout(*m_selected) : std::nullopt;
}

void CalloutListController::showGroup()
{
    const auto list = callouts();
    if (!m_selected && !list.empty())
        m_selected = list.front().id;
}

void CalloutListController::repairCalloutSelection()
{
    const auto list = callouts();
    // With A, B and C listed and B selected, removing B moves the selection to A; removing the
    // last callout clears it.
    if (m_selected && !callout(*m_selected))
        m_selected = list.empty() ? std::nullopt : std::optional<QUuid>(list.front().id);
    else if (!m_selected && !list.empty())
        m_selected = list.front().id;
}

bool CalloutListController::isFoldable() const
{
    const auto model = device();
    return model && model->assetName() == calloutFoldableAsset;
}

bool CalloutListController::sourceImageAvailable(const VXCallout &callout) const
{
    const auto model = device();
    if (!model)
        return false;
    // Tested before the picture lookup, so a cover picture set on another device does not make its
    // callout available.
    if (callout.screenRole == VXScreenRole::cover && model->assetName() != calloutFoldableAsset)
        return false;
    return model->screenImageURL(callout.screenRole).has_value();
}

QString CalloutListController::displayLabel(VXScreenRole role)
{
    return role == VXScreenRole::cover ? QStringLiteral("Cover") : QStringLiteral("Inner");
}

// No rows or one row give 44, two give 72, three give 108, and four or more stop at 120. A
// negative count is treated as zero.
int CalloutListController::listHeight(int calloutCount)
{
    return std::max(44, std::min(120, 36 * std::max(0, calloutCount)));
}

std::optional<CalloutListController::ScreenRequest> CalloutListController::requestNewCallout(VXScreenRole role) const
{
    const auto model = device();
    if (!model)
        return std::nullopt;
    if (role == VXScreenRole::cover && model->assetName() != calloutFoldableAsset)
        return std::nullopt;
    const auto image = model->screenImageURL(role);
    if (!image)
        return std::nullopt;
    ScreenRequest request;
    request.role = role;
    request.imageURL = *image;
    return request;
}

// The callout comes in by value, so the role and style set here do not touch the caller's copy.
// Without a saved default it keeps the style it arrived with.
void CalloutListController::addCallout(VXCallout callout, const ScreenRequest &request)
{
    const auto model = device();
    if (!model)
        return;
    callout.screenRole = request.role;
    if (const auto style = CalloutStyleDefaults::load()) {
        callout.magnification = style->magnification;
        callout.cornerRadius = style->cornerRadius;
        callout.scale = style->scale;
        callout.borderStyle = style->borderStyle;
        callout.borderColor = style->borderColor;
        callout.borderWidth = style->borderWidth;
    }
    // Has to follow the saved style, whose magnification may come from another device and lie
    // below this one's floor.
    callout.raiseMagnificationToFloor(model->assetName());
    CalloutInsertion(*m_undo).addCallout(m_modelID, m_artboardID, callout, std::nullopt, QStringLiteral("Add Callout"));
    // Selected after the insertion, so that the id can already be found among the device's
    // callouts.
    m_selected = callout.id;
    postCalloutToast(QStringLiteral("Callout added"), QStringLiteral("plus.magnifyingglass"));
}

// Only the picture and region of the edited callout are passed on; any style or offset it carries
// is ignored.
void CalloutListController::updateCalloutRegion(const VXCallout &edited)
{
    CalloutEdits(*m_undo).editCallout({ m_artboardID, m_modelID, edited.id }, edited.imageURL, edited.sourceRect);
}

// The selection is left alone here. If it named the removed callout, selectedCallout gives none
// until repairCalloutSelection runs.
void CalloutListController::deleteCallout(const QUuid &id)
{
    const auto model = device();
    if (!model)
        return;
    CalloutInsertion(*m_undo).removeCallout(m_modelID, m_artboardID, id, QStringLiteral("Remove Callout"));
    postCalloutToast(QStringLiteral("Callout removed"), QStringLiteral("trash"));
}

void CalloutListController::copyCalloutStyleToAll(const QUuid &id)
{
    const auto source = callout(id);
    if (!source)
        return;
    CalloutInsertion(*m_undo).copyCalloutStyleToAll(source->style());
    postCalloutToast(QStringLiteral("Style copied to all callouts"), QStringLiteral("paintbrush"));
}

// Goes to the saved defaults and not through the undo coordinator. The next addCallout picks the
// style up; existing callouts stay as they are.
void CalloutListController::saveDefaultCalloutStyle(const QUuid &id)
{
    const auto source = callout(id);
    if (!source)
        return;
    CalloutStyleDefaults::save(source->style());
    postCalloutToast(QStringLiteral("Default callout style saved"), QStringLiteral("pin"));
}

double CalloutListController::fieldValue(const QUuid &id, Field field) const
{
    // Not const because calloutFieldRef needs a mutable callout; this one is a local copy, so
    // reading changes nothing.
    auto found = callout(id);
    return found ? double(calloutFieldRef(*found, field)) : 0.0;
}

void CalloutListController::setFieldValue(const QUuid &id, Field field, double value)
{
    // Converted before the edit is opened, so a value without a usable single-precision form
    // leaves no undo step.
    const auto stored = FiniteValues::singlePrecision(value);
    if (!stored)
        return;
    writeCallout(id, [&](VXCallout &each) { calloutFieldRef(each, field) = *stored; });
}

VXCalloutBorderStyle CalloutListController::borderStyle(const QUuid &id) const
{
    const auto found = callout(id);
    return found ? found->borderStyle : VXCalloutBorderStyle::solid;
}

void CalloutListController::setBorderStyle(const QUuid &id, VXCalloutBorderStyle style)
{
    writeCallout(id, [&](VXCallout &each) { each.borderStyle = style; });
}

Color CalloutListController::borderColor(const QUuid &id) const
{
    const auto found = callout(id);
    return found ? found->borderColor : Color::white();
}

void CalloutListController::setBorderColor(const QUuid &id, const Color &color)
{
    writeCallout(id, [&](VXCallout &each) { each.borderColor = color; });
}

// Axis 0 reads x and any other number reads y. A missing device or callout reads as 0, the same as
// a centred offset.
double CalloutListController::position(const QUuid &id, int axis) const
{
    const auto model = device();
    const auto found = callout(id);
    if (!model || !found)
        return 0;
    const Float2 normalized = model->normalizedCalloutOffset(*found);
    return axis == 0 ? normalized.x : normalized.y;
}

void CalloutListController::setPosition(const QUuid &id, int axis, double value)
{
    const auto model = device();
    const auto found = callout(id);
    // Infinity and NaN are turned away before the clamp, because std::clamp would pass NaN through
    // and turn infinity into a limit.
    if (!model || !found || !std::isfinite(value))
        return;
    // Both axes are read and one is replaced, so the other keeps its place: from (0.1, -0.2),
    // writing 0.8 to axis 0 gives (0.5, -0.2). The pair is then turned back into the offset that
    // the move stores.
    Float2 normalized = model->normalizedCalloutOffset(*found);
    (axis == 0 ? normalized.x : normalized.y) = float(std::clamp(value, -0.5, 0.5));
    const Float2 offset = model->calloutOffset(normalized, *found);
    const CalloutEdits::Key key { m_artboardID, m_modelID, id };
    CalloutEdits(*m_undo).moveCallout(key, offset);
}

// The common path of the field, border style and border colour setters. The callout is named by
// artboard, model and callout id together, and the change is applied by the edit, not to a copy
// from callout().
void CalloutListController::writeCallout(const QUuid &id, const std::function<void(VXCallout &)> &change)
{
    // One "Edit Callout" step per burst, as the variant's tab has it.
    CalloutEdits(*m_undo).editCalloutStyle({ m_artboardID, m_modelID, id }, change);
}
