/*
 * Turns pointer and keyboard input on the selected device into moves and rotations, and draws the
 * outline and handles that offer them. A press goes through beginRotation, beginMove or
 * pickDevice, which leave behind a session, a pending body drag or a flag that swallows the rest
 * of the press. Later drag calls feed that state, and mouseUp commits it or endSessions cancels
 * it. Handles, painting and nudges share selectedDeviceGeometry as their gate, so a device whose
 * geometry is unavailable offers none of them. A running rotation instead supplies the handle
 * positions stored at its start.
 */
#include "canvas/ui/devices/CanvasDeviceInteraction.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/input/CanvasDeviceManipulators.h"
#include "canvas/undo/DeviceOperations.h"
#include "canvas/undo/DevicePoseEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/DeviceWrites.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/devices/VXModelTransforms.h"
#include "render/board/ArtboardImageStore.h"
#include "render/core/RenderEngineCore.h"
#include "render/engine/RenderEngine.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Gives shared ownership, so the caller's model stays alive while it is being edited. Null when
// the artboard has no model with this id, for example when the selection names one that is gone.
std::shared_ptr<VXModelInstance> findModel(const VXArtboard &artboard, const QUuid &modelID)
{
    for (const auto &model : artboard.models()) {
        if (model->id() == modelID)
            return model;
    }
    return nullptr;
}

// Null both for a null engine and for an engine that is not a RenderEngine, since dynamic_cast
// gives null in either case. The pointer is borrowed; don't keep it.
RenderEngineCore *engineCore(RenderEngineAPI *engine)
{
    auto *real = dynamic_cast<RenderEngine *>(engine);
    return real ? real->core().get() : nullptr;
}

// One round handle: a shadowed disc with a hairline ring and the symbol on top.
void drawHandle(
    QPainter &p, const QRectF &rect, const QString &symbol, bool active, bool dark, std::optional<QPointF> pointer)
{
    // Hover tests the full rect while the disc is drawn 3 points inside it, as the presses do: a
    // 30 point rect shows a 24 point disc but reacts over all 30.
    const bool hovered = pointer && rect.contains(*pointer);
    const auto colors = StudioChrome::handleColors(
        dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light, active, hovered);
    const QRectF disc = rect.adjusted(3, 3, -3, -3);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, dark ? 71 : 36));
    // The shadow is one point larger than the disc on each side and sits one point lower, so it
    // must be painted first for the disc to cover its middle.
    p.drawEllipse(disc.translated(0, 1).adjusted(-1, -1, 1, 1));
    p.setBrush(colors.fill);
    p.drawEllipse(disc);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    const QRectF glyph(rect.center().x() - 8, rect.center().y() - 8, 16, 16);
    SymbolIcon::icon(symbol, colors.foreground).paint(&p, glyph.toRect());
    p.restore();
}

QString symbolFor(CanvasDeviceRotationKind kind)
{
    return kind == CanvasDeviceRotationKind::spin ? QStringLiteral("arrow.clockwise") : QStringLiteral("rotate.3d");
}

} // namespace

// The Host callbacks are called without a check, apart from windowColor, so the canvas must fill
// in the others.
CanvasDeviceInteraction::CanvasDeviceInteraction(std::shared_ptr<VXCanvasViewModel> viewModel, Host host)
    : m_viewModel(std::move(viewModel))
    , m_host(std::move(host))
{
}

CanvasDeviceInteraction::~CanvasDeviceInteraction()
{
    // A canvas that goes mid-drag leaves the device where it was; the canvas itself is
    // going, so nothing of it is asked; a cancel registers nothing.
    if (m_rotation)
        m_rotation->finish(*m_viewModel, *m_viewModel->undoCoordinator(), false);
    if (m_move)
        m_move->finish(*m_viewModel, *m_viewModel->undoCoordinator(), false);
}

