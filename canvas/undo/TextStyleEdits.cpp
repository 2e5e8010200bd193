/*
 * Changes the style of text blocks and makes the changes undoable by keeping style snapshots from
 * before and after. A change to a list of targets registers one step right away, while
 * recordTextStyleEdit writes at once but leaves the step to a merge timer or an explicit commit.
 * Undoing restores the fields that differ between the two snapshots and registers the same restore
 * with the snapshots swapped, which is the redo. Blocks are written first and their artboards
 * synced and published afterwards. Waiting runs live in the coordinator, so the callbacks can
 * build a new TextStyleEdits.
 */
#include "canvas/undo/TextStyleEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"

#include <QSet>
#include <algorithm>

namespace {

const VXTextBlock *findStyledTextBlock(const VXArtboard &artboard, const QUuid &blockID)
{
    const auto &blocks = artboard.textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    return it == blocks.end() ? nullptr : &*it;
}

// Writes into the first block with the identifier; false when there is none.
bool updateBlock(VXArtboard &artboard, const QUuid &blockID, const std::function<void(VXTextBlock &)> &change)
{
    // The change runs on a copy of the list, which is stored only when it differs. Making an
    // italic block italic again stores nothing yet returns true, as true means that the block was
    // found.
    auto blocks = artboard.textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    if (it == blocks.end())
        return false;
    change(*it);
    if (blocks != artboard.textBlocks())
        artboard.setTextBlocks(std::move(blocks));
    return true;
}

// Only the fields the step changed go back, so that what others wrote meanwhile (a drag
// of the block, a style landed with no step) stays; without the other side, all of them.
void restoreStyle(VXTextBlock &block, const TextBlockStyleSnapshot &style, const TextBlockStyleSnapshot *changedFrom)
{
    // If a step took the size from 20 to 30 and the block was dragged afterwards, the undo gets 30
    // as changedFrom and 20 as style. Only the size differs between them, so it goes back to 20
    // and the paddings keep what the drag wrote.
    if (changedFrom)
        TextBlockStyleSnapshot::of(block).withChanges(*changedFrom, style).applyTo(block);
    else
        style.applyTo(block);
}

} // namespace

void TextStyleEdits::applyTextStyleChange(
    const QString &actionName, const std::vector<Target> &targets, const Change &apply)
{
    // The lambda can hold apply by reference because the other overload has finished calling it
    // when it returns.
    applyTextStyleChange(actionName, targets, [&apply](const VXArtboard &, VXTextBlock &block) { apply(block); });
}

void TextStyleEdits::applyTextStyleChange(
    const QString &actionName, const std::vector<Target> &targets, const ArtboardChange &apply)
{
    if (!m_coordinator.viewModel())
        return;
    std::vector<Entry> before;
    std::vector<Entry> after;
    std::vector<QUuid> touched;
    for (const Target &target : targets) {
        const auto artboard = m_coordinator.findArtboard(target.artboardID);
        const VXTextBlock *block = artboard ? findStyledTextBlock(*artboard, target.blockID) : nullptr;
        if (!block)
            continue;
        // The snapshot has to come before updateBlock, which can replace the list that block
        // points into.
        before.push_back({ target.artboardID, target.blockID, TextBlockStyleSnapshot::of(*block) });
        updateBlock(*artboard, target.blockID, [&](VXTextBlock &b) { apply(*artboard, b); });
        // An artboard with several targets is listed once, so it is synced and published once,
        // after all its blocks have changed.
        if (std::ranges::find(touched, target.artboardID) == touched.end())
            touched.push_back(target.artboardID);
    }
    // Read in a second pass, so that each entry holds the state after all changes, even where a
    // target is named twice.
    for (const Target &target : targets) {
        const auto artboard = m_coordinator.findArtboard(target.artboardID);
        if (const VXTextBlock *block = artboard ? findStyledTextBlock(*artboard, target.blockID) : nullptr)
            after.push_back({ target.artboardID, target.blockID, TextBlockStyleSnapshot::of(*block) });
    }
    for (const QUuid &id : touched) {
        if (const auto artboard = m_coordinator.findArtboard(id))
            m_coordinator.syncBlocksAndPublish(*artboard);
    }
    m_coordinator.registerStep(actionName,
        [before = std::move(before), actionName, after = std::move(after)](UndoCoordinator &c, VXCanvasViewModel &) {
            TextStyleEdits(c).restoreTextStyleSnapshots(before, actionName, after);
        });
}

