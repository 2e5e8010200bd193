/*
 * Makes an arbitrary edit undoable by comparing captures of the artboards taken before and after
 * it. The two register methods capture, run the edit, capture again and hand both results to
 * registerChanges, which narrows them to the changed artboards and their variants and registers
 * one swap step. Undo and redo both go through restore, which finds artboards by identifier and
 * writes the fields back. Devices are duplicated on the way in and on the way out, so a step
 * shares none with the live artboards. Translations are merged instead of simply written back, as
 * they can arrive between the edit and its undo.
 */
#include "canvas/undo/WholeArtboardSnapshots.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "model/templates/ArtboardUndoSnapshot.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// Sharing the pointers would let a later change to a live device alter the capture as well. The
// entries must not be null.
std::vector<std::shared_ptr<VXModelInstance>> modelCopies(const std::vector<std::shared_ptr<VXModelInstance>> &models)
{
    std::vector<std::shared_ptr<VXModelInstance>> result;
    result.reserve(models.size());
    for (const auto &model : models)
        result.push_back(model->duplicate());
    return result;
}

bool sameModels(const WholeArtboardSnapshots::State &a, const WholeArtboardSnapshots::State &b)
{
    // Compares what the pointers lead to: each capture holds its own duplicates, so comparing the
    // pointers would make any artboard with a device look changed. The order of the devices
    // counts.
    return std::ranges::equal(a.models, b.models, [](const auto &m, const auto &n) { return *m == *n; });
}

// The blocks kept in both captures whose translation differs between them.
QSet<QUuid> changedTranslations(const std::vector<VXTextBlock> &before, const std::vector<VXTextBlock> &after)
{
    QSet<QUuid> ids;
    for (const VXTextBlock &block : after) {
        const auto old = std::ranges::find(before, block.id, &VXTextBlock::id);
        // A block that the edit added has no earlier translation to differ from and is left out.
        if (old != before.end() && old->translatedString != block.translatedString)
            ids.insert(block.id);
    }
    return ids;
}

// A drag still going on keeps where its layers were when it began: a capture taken
// during it records them there, with the variants' copies that followed the drag, so an
// undo of the edit puts them where the user began, not where the drag was at the edit.
void placeOpenMovesAtTheirStart(
    const VXCanvasViewModel &viewModel, const MoveSessions::State &moves, WholeArtboardSnapshots::States &states)
{
    // Finds the captured states of a base and of its variants. The pointers lead into the hash, so
    // nothing may be inserted into or removed from states while they are in use.
    const auto withVariants = [&](const QUuid &baseID) {
        QList<WholeArtboardSnapshots::State *> found;
        for (const auto &artboard : viewModel.artboards()) {
            const bool belongs = artboard->id() == baseID || artboard->parentID() == baseID;
            if (const auto state = states.find(artboard->id()); belongs && state != states.end())
                found << &state.value();
        }
        return found;
    };
    if (const auto &text = moves.text; text && states.contains(text->artboardID)) {
        // A copy, because the loop also rewrites the base's own state, and the variants after it
        // must still be compared with the dragged positions.
        const std::vector<VXTextBlock> dragged = states.value(text->artboardID).textBlocks;
        for (WholeArtboardSnapshots::State *state : withVariants(text->artboardID)) {
            for (VXTextBlock &block : state->textBlocks) {
                const auto now = std::ranges::find(dragged, block.id, &VXTextBlock::id);
                // An equal paddingTop is the sign that a variant followed the drag. If the base
                // was dragged from 10 to 30, a variant at 30 goes back to 10, while one placed at
                // 50 keeps its 50.
                if (text->originals.contains(block.id) && now != dragged.end() && now->paddingTop == block.paddingTop)
                    block.paddingTop = text->originals.value(block.id);
            }
        }
    }
    // The same for images, where both coordinates must match. With a drag from (10, 20) to (30,
    // 20), a variant's image at (30, 20) goes back and one at (30, 25) stays.
    if (const auto &image = moves.image; image && states.contains(image->artboardID)) {
        const std::vector<VXImageBlock> dragged = states.value(image->artboardID).imageBlocks;
        for (WholeArtboardSnapshots::State *state : withVariants(image->artboardID)) {
            for (VXImageBlock &block : state->imageBlocks) {
                const auto now = std::ranges::find(dragged, block.id, &VXImageBlock::id);
                if (image->originals.contains(block.id) && now != dragged.end() && now->xPct == block.xPct
                    && now->yPct == block.yPct)
                    std::tie(block.xPct, block.yPct) = image->originals.value(block.id);
            }
        }
    }
}

} // namespace

