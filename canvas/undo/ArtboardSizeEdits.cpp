/*
 * Changes artboard size, camera and device overflow, each as one undo step. Camera and overflow
 * edits keep a small map of old and new values per artboard and swap between the two. Edits that
 * can reach further, such as resizing, presets and templates, run inside WholeArtboardSnapshots,
 * which takes care of their undo.
 */
#include "canvas/undo/ArtboardSizeEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/WholeArtboardSnapshots.h"
#include "canvas/writes/ArtboardRowWrites.h"
#include "canvas/writes/ArtboardWrites.h"
#include "canvas/writes/SizePresetWrites.h"
#include "canvas/writes/TemplateWrites.h"
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <optional>
#include <utility>

namespace {

using PixelSize = std::pair<qint64, qint64>;

// Projection and height travel together so that undo brings back both. Equality compares both too:
// an artboard that is already orthographic but has another height still counts as changed.
struct CameraState {
    VXCameraProjection projection = VXCameraProjection::perspective;
    float orthoHeight = 0;
    friend bool operator==(const CameraState &, const CameraState &) = default;
};

// Registers a step that writes one map and swaps to the other on every turn; an undo
// whose artboards are all gone still registers its counterpart.
template <typename V>
void registerMapStep(UndoCoordinator &coordinator, const QString &actionName, QHash<QUuid, V> apply,
    QHash<QUuid, V> inverse, void (*write)(UndoCoordinator &, VXCanvasViewModel &, const QHash<QUuid, V> &))
{
    // `write` is a plain function pointer, so the stored step holds no reference to the caller's
    // locals. It serves undo and redo alike, with only the map differing.
    coordinator.registerSwapStep<QHash<QUuid, V>>(actionName, std::move(apply), std::move(inverse),
        [write](UndoCoordinator &c, VXCanvasViewModel &vm, const QHash<QUuid, V> &map) {
            write(c, vm, map);
            return true;
        });
}

// Moves each listed artboard from its current value to the target the rule gives; the
// artboards that change are written and make one step.
template <typename V, typename Current, typename Target>
void editEach(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel, const QList<QUuid> &artboardIDs,
    const QString &actionName, Current current, Target target,
    void (*write)(UndoCoordinator &, VXCanvasViewModel &, const QHash<QUuid, V> &))
{
    // The two maps always get the same keys, so undo and redo touch the same artboards. Unknown
    // ids and artboards already at their target enter neither; if that leaves nothing, there is no
    // write and no step.
    QHash<QUuid, V> before;
    QHash<QUuid, V> after;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = viewModel.artboard(id);
        if (!artboard)
            continue;
        const V now = current(*artboard);
        const V next = target(*artboard, now);
        if (next == now)
            continue;
        before.insert(id, now);
        after.insert(id, next);
    }
    if (after.isEmpty())
        return;
    // The first application uses the same function as later undo and redo, so all three have the
    // same effect. The old values go in as `apply`, since undo is the first turn of the step.
    write(coordinator, viewModel, after);
    registerMapStep<V>(coordinator, actionName, std::move(before), std::move(after), write);
}

// Height and projection are both set before the sync, so one publication covers the pair.
// Artboards that cannot be found are passed over and the rest still get their values.
void applyCameraStates(UndoCoordinator &coordinator, VXCanvasViewModel &, const QHash<QUuid, CameraState> &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (const auto artboard = coordinator.findArtboard(it.key())) {
            artboard->setOrthoHeight(it.value().orthoHeight);
            artboard->setCameraProjection(it.value().projection);
            coordinator.syncAndPublishAlways(*artboard);
        }
    }
}

void applyDeviceOverflow(UndoCoordinator &coordinator, VXCanvasViewModel &, const QHash<QUuid, bool> &flags)
{
    for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
        if (const auto artboard = coordinator.findArtboard(it.key())) {
            artboard->setSpanDevicesEnabled(it.value());
            coordinator.syncAndPublishAlways(*artboard);
        }
    }
}

// The orthographic height that matches the perspective view, in single precision as the
// renderer computes it.
float matchingOrthoHeight(float fovDeg)
{
    constexpr float pi = 3.1415925f;
    // The angle is halved and converted to radians: 90 degrees becomes about pi / 4, whose tangent
    // is about 1, giving a height of about 0.6.
    return 0.6f * std::tan(fovDeg * pi / 180.0f * 0.5f);
}

} // namespace

