/*
 * Edits the hinge angle of one device, by typed value, reset or drag. Each new angle is written at
 * once through write(), while the undo step is registered separately by registerChange(). Outside
 * a drag every setAngle() registers its own step; between beginDrag() and endDrag() the steps are
 * held back and one covers the whole movement.
 */
#include "inspector/devices/DuoHingeController.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/alerts/DevicePoseWillApply.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/EditingCoordinator.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

std::shared_ptr<VXModelInstance> hingeDevice(
    const VXCanvasViewModel &viewModel, const QUuid &artboardID, const QUuid &modelID)
{
    const auto artboard = viewModel.artboard(artboardID);
    if (!artboard)
        return nullptr;
    for (const auto &model : artboard->models()) {
        if (model->id() == modelID)
            return model;
    }
    return nullptr;
}

} // namespace

DuoHingeController::DuoHingeController(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, QUuid modelID)
    : m_viewModel(std::move(viewModel))
    , m_undo(editingCoordinator(std::move(undo), m_viewModel))
    , m_artboardID(artboardID)
    , m_modelID(modelID)
{
    // Only a pose on this very device closes the edit: a variant's device shares its
    // base's identifier, so the artboard has to match too.
    m_poseWatch = DevicePoseWillApply::observe(m_viewModel.get(), [this](const DevicePoseWillApply &pose) {
        if (pose.artboardID != m_artboardID || pose.modelID != m_modelID)
            return;
        // Typing is committed before the drag ends, so an angle the callback sets during a drag
        // still falls into that drag's step.
        if (m_commitTyping)
            m_commitTyping();
        endDrag();
    });
}

DuoHingeController::~DuoHingeController()
{
    // A drag cut short by the controls going away still becomes one step.
    endDrag();
}

std::optional<float> DuoHingeController::rawAngle() const
{
    const auto device = hingeDevice(*m_viewModel, m_artboardID, m_modelID);
    return device ? device->hingeAngleDeg() : std::nullopt;
}

// For display only: a missing or non-finite angle reads as 180 and 200 is limited to 180. Undo
// uses rawAngle() instead, so the stored value is restored unchanged.
double DuoHingeController::displayedAngle() const
{
    const auto raw = rawAngle();
    if (!raw || !std::isfinite(*raw))
        return 180;
    return std::clamp(double(*raw), 0.0, 180.0);
}

// Rounds to tenths and drops a zero decimal: 90.04 shows as 90, and 92.46 as 92.5 with the
// locale's decimal sign.
QString DuoHingeController::displayedText() const
{
    const double tenths = std::round(displayedAngle() * 10);
    const bool whole = std::fmod(tenths, 10.0) == 0;
    return QLocale().toString(tenths / 10, 'f', whole ? 0 : 1);
}

void DuoHingeController::write(float degrees)
{
    DevicePoseEdits::setHingeAngle(*m_undo, degrees, m_modelID, m_artboardID);
}

// No stored angle and a stored 180 count as different, so setting the first explicit angle is a
// change.
void DuoHingeController::registerChange(std::optional<float> from, std::optional<float> to)
{
    if (from != to)
        DevicePoseEdits(*m_undo).registerHingeAngleChange(m_modelID, m_artboardID, from, to);
}

void DuoHingeController::setAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // The angle is read again after the write, so the step holds what was really stored.
    const auto before = rawAngle();
    write(float(degrees));
    if (!m_dragging)
        registerChange(before, rawAngle());
}

// Parsed by the locale's number rules; text that is not a number leaves the angle alone.
void DuoHingeController::commitTyped(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (ok)
        setAngle(value);
}

void DuoHingeController::reset()
{
    setAngle(resetAngle);
}

// A repeated call must not replace the start angle, or undo would return to the middle of the
// drag.
void DuoHingeController::beginDrag()
{
    if (m_dragging)
        return;
    m_dragStart = rawAngle();
    m_dragging = true;
}

// Does nothing without a drag, so the pose watch and the destructor can both call it. Dragging
// from 180 over 120 to 90 registers one change from 180 to 90.
void DuoHingeController::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    registerChange(m_dragStart, rawAngle());
    m_dragStart.reset();
}