bool operator==(const WholeArtboardSnapshots::State &a, const WholeArtboardSnapshots::State &b)
{
    // This decides whether an edit gets a step at all. A field added to State has to be added
    // here, in capture and in restore; left out here, an edit that changes that field alone would
    // register nothing.
    return a.name == b.name && a.sequenceIndex == b.sequenceIndex && a.sizePresetID == b.sizePresetID
        && a.assetPurpose == b.assetPurpose && a.spanDevicesEnabled == b.spanDevicesEnabled && a.position == b.position
        && a.size == b.size && a.backgroundStyle == b.backgroundStyle && a.shadowStyle == b.shadowStyle
        && a.dynamicBackground == b.dynamicBackground && a.textBlocks == b.textBlocks && a.imageBlocks == b.imageBlocks
        && a.cameraProjection == b.cameraProjection && a.perspectiveFOVDeg == b.perspectiveFOVDeg
        && a.orthoHeight == b.orthoHeight && sameModels(a, b) && a.linkTextStyles == b.linkTextStyles
        && a.linkBackground == b.linkBackground && a.linkImages == b.linkImages && a.linkCallouts == b.linkCallouts;
}
WholeArtboardSnapshots::States WholeArtboardSnapshots::capture(const std::optional<QSet<QUuid>> &only) const
{
    States states;
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return states;
    for (const auto &artboard : viewModel->artboards()) {
        // An unset filter takes every artboard, whereas a filter that is set but empty takes none.
        if (only && !only->contains(artboard->id()))
            continue;
        State s;
        s.name = artboard->name();
        s.sequenceIndex = artboard->sequenceIndex();
        s.sizePresetID = artboard->sizePresetID();
        s.assetPurpose = artboard->assetPurpose();
        s.spanDevicesEnabled = artboard->spanDevicesEnabled();
        s.position = artboard->position();
        s.size = artboard->size();
        s.backgroundStyle = artboard->backgroundStyle();
        s.shadowStyle = artboard->shadowStyle();
        s.dynamicBackground = artboard->dynamicBackground();
        s.textBlocks = artboard->textBlocks();
        s.imageBlocks = artboard->imageBlocks();
        s.cameraProjection = artboard->cameraProjection();
        s.perspectiveFOVDeg = artboard->perspectiveFOVDeg();
        s.orthoHeight = artboard->orthoHeight();
        s.models = modelCopies(artboard->models());
        // Other artboards keep the defaults of State for the four links, so these compare equal in
        // both captures.
        if (artboard->variation()) {
            s.linkTextStyles = artboard->langPayload().linkTextStyles;
            s.linkBackground = artboard->langPayload().linkBackground;
            s.linkImages = artboard->langPayload().linkImages;
            s.linkCallouts = artboard->langPayload().linkCallouts;
        }
        states.insert(artboard->id(), std::move(s));
    }
    return states;
}

// Works on its own copy of stored and returns it; a block that current no longer has keeps its
// stored translation.
std::vector<VXTextBlock> WholeArtboardSnapshots::keepingTranslations(
    std::vector<VXTextBlock> stored, const std::vector<VXTextBlock> &current, const QSet<QUuid> &written)
{
    for (VXTextBlock &block : stored) {
        // These translations belong to the edit itself, so undo and redo must bring them back as
        // captured.
        if (written.contains(block.id))
            continue;
        // A translation of the same source may have landed since; one of another source
        // belongs to the text the edit brought.
        const auto now = std::ranges::find(current, block.id, &VXTextBlock::id);
        // If "Hello" was stored with no translation and one has arrived since, the block takes it.
        // If the current block now translates "Hi", the stored translation stays, as the two
        // sources differ.
        if (now != current.end() && now->translationSource() == block.translationSource())
            block.translatedString = now->translatedString;
    }
    return stored;
}

qsizetype WholeArtboardSnapshots::approximateBytes(const States &states)
{
    qsizetype bytes = 0;
    for (const State &s : states) {
        // An estimate by capacity. Data that Qt's implicit sharing keeps once for several states
        // is counted for each of them.
        bytes += qsizetype(sizeof(State))
            + (s.name.capacity() + s.sizePresetID.value_or(QString()).capacity()) * qsizetype(sizeof(QChar))
            + s.translationsWritten.size() * qsizetype(sizeof(QUuid));
        // The leading :: is needed, since the member function of the same name hides the free
        // overloads for blocks and devices.
        for (const VXTextBlock &block : s.textBlocks)
            bytes += ::approximateBytes(block);
        for (const VXImageBlock &block : s.imageBlocks)
            bytes += ::approximateBytes(block);
        for (const auto &device : s.models)
            bytes += ::approximateBytes(*device);
    }
    return bytes;
}

