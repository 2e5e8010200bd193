/*
 * Edits callouts on an artboard's devices and makes the edits undoable. Reads go through callout()
 * and writes through update(); both resolve the key afresh, so steps and timers hold identifiers
 * and no pointers to devices or callouts. A crop edit registers its step at once. Moves and style
 * changes are also written at once, but are recorded as bursts in the coordinator's stores, and a
 * merge timer or commitAll() turns those into steps.
 */
#include "canvas/undo/CalloutEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/writes/CalloutImageFiles.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The six style values as they were, without raising the altitude again.
void writeStyle(VXCallout &callout, const VXCallout::Style &style)
{
    callout.magnification = style.magnification;
    callout.cornerRadius = style.cornerRadius;
    callout.scale = style.scale;
    callout.borderStyle = style.borderStyle;
    callout.borderColor = style.borderColor;
    callout.borderWidth = style.borderWidth;
}

// Searches the devices of the keyed artboard only; null stands for a missing artboard as well as a
// missing device.
std::shared_ptr<VXModelInstance> findCalloutDevice(const UndoCoordinator &c, const CalloutEdits::Key &key)
{
    const auto artboard = c.findArtboard(key.artboardID);
    if (!artboard)
        return nullptr;
    for (const auto &device : artboard->models()) {
        if (device->id() == key.modelID)
            return device;
    }
    return nullptr;
}