std::optional<DeviceSelection> CanvasDeviceInteraction::canvasDeviceSelection() const
{
    return DeviceOperations(*m_viewModel).canvasDeviceSelection();
}

// Without a rendered image the tile shows no device to grab, so both the handles and the hit test
// ask this first.
bool CanvasDeviceInteraction::hasImage(const QUuid &artboardID) const
{
    auto *engine = m_host.engine();
    return engine && !engine->artboardImageStore().image(artboardID).isNull();
}

// A geometry source that is set has the last word: when it returns nothing, the engine is not
// asked as well.
std::optional<CanvasDeviceGeometry> CanvasDeviceInteraction::geometry(
    const QUuid &artboardID, const QUuid &modelID) const
{
    if (m_geometrySource)
        return m_geometrySource(artboardID, modelID);
    if (auto *core = engineCore(m_host.engine()))
        return core->deviceGeometry(modelID, artboardID);
    return std::nullopt;
}

// The checks run from cheap to costly and each one may end the search: hidden controls, no
// selection, an artboard out of view or without an image, a missing artboard, no geometry. The
// result holds the artboard by shared pointer, so it stays valid for the caller's whole use.
std::optional<CanvasDeviceInteraction::Selected> CanvasDeviceInteraction::selectedDeviceGeometry() const
{
    if (m_host.hidesDeviceControls())
        return std::nullopt;
    const auto selection = canvasDeviceSelection();
    if (!selection || !m_host.isVisible(selection->artboardID) || !hasImage(selection->artboardID))
        return std::nullopt;
    const auto artboard = m_viewModel->artboard(selection->artboardID);
    if (!artboard)
        return std::nullopt;
    const auto geometry = this->geometry(selection->artboardID, selection->modelID);
    if (!geometry)
        return std::nullopt;
    return Selected { artboard, *selection, *geometry };
}

std::optional<CanvasDeviceMoveTarget> CanvasDeviceInteraction::moveTarget(const Selected &selected) const
{
    return CanvasDeviceManipulators::moveTarget(
        selected.selection, selected.geometry, m_host.tileRect(*selected.artboard), m_host.viewBounds());
}

// The stored target applies only while the selection is still the one being turned. After a
// selection change the handles are computed for the new device, even before the old session has
// been ended.
std::optional<CanvasDeviceMoveTarget> CanvasDeviceInteraction::moveTarget() const
{
    // While a handle turns the device, the handles stay where the drag began.
    if (m_rotation && canvasDeviceSelection() == m_rotation->selection())
        return m_rotation->moveTarget();
    const auto selected = selectedDeviceGeometry();
    return selected ? moveTarget(*selected) : std::nullopt;
}

// Rotation handles are laid out from the move handle, so no move target means no rotation targets.
// During a turn the stored list is returned, for the same reason as in moveTarget.
std::vector<CanvasDeviceRotationTarget> CanvasDeviceInteraction::rotationTargets() const
{
    if (m_rotation && canvasDeviceSelection() == m_rotation->selection())
        return m_rotation->targets();
    const auto selected = selectedDeviceGeometry();
    const auto move = selected ? moveTarget(*selected) : std::nullopt;
    if (!move)
        return {};
    return CanvasDeviceManipulators::rotationTargets(*move, m_host.tileRect(*selected->artboard), m_host.viewBounds());
}