// A side that is not given keeps its present length: an artboard of 1200 x 800 with only a width
// of 1000 becomes 1000 x 800. Sizes are worked out before the document edit starts, so a request
// that changes no artboard registers nothing.
void ArtboardSizeEdits::resizeArtboards(
    const QList<QUuid> &artboardIDs, std::optional<qint64> width, std::optional<qint64> height)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel || (!width && !height))
        return;
    QHash<QUuid, PixelSize> sizes;
    for (const QUuid &id : artboardIDs) {
        const auto artboard = viewModel->artboard(id);
        if (!artboard)
            continue;
        const PixelSize now = IPhoneScreenshotResize::pixelSize(artboard->size());
        const PixelSize next { width.value_or(now.first), height.value_or(now.second) };
        if (next != now)
            sizes.insert(id, next);
    }
    if (sizes.isEmpty())
        return;
    // An artboard that leaves its preset leaves its group too: both groups are numbered
    // again, as "Custom Size" does, and undo puts every artboard back.
    WholeArtboardSnapshots(m_coordinator)
        .registerDocumentEdit(QStringLiteral("Resize Artboard"), [this, &sizes](VXCanvasViewModel &vm) {
            // A set, so that a group which several artboards leave or enter is renumbered once.
            QSet<QString> groups;
            for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
                const auto artboard = vm.artboard(it.key());
                if (!artboard)
                    continue;
                // Read before the new size is set, because the size can change the key. When the
                // two keys differ, both groups go on the list: one lost a member and the other
                // gained one.
                const QString group = SelectionReads::groupKey(*artboard);
                // Keeps the size preset only while it has exactly these pixels.
                artboard->setPixelSize(it.value().first, it.value().second);
                m_coordinator.syncAndPublishAlways(*artboard);
                if (SelectionReads::groupKey(*artboard) != group)
                    groups << group << SelectionReads::groupKey(*artboard);
            }
            ArtboardRowWrites rows(vm);
            for (const QString &group : std::as_const(groups))
                rows.renumberGroup(group);
            // Runs even if no artboard changed group, since new sizes alone alter the space a row
            // needs.
            rows.layoutArtboardRows();
        });
}

void ArtboardSizeEdits::changeCamera(const QList<QUuid> &artboardIDs, VXCameraProjection projection)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    editEach<CameraState>(
        m_coordinator, *viewModel, artboardIDs, QStringLiteral("Change Camera"),
        [](const VXArtboard &artboard) {
            return CameraState { artboard.cameraProjection(), artboard.orthoHeight() };
        },
        [&](const VXArtboard &artboard, const CameraState &current) {
            // Switching to orthographic derives the height from the artboard's own field of view.
            // Switching to perspective carries the stored height over, so there only the
            // projection can make a difference.
            return CameraState { projection,
                projection == VXCameraProjection::orthographic ? matchingOrthoHeight(artboard.perspectiveFOVDeg())
                                                               : current.orthoHeight };
        },
        &applyCameraStates);
}

void ArtboardSizeEdits::setDeviceOverflow(const QList<QUuid> &artboardIDs, bool enabled)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // The target ignores the current value, so in a mixed selection only the artboards with the
    // opposite flag are written and recorded.
    editEach<bool>(
        m_coordinator, *viewModel, artboardIDs, QStringLiteral("Device Overflow"),
        [](const VXArtboard &artboard) { return artboard.spanDevicesEnabled(); },
        [&](const VXArtboard &, bool) { return enabled; }, &applyDeviceOverflow);
}

void ArtboardSizeEdits::applyCustomSize(const QUuid &artboardID)
{
    // An unknown id stops here, before a document edit that would have nothing to change is
    // opened.
    if (!m_coordinator.findArtboard(artboardID))
        return;
    WholeArtboardSnapshots(m_coordinator)
        .registerDocumentEdit(QStringLiteral("Custom Size"),
            [&artboardID](VXCanvasViewModel &vm) { ArtboardWrites(vm).clearSizePreset(artboardID); });
}

void ArtboardSizeEdits::applyPreset(const ArtboardSizePreset &preset, const QList<QUuid> &artboardIDs)
{
    if (artboardIDs.isEmpty())
        return;
    WholeArtboardSnapshots(m_coordinator)
        .registerDocumentEdit(QStringLiteral("Apply Preset"),
            [&](VXCanvasViewModel &vm) { SizePresetWrites(vm).applySizePreset(preset, artboardIDs); });
}

// The template is captured by reference, so the edit has to run before this call returns; the same
// holds for the preset and the device transforms.
void ArtboardSizeEdits::applyTemplate(const VXTemplate &templ)
{
    WholeArtboardSnapshots(m_coordinator)
        .registerDocumentEdit(QStringLiteral("Apply Template"),
            [&templ](VXCanvasViewModel &vm) { TemplateWrites(vm).applyTemplate(templ); });
}

void ArtboardSizeEdits::applyDeviceTransforms(const VXTemplate &templ)
{
    WholeArtboardSnapshots(m_coordinator)
        .registerDocumentEdit(QStringLiteral("Apply Device Transforms"),
            [&templ](VXCanvasViewModel &vm) { SizePresetWrites(vm).applyDeviceTransforms(templ); });
}