// Compares without tolerance: 0.1 and 0.1001 are different offsets, and only an exact match counts
// as no move.
bool sameOffset(Float2 a, Float2 b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// Returns a copy, so changing it does not reach the device until update() writes it.
std::optional<VXCallout> CalloutEdits::callout(const Key &key) const
{
    const auto device = findCalloutDevice(m_coordinator, key);
    if (!device)
        return std::nullopt;
    for (const VXCallout &callout : device->callouts()) {
        if (callout.id == key.calloutID)
            return callout;
    }
    return std::nullopt;
}

// Finds the callout, lets the caller change it and synchronises the artboard. False means the key
// no longer leads to a callout; the change function is then not called.
bool CalloutEdits::update(const Key &key, const std::function<void(VXCallout &)> &change, bool announceVariants)
{
    const auto artboard = m_coordinator.findArtboard(key.artboardID);
    const auto device = findCalloutDevice(m_coordinator, key);
    if (!artboard || !device)
        return false;
    // The list is copied, changed in one entry and set back as a whole, because a change to the
    // copy alone would not reach the device.
    auto callouts = device->callouts();
    const auto it = std::ranges::find(callouts, key.calloutID, &VXCallout::id);
    if (it == callouts.end())
        return false;
    change(*it);
    device->setCallouts(callouts);
    if (announceVariants)
        m_coordinator.syncAndPublishAlways(*artboard);
    else
        m_coordinator.syncAndPublish(*artboard);
    return true;
}

// Registers no undo. Rectangle and image are written in one update, so no synchronisation sees a
// new rectangle with the old image.
void CalloutEdits::setCalloutCrop(const Key &key, const std::optional<QUrl> &imageURL, const QRectF &sourceRect)
{
    update(
        key,
        [&](VXCallout &c) {
            c.sourceRect = sourceRect;
            c.imageURL = imageURL;
        },
        true);
}

// Shared by live moves and by the undo step, so it records nothing itself. An unchanged offset
// returns early and causes no synchronisation.
void CalloutEdits::setCalloutOffset(const Key &key, Float2 offset)
{
    const auto current = callout(key);
    if (!current || sameOffset(current->positionOffset, offset))
        return;
    update(
        key, [offset](VXCallout &c) { c.positionOffset = offset; }, false);
}

// The registered step calls this method again, which captures the crop then in place and registers
// the opposite step. After a change from crop A to B, undo writes A and registers the return to B.
void CalloutEdits::editCallout(const Key &key, const std::optional<QUrl> &imageURL, const QRectF &sourceRect)
{
    if (!m_coordinator.viewModel())
        return;
    const auto before = callout(key);
    if (!before)
        return;
    setCalloutCrop(key, imageURL, sourceRect);
    m_coordinator.registerStep(
        QStringLiteral("Edit Callout"), [key, before = *before](UndoCoordinator &c, VXCanvasViewModel &) {
            CalloutEdits edits(c);
            const auto current = edits.callout(key);
            // Without a callout there is no present crop to form the inverse from, so nothing is
            // written or registered.
            if (!current)
                return;
            // The earlier crop file is kept, so it shows again while it is there; else the
            // earlier rectangle is cropped anew.
            std::optional<QUrl> image = before.imageURL;
            if (!image || !image->isLocalFile() || !QFileInfo(image->toLocalFile()).isFile()) {
                // The new crop is cut from the image of the screen the callout refers to now, but
                // with the earlier rectangle.
                const auto device = findCalloutDevice(c, key);
                image = CalloutImageFiles::writeCalloutImage(
                    device ? device->screenImageURL(current->screenRole) : std::nullopt, before.sourceRect);
            }
            edits.editCallout(key, image, before.sourceRect);
        });
}

// The offset is written before it is recorded, so the callout follows the drag at once. A drag
// through 0, 5 and 9 records 0 to 5 and then 5 to 9, which merge into one move from 0 to 9.
void CalloutEdits::moveCallout(const Key &key, Float2 offset)
{
    if (!m_coordinator.viewModel())
        return;
    const auto current = callout(key);
    if (!current || sameOffset(current->positionOffset, offset))
        return;
    const Float2 start = current->positionOffset;
    setCalloutOffset(key, offset);
    m_coordinator.calloutOffsetEdits().record(key, start, offset,
        m_coordinator.startMergeTimer([key](UndoCoordinator &c) { CalloutEdits(c).commitCalloutOffsetEdit(key); }));
}

void CalloutEdits::commitCalloutOffsetEdit(const Key &key)
{
    // The burst leaves the store before the step is registered, so a flush during registration
    // cannot commit it twice. A drag that ends where it began leaves no step.
    const auto burst = m_coordinator.calloutOffsetEdits().take(key);
    if (!burst || sameOffset(burst->original, burst->latest))
        return;
    // Registered again also when the callout is gone, so undo and redo keep alternating.
    m_coordinator.registerSwapStep<Float2>(QStringLiteral("Move Callout"), burst->original, burst->latest,
        [key](UndoCoordinator &c, VXCanvasViewModel &, const Float2 &offset) {
            CalloutEdits(c).setCalloutOffset(key, offset);
            return true;
        });
}

void CalloutEdits::editCalloutStyle(const Key &key, const std::function<void(VXCallout &)> &change)
{
    if (!m_coordinator.viewModel())
        return;
    const auto current = callout(key);
    if (!current)
        return;
    // The change is tried on a copy first, so an edit that alters nothing is neither published nor
    // recorded.
    VXCallout next = *current;
    change(next);
    if (next == *current)
        return;
    // Assigns the finished copy instead of calling the change function again, so that function
    // runs once and the recorded value is exactly the one written.
    update(
        key, [&next](VXCallout &c) { c = next; }, true);
    m_coordinator.calloutStyleEdits().record(key, *current, next,
        m_coordinator.startMergeTimer([key](UndoCoordinator &c) { CalloutEdits(c).commitCalloutStyleEdit(key); }));
}

void CalloutEdits::commitCalloutStyleEdit(const Key &key)
{
    const auto burst = m_coordinator.calloutStyleEdits().take(key);
    if (!burst || burst->original == burst->latest)
        return;
    // The style alone: a move merged into the same step is its own action, and writing the
    // whole callout back here would undo it again on redo.
    m_coordinator.registerSwapStep<VXCallout::Style>(QStringLiteral("Edit Callout"), burst->original.style(),
        burst->latest.style(), [key](UndoCoordinator &c, VXCanvasViewModel &, const VXCallout::Style &style) {
            CalloutEdits(c).update(
                key, [&style](VXCallout &callout) { writeStyle(callout, style); }, true);
            return true;
        });
}

// The commits may flush one another's bursts while they register; a key whose burst is already
// taken is passed over by its commit method.
void CalloutEdits::commitAll()
{
    for (const Key &key : m_coordinator.calloutStyleEdits().keys())
        commitCalloutStyleEdit(key);
    for (const Key &key : m_coordinator.calloutOffsetEdits().keys())
        commitCalloutOffsetEdit(key);
}