std::vector<CanvasDeviceHit> CanvasDeviceInteraction::hits(QPointF at) const
{
    std::shared_ptr<VXArtboard> artboard;
    // The loop does not stop at the first match, so where tiles overlap the later artboard in the
    // list wins. pickDevice repeats this search and has to keep the same rule.
    for (const auto &candidate : m_viewModel->artboards()) {
        if (m_host.isVisible(candidate->id()) && m_host.tileRect(*candidate).contains(at))
            artboard = candidate;
    }
    if (!artboard || !hasImage(artboard->id()))
        return {};
    const QRectF tile = m_host.tileRect(*artboard);
    // Guards the division below. Written as a negated comparison, it rejects NaN along with zero
    // and negative sizes.
    if (!(tile.width() > 0) || !(tile.height() > 0))
        return {};
    // Fractions run from 0 to 1 across the tile: with left 100 and width 400, a press at x 200
    // becomes 0.25.
    const QPointF normalized((at.x() - tile.left()) / tile.width(), (at.y() - tile.top()) / tile.height());
    if (m_hitTest) {
        const auto modelID = m_hitTest(artboard->id(), normalized);
        const auto geometry = modelID ? this->geometry(artboard->id(), *modelID) : std::nullopt;
        if (!geometry)
            return {};
        return { CanvasDeviceHit { { artboard->id(), *modelID }, geometry->projection, 1 } };
    }
    if (auto *core = engineCore(m_host.engine()))
        return core->hitTestDevices(normalized, artboard->id());
    return {};
}

// The engine mode starts here, at once, and ends when the returned function is called. The
// sessions receive that function, so each begin is paired with the session that asked for it.
// Without a real engine the function is empty and must be tested before a call.
std::function<void()> CanvasDeviceInteraction::beginManipulation(const QUuid &artboardID) const
{
    auto *real = dynamic_cast<RenderEngine *>(m_host.engine());
    if (!real)
        return {};
    real->beginDeviceManipulation(artboardID);
    // The engine belongs to the document, which outlives the canvas's drags.
    return [real, artboardID] { real->endDeviceManipulation(artboardID); };
}

// Every check comes before stopCamera, so a false result has changed nothing and the caller can
// try the next kind of press.
bool CanvasDeviceInteraction::beginRotation(QPointF at)
{
    const auto targets = rotationTargets();
    const auto target
        = std::find_if(targets.begin(), targets.end(), [&](const auto &t) { return t.screenRect.contains(at); });
    const auto move = moveTarget();
    if (target == targets.end() || !move)
        return false;
    const auto selected = selectedDeviceGeometry();
    const auto model = selected ? findModel(*selected->artboard, selected->selection.modelID) : nullptr;
    if (!model)
        return false;
    m_host.stopCamera();
    // The session gets a snapshot of the press: the rotation, pivot, handle positions and pointer
    // origin. The geometry changes as the device turns, so reading these again mid-drag would make
    // the reference points shift under the pointer.
    CanvasDeviceRotationSession::Start start;
    start.selection = selected->selection;
    start.kind = target->kind;
    start.initialRotation = model->rotationEuler();
    start.pivot = CanvasDeviceManipulators::pivot(selected->geometry, m_host.tileRect(*selected->artboard));
    start.moveTarget = *move;
    start.targets = targets;
    start.pointerOrigin = at;
    start.baseRotation = VXModelTransforms::baseRotation(model->assetName());
    m_rotation = std::make_unique<CanvasDeviceRotationSession>(start, beginManipulation(start.selection.artboardID));
    m_host.setCursor(Qt::ClosedHandCursor);
    return true;
}

// Like beginRotation, it leaves everything untouched when it returns false. The tile size and
// projection are taken once, so the whole drag is measured against the view at the press.
bool CanvasDeviceInteraction::beginMove(QPointF at)
{
    const auto move = moveTarget();
    if (!move || !move->screenRect.contains(at))
        return false;
    const auto selected = selectedDeviceGeometry();
    const auto model = selected ? findModel(*selected->artboard, selected->selection.modelID) : nullptr;
    if (!model)
        return false;
    m_host.stopCamera();
    m_move = std::make_unique<CanvasDeviceMoveSession>(selected->selection, model->positionOffset(), at,
        m_host.tileRect(*selected->artboard).size(), selected->geometry.projection,
        beginManipulation(selected->selection.artboardID));
    m_host.setCursor(Qt::ClosedHandCursor);
    return true;
}