void TextStyleEdits::restoreTextStyleSnapshots(
    const std::vector<Entry> &apply, const QString &actionName, const std::vector<Entry> &inverse)
{
    std::vector<QUuid> touched;
    for (const Entry &entry : apply) {
        // The matching entry of the other side tells which fields the step changed; an entry
        // without a match is restored in full.
        const auto other = std::ranges::find_if(
            inverse, [&](const Entry &e) { return e.artboardID == entry.artboardID && e.blockID == entry.blockID; });
        const auto artboard = m_coordinator.findArtboard(entry.artboardID);
        // An entry whose artboard or block is gone is passed over, and the remaining entries are
        // still restored.
        if (artboard
            && updateBlock(*artboard, entry.blockID,
                [&](VXTextBlock &b) { restoreStyle(b, entry.style, other == inverse.end() ? nullptr : &other->style); })
            && std::ranges::find(touched, entry.artboardID) == touched.end())
            touched.push_back(entry.artboardID);
    }
    for (const QUuid &id : touched) {
        if (const auto artboard = m_coordinator.findArtboard(id))
            m_coordinator.syncBlocksAndPublish(*artboard);
    }
    // Registered also when nothing was found, so the step stays on the stacks.
    m_coordinator.registerStep(actionName, [inverse, actionName, apply](UndoCoordinator &c, VXCanvasViewModel &) {
        TextStyleEdits(c).restoreTextStyleSnapshots(inverse, actionName, apply);
    });
}

void TextStyleEdits::restoreTextStyleSnapshot(const QUuid &artboardID, const QUuid &blockID,
    const TextBlockStyleSnapshot &snapshot, const QString &actionName, const TextBlockStyleSnapshot &redoSnapshot)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    // Unlike the list form, a missing artboard or block ends the restore with no inverse
    // registered. The redo snapshot serves here as the side to compare with and in the next step
    // as the state to apply.
    if (!artboard
        || !updateBlock(*artboard, blockID, [&](VXTextBlock &b) { restoreStyle(b, snapshot, &redoSnapshot); }))
        return;
    m_coordinator.syncBlocksAndPublish(*artboard);
    m_coordinator.registerStep(
        actionName, [artboardID, blockID, redoSnapshot, actionName, snapshot](UndoCoordinator &c, VXCanvasViewModel &) {
            TextStyleEdits(c).restoreTextStyleSnapshot(artboardID, blockID, redoSnapshot, actionName, snapshot);
        });
}

// Goes through applyTextStyleChange, as the three setters below do, so all targets share one step
// that is registered at once and never merged with a neighbouring one.
void TextStyleEdits::changeFont(
    const QString &actionName, const std::vector<Target> &targets, const QString &fontFamily)
{
    applyTextStyleChange(actionName, targets, [fontFamily](VXTextBlock &b) { b.fontFamily = fontFamily; });
}

void TextStyleEdits::setFitOnOneLine(const QString &actionName, const std::vector<Target> &targets, bool on)
{
    applyTextStyleChange(actionName, targets, [on](VXTextBlock &b) { b.scaleToSingleLine = on; });
}

void TextStyleEdits::toggleItalic(const QString &actionName, const std::vector<Target> &targets, bool on)
{
    applyTextStyleChange(actionName, targets, [on](VXTextBlock &b) { b.isItalic = on; });
}

void TextStyleEdits::toggleUnderline(const QString &actionName, const std::vector<Target> &targets, bool on)
{
    applyTextStyleChange(actionName, targets, [on](VXTextBlock &b) { b.isUnderlined = on; });
}