void WholeArtboardSnapshots::restore(const States &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const auto artboard = m_coordinator.findArtboard(it.key());
        if (!artboard)
            continue; // artboards made since the capture are left alone
        const State &s = it.value();
        artboard->setName(s.name);
        artboard->setSequenceIndex(s.sequenceIndex);
        artboard->setSizePresetID(s.sizePresetID);
        artboard->setAssetPurpose(s.assetPurpose);
        artboard->setSpanDevicesEnabled(s.spanDevicesEnabled);
        artboard->setPosition(s.position);
        artboard->setSize(s.size);
        artboard->setBackgroundStyle(s.backgroundStyle);
        artboard->setShadowStyle(s.shadowStyle);
        artboard->setDynamicBackground(s.dynamicBackground);
        // The live blocks have to be read before the setter replaces them, as they hold any
        // translation that arrived after the capture.
        artboard->setTextBlocks(keepingTranslations(s.textBlocks, artboard->textBlocks(), s.translationsWritten));
        artboard->setImageBlocks(s.imageBlocks);
        artboard->setCameraProjection(s.cameraProjection);
        artboard->setPerspectiveFOVDeg(s.perspectiveFOVDeg);
        artboard->setOrthoHeight(s.orthoHeight);
        // Duplicated again, so that edits made after an undo cannot reach the step's own devices
        // and spoil a later undo or redo.
        artboard->setModels(modelCopies(s.models));
        if (artboard->variation()) {
            artboard->setLinkTextStyles(s.linkTextStyles);
            artboard->setLinkBackground(s.linkBackground);
            artboard->setLinkImages(s.linkImages);
            artboard->setLinkCallouts(s.linkCallouts);
        }
        // Comes after the last setter, so the artboard is synced once with its fields complete.
        m_coordinator.syncAndPublishAlways(*artboard);
    }
}

void WholeArtboardSnapshots::registerDocumentEdit(
    const QString &actionName, const std::function<void(VXCanvasViewModel &)> &edit)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // Has to come before the edit, which changes the live artboards in place.
    States before = capture();
    edit(*viewModel);
    registerChanges(actionName, std::move(before), capture());
}

void WholeArtboardSnapshots::registerArtboardEdit(
    const QString &actionName, const QList<QUuid> &artboardIDs, const std::function<void(VXCanvasViewModel &)> &edit)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // Widened by the variants of the listed bases, because registerChanges can put into the step
    // only what both captures hold. A change the edit makes to any other artboard is not noticed.
    QSet<QUuid> only(artboardIDs.begin(), artboardIDs.end());
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->parentID() && only.contains(*artboard->parentID()))
            only.insert(artboard->id());
    }
    States before = capture(only);
    edit(*viewModel);
    registerChanges(actionName, std::move(before), capture(only));
}

void WholeArtboardSnapshots::registerChanges(const QString &actionName, States before, States after)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    // The step keeps only the artboards the edit changed, with the variants of the bases
    // among them (the edit reaches those through propagation, later), so that its undo
    // leaves alone what other writers changed since on the others.
    QSet<QUuid> changed;
    // An artboard found in just one capture, because the edit made or deleted it, does not count
    // as changed and gets no entry in the step.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old != before.cend() && !(old.value() == it.value()))
            changed.insert(it.key());
    }
    for (const auto &artboard : viewModel->artboards()) {
        if (artboard->parentID() && changed.contains(*artboard->parentID()))
            changed.insert(artboard->id());
    }
    States undo;
    States redo;
    for (const QUuid &id : std::as_const(changed)) {
        const auto old = before.find(id);
        const auto now = after.find(id);
        // A variant added by the loop above may be missing from a capture.
        if (old == before.end() || now == after.end())
            continue;
        // Worked out while both states are still whole, before the moves below, and stored in
        // both, so that undo brings the old translations of these blocks and redo the new ones.
        const QSet<QUuid> written = changedTranslations(old->textBlocks, now->textBlocks);
        old->translationsWritten = written;
        now->translationsWritten = written;
        undo.insert(id, std::move(old.value()));
        redo.insert(id, std::move(now.value()));
    }
    // An edit that changed nothing leaves no empty step in the history.
    if (redo.isEmpty())
        return;
    // Applied to the undo side alone; redo returns to the positions captured after the edit.
    placeOpenMovesAtTheirStart(*viewModel, m_coordinator.moveSessions(), undo);
    // Must be measured here, since the call below moves both sets away.
    const qsizetype bytes = approximateBytes(undo) + approximateBytes(redo);
    m_coordinator.registerSwapStep<States>(
        actionName, std::move(undo), std::move(redo),
        [](UndoCoordinator &c, VXCanvasViewModel &, const States &states) {
            WholeArtboardSnapshots(c).restore(states);
            return true;
        },
        bytes);
}