// Uses the nearest hit. The tile under the pointer and the artboard that owns the device are
// looked up separately, because they differ when a neighbour's device spans into this tile.
bool CanvasDeviceInteraction::pickDevice(QPointF at)
{
    const auto found = hits(at);
    if (found.empty())
        return false;
    const CanvasDeviceHit &hit = found.front();
    std::shared_ptr<VXArtboard> tileArtboard;
    for (const auto &candidate : m_viewModel->artboards()) {
        if (m_host.isVisible(candidate->id()) && m_host.tileRect(*candidate).contains(at))
            tileArtboard = candidate;
    }
    const auto owner = m_viewModel->artboard(hit.selection.artboardID);
    const auto model = owner ? findModel(*owner, hit.selection.modelID) : nullptr;
    if (!tileArtboard || !model)
        return false;
    // Must be read before selectDevice below, which would make the comparison true for every
    // press.
    const bool wasSelected = canvasDeviceSelection() == hit.selection;
    m_host.stopCamera();
    DeviceWrites(*m_viewModel).selectDevice(hit.selection);
    // The size is that of the tile under the pointer, the one the hit was measured in, not that of
    // the device's owner. A first press, or one on a variation, selects and then swallows the drag
    // up to the release.
    if (wasSelected && !owner->variation())
        m_bodyDrag = BodyDrag { hit, at, m_host.tileRect(*tileArtboard).size(), model->positionOffset() };
    else
        m_suppressUntilUp = true;
    return true;
}

// The order matters: a swallowed press comes first, then a body press that may become a move, then
// the running sessions. False means no device interaction is active and the canvas may use the
// event.
bool CanvasDeviceInteraction::drag(QPointF to, Qt::KeyboardModifiers modifiers)
{
    if (m_suppressUntilUp)
        return true;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (m_bodyDrag) {
        // The selection can change while the button is down. Ending here keeps the drag from
        // moving a device that is no longer selected.
        if (canvasDeviceSelection() != m_bodyDrag->hit.selection) {
            endSessions();
            return true;
        }
        const QPointF travel = to - m_bodyDrag->origin;
        // Travel is the straight distance from the press: (2, 2) gives about 2.8 and waits, (3, 0)
        // gives 3 and starts the move. A click with a slight shake therefore moves nothing.
        if (std::hypot(travel.x(), travel.y()) < 3)
            return true;
        // Takes the pending press out before the session is made, so the two never exist together.
        // The session starts at the original press point, and the code runs on into the move
        // branch below, so the first 3 points of travel count in this same event.
        const BodyDrag body = *std::exchange(m_bodyDrag, std::nullopt);
        m_move = std::make_unique<CanvasDeviceMoveSession>(body.hit.selection, body.initialPosition, body.origin,
            body.artboardSize, body.hit.projection, beginManipulation(body.hit.selection.artboardID));
    }
    if (m_rotation) {
        if (canvasDeviceSelection() == m_rotation->selection()) {
            m_rotation->update(to, shift, *m_viewModel);
            m_host.setCursor(Qt::ClosedHandCursor);
        } else {
            endSessions();
        }
        return true;
    }
    if (m_move) {
        if (canvasDeviceSelection() != m_move->selection()) {
            endSessions();
            return true;
        }
        m_move->drag(to, shift, *m_viewModel);
        m_host.setCursor(Qt::ClosedHandCursor);
        return true;
    }
    return false;
}

// Commits what the press began. A swallowed press or a body press that never travelled far enough
// ends without an undo step, but still counts as taken.
bool CanvasDeviceInteraction::mouseUp()
{
    if (std::exchange(m_suppressUntilUp, false))
        return true;
    if (m_bodyDrag) {
        m_bodyDrag.reset();
        return true;
    }
    // Moving the pointer out empties m_rotation before finish runs, so anything that finish
    // triggers already sees no rotation and gets live handle positions. The move below works the
    // same way.
    if (auto rotation = std::move(m_rotation)) {
        rotation->finish(*m_viewModel, *m_host.undoCoordinator(), true);
        m_host.setCursor(Qt::OpenHandCursor);
        return true;
    }
    if (auto move = std::move(m_move)) {
        move->finish(*m_viewModel, *m_host.undoCoordinator(), true);
        m_host.setCursor(Qt::OpenHandCursor);
        return true;
    }
    return false;
}