void TextStyleEdits::recordTextStyleEdit(
    const QUuid &artboardID, const QUuid &blockID, const QString &actionName, const Change &change)
{
    if (!m_coordinator.viewModel())
        return;
    const auto artboard = m_coordinator.findArtboard(artboardID);
    const VXTextBlock *block = artboard ? findStyledTextBlock(*artboard, blockID) : nullptr;
    if (!block)
        return;
    const TextBlockStyleSnapshot before = TextBlockStyleSnapshot::of(*block);
    updateBlock(*artboard, blockID, change);
    // updateBlock may have replaced the list, so the block is looked up again instead of using the
    // old pointer. The result is dereferenced unchecked, so the change must leave the block's id
    // as it is.
    const TextBlockStyleSnapshot after = TextBlockStyleSnapshot::of(*findStyledTextBlock(*artboard, blockID));
    m_coordinator.syncBlocksAndPublish(*artboard);
    // The action name is part of the key, so changes under two names on one block form two runs
    // and two steps.
    const Key key { artboardID, blockID, actionName };
    m_coordinator.styleEdits().record(key, before, after, m_coordinator.startMergeTimer([key](UndoCoordinator &c) {
        TextStyleEdits(c).commitTextStyleEdit(key.artboardID, key.blockID, key.actionName);
    }));
}

void TextStyleEdits::commitTextStyleEdit(const QUuid &artboardID, const QUuid &blockID, const QString &actionName)
{
    const auto run = m_coordinator.styleEdits().take(Key { artboardID, blockID, actionName });
    // A size dragged from 20 to 30 and back to 20 registers no step, since only the ends of the
    // run are compared.
    if (!run || !run->original || !run->latest || *run->original == *run->latest)
        return;
    const TextBlockStyleSnapshot original = *run->original;
    const TextBlockStyleSnapshot latest = *run->latest;
    m_coordinator.registerStep(
        actionName, [artboardID, blockID, original, actionName, latest](UndoCoordinator &c, VXCanvasViewModel &) {
            TextStyleEdits(c).restoreTextStyleSnapshot(artboardID, blockID, original, actionName, latest);
        });
}

void TextStyleEdits::commitAll()
{
    // Each key goes through the normal commit, so runs that ended where they began are dropped
    // here as well.
    for (const Key &key : m_coordinator.styleEdits().keys())
        commitTextStyleEdit(key.artboardID, key.blockID, key.actionName);
}

double TextStyleEdits::pairedGroupScaleRatio(const VXArtboard &source, const VXArtboard &target)
{
    const double from = AssetPurpose::pairedGroupScale(source.sizePresetID(), source.assetPurpose());
    const double to = AssetPurpose::pairedGroupScale(target.sizePresetID(), target.assetPurpose());
    // With a source scale of 2 and a target scale of 1 the ratio is 2, which turns a size of 30
    // into 60. When either scale is not positive the ratio is 1 and sizes stay as they are.
    return from > 0 && to > 0 ? from / to : 1;
}

void TextStyleEdits::applyCopiedTextStyle(const QString &actionName, const std::vector<Target> &targets,
    const TextBlockStyleSnapshot &style, const VXArtboard &source)
{
    // Only the factor is taken from the source, so that a step outlives it.
    const double sourceScale = AssetPurpose::pairedGroupScale(source.sizePresetID(), source.assetPurpose());
    // The factor is worked out for each target, since targets may lie on artboards with different
    // scales. scaled returns a new snapshot, so the copied style stays unchanged and factors don't
    // build up from one target to the next.
    applyTextStyleChange(actionName, targets, [&](const VXArtboard &artboard, VXTextBlock &block) {
        const double targetScale = AssetPurpose::pairedGroupScale(artboard.sizePresetID(), artboard.assetPurpose());
        style.scaled(sourceScale > 0 && targetScale > 0 ? sourceScale / targetScale : 1).applyStyleTo(block);
    });
}

void TextStyleEdits::copyTextStyleToAll(const QString &actionName, const std::vector<Target> &targets,
    const TextBlockStyleSnapshot &style, const VXArtboard &source)
{
    applyCopiedTextStyle(actionName, targets, style, source);
}