// Cancels instead of committing, by passing false to finish. A press that is merely being
// swallowed is not a session: it gives false and stays swallowed.
bool CanvasDeviceInteraction::endSessions()
{
    if (m_bodyDrag) {
        m_bodyDrag.reset();
    } else if (auto rotation = std::move(m_rotation)) {
        rotation->finish(*m_viewModel, *m_host.undoCoordinator(), false);
    } else if (auto move = std::move(m_move)) {
        move->finish(*m_viewModel, *m_host.undoCoordinator(), false);
    } else {
        return false;
    }
    // The button is still down after a cancel. The flag makes drag and mouseUp take the remaining
    // events, so the rest of the gesture does not fall through to the canvas.
    m_suppressUntilUp = true;
    m_host.setCursor(Qt::ArrowCursor);
    return true;
}

bool CanvasDeviceInteraction::isInteracting() const
{
    // Wider than isDragging: it also counts a body press still under 3 points and a press whose
    // remainder is swallowed.
    return m_bodyDrag || m_move || m_rotation || m_suppressUntilUp;
}

void CanvasDeviceInteraction::recordMove(const DeviceSelection &device, Float3 before, Float3 after) const
{
    DevicePoseEdits(*m_host.undoCoordinator()).moveDevice(device, before, after);
}

void CanvasDeviceInteraction::nudge(double dx, double dy)
{
    // A nudge during a drag would change the pose under the session, which works from the values
    // it took at its start.
    if (m_move || m_rotation)
        return;
    const auto selected = selectedDeviceGeometry();
    const auto model = selected ? findModel(*selected->artboard, selected->selection.modelID) : nullptr;
    if (!model)
        return;
    const Float3 before = model->positionOffset();
    // Converts the step in points to a world position through the device's projection. There may
    // be no result, and then nothing is written or recorded.
    const auto after = CanvasDeviceManipulators::movedWorldPoint(
        selected->geometry.projection, before, QPointF(dx, dy), m_host.tileRect(*selected->artboard).size());
    if (!after)
        return;
    DeviceOperations(*m_viewModel).setDevicePositionOffset(*after, selected->selection);
    // Reads the position back from the model, so the undo step holds what was really stored, even
    // if the write adjusted the requested value.
    recordMove(selected->selection, before, model->positionOffset());
}

// Follows the same path as nudge: refuse during a drag, write, then record the value read back
// from the model.
void CanvasDeviceInteraction::nudgeRotation(CanvasDeviceRotationKind kind, double dx, double dy)
{
    if (m_move || m_rotation)
        return;
    const auto selected = selectedDeviceGeometry();
    const auto model = selected ? findModel(*selected->artboard, selected->selection.modelID) : nullptr;
    if (!model)
        return;
    const Float3 before = model->rotationEuler();
    const bool tilt = kind == CanvasDeviceRotationKind::tilt;
    // A tilt uses both axes and the base rotation of the asset. A spin has one angle, so the axes
    // are folded into it: dx 5 and dy -5 each give +5 on their own, which makes right and up turn
    // the same way.
    const Float3 after = tilt ? CanvasDeviceRotationSession::rotation(
                             before, float(dx), float(dy), VXModelTransforms::baseRotation(model->assetName()))
                              : CanvasDeviceManipulators::spun(before, float(dx - dy));
    DeviceOperations(*m_viewModel).setDeviceRotationEuler(after, selected->selection);
    DevicePoseEdits(*m_host.undoCoordinator()).rotateDevice(selected->selection, before, model->rotationEuler(), tilt);
}

void CanvasDeviceInteraction::paint(QPainter &p, bool dark, std::optional<QPointF> pointer) const
{
    const auto selected = selectedDeviceGeometry();
    if (!selected)
        return;
    // During a turn the handles come from the session and stay put, while the outline below uses
    // the current geometry and follows the device.
    const auto move = m_rotation ? std::optional(m_rotation->moveTarget()) : moveTarget(*selected);
    if (!move)
        return;
    const QRectF tile = m_host.tileRect(*selected->artboard);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is cut at the tile's edge. The handles are drawn after the restore and so may
    // reach outside the tile.
    p.setClipRect(tile);
    QPen outline(QColor(0, 122, 255), 1.5);
    outline.setMiterLimit(10);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(CanvasDeviceManipulators::deviceRect(selected->geometry, tile).adjusted(-3, -3, 3, 3), 5, 5);
    p.restore();

    drawHandle(
        p, move->screenRect, QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), bool(m_move), dark, pointer);
    const auto targets = m_rotation ? m_rotation->targets()
                                    : CanvasDeviceManipulators::rotationTargets(*move, tile, m_host.viewBounds());
    for (const auto &target : targets)
        drawHandle(p, target.screenRect, symbolFor(target.kind), m_rotation && m_rotation->kind() == target.kind, dark,
            pointer);
    // The rest is the angle read-out, which exists only during a rotation.
    if (!m_rotation)
        return;

    const QLocale locale;
    // Whole degrees in the user's number format: 12.6 reads as 13.
    const auto degrees = [&](float value) { return locale.toString(double(value), 'f', 0); };
    const QString text = m_rotation->kind() == CanvasDeviceRotationKind::tilt
        ? tr("Tilt ↔ %1°  ↕ %2°").arg(degrees(m_rotation->horizontalDegrees()), degrees(m_rotation->verticalDegrees()))
        : tr("Spin %1°").arg(degrees(m_rotation->horizontalDegrees()));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    // The text counts for at most 240 points, plus 9 of padding on each side, so the capsule is
    // never wider than 258.
    const double w = std::min(QFontMetricsF(font).horizontalAdvance(text), 240.0) + 18;
    const QRectF handle = move->screenRect;
    const double width = m_host.viewBounds().width();
    // Centred on the handle but kept 8 points from both sides. With w 118 in a view 800 wide, the
    // centre stays between 67 and 733, so a handle at 20 gets its capsule at 67. In a view too
    // narrow for both margins, the right one wins.
    const double x = std::min(std::max(handle.center().x(), 8 + w / 2), width - w / 2 - 8);
    // Above the handle the capsule covers top - 30 to top - 6, so a top of 34 still leaves 4
    // points to the view's edge. Any higher and it goes below the handle, with the same gap of 6.
    const double y = handle.top() >= 34 ? handle.top() - 18 : handle.bottom() + 18;
    const QRectF capsule(x - w / 2, y - 12, w, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // windowColor is the one optional callback; without it a fixed grey for the dark or light
    // scheme is used.
    p.setBrush(m_host.windowColor ? m_host.windowColor() : (dark ? QColor(43, 43, 45) : QColor(236, 236, 236)));
    p.drawRoundedRect(capsule, 12, 12);
    p.setFont(font);
    p.setPen(StudioChrome::primaryInkColor(dark ? StudioChrome::ColorScheme::dark : StudioChrome::ColorScheme::light));
    p.drawText(capsule, Qt::AlignCenter, text);
    p.restore();
}

std::vector<CanvasAccessibilityElement> CanvasDeviceInteraction::accessibilityElements(
    const CanvasDeviceAccessibility::Actions &actions) const
{
    // Built from the same targets that presses are tested against, so the elements match the
    // handles, also while a turn holds them in place.
    return CanvasDeviceAccessibility::elements(moveTarget(), rotationTargets(), actions);
}
