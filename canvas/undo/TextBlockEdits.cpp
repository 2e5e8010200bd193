/*
 * Changes text blocks on a base artboard together with the copies its language variants hold, and
 * registers the way back. Blocks are matched across artboards by their shared ID and numbered
 * without gaps after each insertion or removal. Adding and deleting keep the variants' copies in
 * their steps, so translations return with the block. The base must be changed before copies are
 * put back, because their place is read from it. Switching translation off or on also queues or
 * withdraws translation work. Steps hold IDs and look the artboards up when they run.
 */
#include "canvas/undo/TextBlockEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/TranslationEnqueuing.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/translation/StaleTranslations.h"
#include "canvas/undo/TranslationEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/templates/ArtboardUndoSnapshot.h"

#include <QSet>
#include <algorithm>

namespace {

const QString addName = QStringLiteral("Add Text Block");
const QString deleteName = QStringLiteral("Delete Text Block");

// What a step that keeps a block and its variants' copies holds.
qsizetype keptBytes(const VXTextBlock &block, const std::vector<TextBlockEdits::VariantCopy> &copies)
{
    qsizetype bytes = approximateBytes(block);
    for (const auto &copy : copies)
        bytes += approximateBytes(copy.block);
    return bytes;
}
const QString renameBlockName = QStringLiteral("Rename Text Block");
const QString reorderBlocksName = QStringLiteral("Reorder Text Blocks");

std::vector<VXTextBlock> blocksInIndexOrder(std::vector<VXTextBlock> blocks)
{
    // Blocks with equal indices keep their stored order.
    std::ranges::stable_sort(blocks, {}, &VXTextBlock::index);
    return blocks;
}

void storeNumbered(VXArtboard &artboard, std::vector<VXTextBlock> blocks)
{
    // The vector's order becomes the new numbering, so the caller has to sort first: indices 0, 2,
    // 3 left by a deletion become 0, 1, 2.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].index = qint64(i);
    artboard.setTextBlocks(std::move(blocks));
}

} // namespace

qsizetype TextBlockEdits::insertOrdered(
    const QUuid &artboardID, const VXTextBlock &block, std::optional<qsizetype> position)
{
    // The artboard has to exist; callers look it up before they come here.
    const auto artboard = m_coordinator.findArtboard(artboardID);
    std::vector<VXTextBlock> blocks = blocksInIndexOrder(artboard->textBlocks());
    // With three blocks, no position and position 7 both mean 3, the end, and -1 means 0. The
    // clamped place is returned, so that a later step can use it instead of the requested one.
    const qsizetype at
        = std::clamp<qsizetype>(position.value_or(qsizetype(blocks.size())), 0, qsizetype(blocks.size()));
    blocks.insert(blocks.begin() + at, block);
    storeNumbered(*artboard, std::move(blocks));
    return at;
}

std::vector<TextBlockEdits::VariantCopy> TextBlockEdits::variantCopies(
    const QUuid &artboardID, const QUuid &blockID) const
{
    // The language code is kept beside the variant's ID, so that putVariantCopiesBack can find a
    // successor if the variant is replaced.
    std::vector<VariantCopy> copies;
    const auto viewModel = m_coordinator.viewModel();
    for (const auto &variant : viewModel->artboards()) {
        if (variant->parentID() != artboardID)
            continue;
        const auto &blocks = variant->textBlocks();
        if (const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id); it != blocks.end())
            copies.push_back({ variant->id(), variant->languageCode(), *it });
    }
    return copies;
}

void TextBlockEdits::putVariantCopiesBack(
    const std::vector<VariantCopy> &copies, const QUuid &baseID, const QUuid &blockID)
{
    const auto viewModel = m_coordinator.viewModel();
    for (const VariantCopy &copy : copies) {
        auto target = viewModel->artboard(copy.variantID);
        if (!target && copy.languageCode) {
            // The language's variant was made again meanwhile.
            for (const auto &candidate : viewModel->artboards()) {
                if (candidate->parentID() == baseID && candidate->languageCode() == copy.languageCode) {
                    target = candidate;
                    break;
                }
            }
        }
        // A variant that already holds the block is passed over, which keeps its present text and
        // avoids two blocks with one ID.
        if (!target || !target->variation()
            || std::ranges::any_of(target->textBlocks(), [&](const VXTextBlock &b) { return b.id == blockID; }))
            continue;
        // At the base's place for the block, as the propagation would order it.
        qsizetype place = qsizetype(target->textBlocks().size());
        if (const auto base = viewModel->artboard(baseID)) {
            const auto ordered = blocksInIndexOrder(base->textBlocks());
            if (const auto it = std::ranges::find(ordered, blockID, &VXTextBlock::id); it != ordered.end())
                place = it - ordered.begin();
        }
        auto blocks = blocksInIndexOrder(target->textBlocks());
        // A variant can hold fewer blocks than its base: place 4 in a variant with two blocks
        // becomes 2, its end.
        blocks.insert(blocks.begin() + std::min(place, qsizetype(blocks.size())), copy.block);
        storeNumbered(*target, std::move(blocks));
    }
}

void TextBlockEdits::addTextBlock(const QUuid &artboardID, const VXTextBlock &block, std::optional<qsizetype> index,
    const QHash<QUuid, QString> &translations)
{
    const auto viewModel = m_coordinator.viewModel();
    const auto artboard = viewModel ? viewModel->artboard(artboardID) : nullptr;
    if (!artboard)
        return;
    const qsizetype position = insertOrdered(artboardID, block, index);
    if (!artboard->variation()) {
        const auto &stored = artboard->textBlocks();
        // The stored block is the pattern for the copies, not the one passed in, because numbering
        // may have changed its index.
        const auto it = std::ranges::find(stored, block.id, &VXTextBlock::id);
        std::vector<VariantCopy> copies;
        for (auto t = translations.cbegin(); t != translations.cend() && it != stored.end(); ++t) {
            const auto variant = viewModel->artboard(t.key());
            // Translations are keyed by variant ID; keys that belong to no variant of this
            // artboard are skipped.
            if (!variant || variant->parentID() != artboardID)
                continue;
            VXTextBlock copy = *it;
            copy.translatedString = t.value();
            copies.push_back({ variant->id(), variant->languageCode(), copy });
        }
        putVariantCopiesBack(copies, artboardID, block.id);
    }
    // Published after the variants have their copies, so the propagation finds the given
    // translations in place.
    m_coordinator.syncAndPublish(*artboard);
    // Takes the clamped position, so a redo inserts at the place really used.
    registerAddUndo(artboardID, block, position);
}

void TextBlockEdits::registerAddUndo(const QUuid &artboardID, const VXTextBlock &block, qsizetype position)
{
    // Undo and redo keep each other going: the undo removes the block and registers the redo, and
    // the redo inserts it and calls this method again.
    m_coordinator.registerStep(
        addName,
        [artboardID, block, position](UndoCoordinator &c, VXCanvasViewModel &) {
            TextBlockEdits edits(c);
            const auto artboard = c.findArtboard(artboardID);
            if (!artboard)
                return;
            // Collected at undo time and before the removal, so translations that arrived after
            // the block was added also come back on redo. A variant has no copies of its own to
            // collect.
            std::vector<VariantCopy> copies
                = artboard->variation() ? std::vector<VariantCopy> {} : edits.variantCopies(artboardID, block.id);
            auto blocks = artboard->textBlocks();
            if (const auto it = std::ranges::find(blocks, block.id, &VXTextBlock::id); it != blocks.end()) {
                blocks.erase(it);
                storeNumbered(*artboard, std::move(blocks));
                // The variants' copies go too; the propagation would drop them later.
                edits.removeVariantCopies(copies, block.id);
                c.syncAndPublish(*artboard);
            }
            const qsizetype bytes = keptBytes(block, copies);
            // The redo step reports more bytes than the undo step, as it also holds the variants'
            // copies.
            c.registerStep(
                addName,
                [artboardID, block, position, copies](UndoCoordinator &c2, VXCanvasViewModel &) {
                    TextBlockEdits redo(c2);
                    const auto target = c2.findArtboard(artboardID);
                    if (!target)
                        return;
                    // Base first: putVariantCopiesBack reads the block's place from it.
                    redo.insertOrdered(artboardID, block, position);
                    redo.putVariantCopiesBack(copies, artboardID, block.id);
                    c2.syncAndPublish(*target);
                    redo.registerAddUndo(artboardID, block, position);
                },
                bytes);
        },
        approximateBytes(block));
}

void TextBlockEdits::removeVariantCopies(const std::vector<VariantCopy> &copies, const QUuid &blockID)
{
    for (const VariantCopy &copy : copies) {
        // A variant deleted meanwhile is skipped; there is nothing left to remove from it.
        if (const auto variant = m_coordinator.findArtboard(copy.variantID)) {
            auto own = variant->textBlocks();
            std::erase_if(own, [&](const VXTextBlock &b) { return b.id == blockID; });
            storeNumbered(*variant, blocksInIndexOrder(std::move(own)));
        }
    }
}

void TextBlockEdits::deleteTextBlock(const QUuid &artboardID, const QUuid &blockID)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    if (!artboard)
        return;
    auto blocks = artboard->textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    if (it == blocks.end())
        return;
    // Copied out before the erase, which invalidates the iterator.
    const VXTextBlock removed = *it;
    const qint64 index = removed.index;
    // Deleting on a variant affects that variant alone, so no other copies are collected or
    // removed.
    const std::vector<VariantCopy> copies
        = artboard->variation() ? std::vector<VariantCopy> {} : variantCopies(artboardID, blockID);
    blocks.erase(it);
    // Closes the gap: deleting index 1 of 0, 1, 2 leaves 0 and 1. The old index stays in the step,
    // so undo puts the block back between its former neighbours.
    storeNumbered(*artboard, blocksInIndexOrder(std::move(blocks)));
    removeVariantCopies(copies, blockID);
    m_coordinator.syncAndPublish(*artboard);
    const qsizetype bytes = keptBytes(removed, copies);
    m_coordinator.registerStep(
        deleteName,
        [artboardID, removed, index, copies](UndoCoordinator &c, VXCanvasViewModel &) {
            TextBlockEdits edits(c);
            const auto target = c.findArtboard(artboardID);
            if (!target)
                return;
            edits.insertOrdered(artboardID, removed, index);
            edits.putVariantCopiesBack(copies, artboardID, removed.id);
            c.syncAndPublish(*target);
            // The redo needs just the ID. It runs the whole deletion again, which collects the
            // copies as they are by then and registers its own undo.
            c.registerStep(deleteName, [artboardID, id = removed.id](UndoCoordinator &c2, VXCanvasViewModel &) {
                TextBlockEdits(c2).deleteTextBlock(artboardID, id);
            });
        },
        bytes);
}

void TextBlockEdits::renameTextBlock(const QUuid &artboardID, const QUuid &blockID, const QString &role)
{
    const auto artboard = m_coordinator.viewModel() ? m_coordinator.findArtboard(artboardID) : nullptr;
    if (!artboard)
        return;
    const auto &blocks = artboard->textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    // Renaming to the present role adds no step.
    if (it == blocks.end() || it->role == role)
        return;
    const QString old = it->role;
    // One function serves the first change and both directions of the step. It finds the artboard
    // and block by ID on each run, since pointers and iterators would not last that long.
    const auto write = [artboardID, blockID](UndoCoordinator &c, VXCanvasViewModel &, const QString &value) {
        const auto target = c.findArtboard(artboardID);
        if (!target)
            return true;
        auto own = target->textBlocks();
        if (const auto b = std::ranges::find(own, blockID, &VXTextBlock::id); b != own.end()) {
            b->role = value;
            target->setTextBlocks(own);
            c.syncAndPublish(*target);
        }
        return true;
    };
    write(m_coordinator, *m_coordinator.viewModel(), role);
    m_coordinator.registerSwapStep<QString>(renameBlockName, old, role, write);
}

namespace {

using FlagValues = std::vector<std::pair<TextBlockEdits::Target, bool>>;

void writeDoNotTranslate(UndoCoordinator &c, const FlagValues &values)
{
    QList<QUuid> touched;
    for (const auto &[target, flag] : values) {
        const auto artboard = c.findArtboard(target.first);
        if (!artboard)
            continue;
        auto blocks = artboard->textBlocks();
        if (const auto it = std::ranges::find(blocks, target.second, &VXTextBlock::id); it != blocks.end()) {
            it->doNotTranslate = flag;
            artboard->setTextBlocks(blocks);
            // Artboards are published after all flags are written, and once each: three changed
            // blocks on one artboard cause one announcement.
            if (!touched.contains(target.first))
                touched << target.first;
        }
    }
    for (const QUuid &id : touched) {
        if (const auto artboard = c.findArtboard(id))
            c.syncAndPublish(*artboard);
    }
}

using QueuedWork = std::vector<TranslationEnqueuing::QueuedArtboardWork>;

// Each base artboard's blocks into every language of its variants, as one request per
// artboard and language; variants' own blocks translate nothing. `onlyOutOfDate`: only
// the blocks whose translation in that language is missing or out of date.
QueuedWork queueTranslations(
    VXCanvasViewModel &viewModel, const std::vector<TextBlockEdits::Target> &targets, bool onlyOutOfDate = false)
{
    QueuedWork queued;
    const auto &queue = viewModel.translationQueue();
    if (!queue)
        return queued;
    QHash<QUuid, QSet<QUuid>> blocksByBase;
    // A QHash has no fixed order; this list keeps the bases in the order the targets name them.
    QList<QUuid> bases;
    for (const auto &[artboardID, blockID] : targets) {
        const auto board = viewModel.artboard(artboardID);
        if (!board || board->variation())
            continue;
        if (!blocksByBase.contains(artboardID))
            bases << artboardID;
        blocksByBase[artboardID].insert(blockID);
    }
    for (const QUuid &baseID : bases) {
        const auto base = viewModel.artboard(baseID);
        QStringList codes;
        for (const auto &variant : VariantReads(viewModel).languageVariants(baseID)) {
            const auto code = variant->languageCode();
            // Two variants with the same language give one request. The first one listed then also
            // decides which blocks are out of date.
            if (!code || codes.contains(*code))
                continue;
            codes << *code;
            QSet<QUuid> blocks = blocksByBase.value(baseID);
            if (onlyOutOfDate)
                blocks.intersect(StaleTranslations::outOfDateBlockIDs(*base, *variant));
            if (blocks.isEmpty())
                continue;
            // The accepted work is kept, because a later step passes it to withdraw.
            if (auto work = queue->enqueueArtboardWork(baseID, *code, blocks))
                queued.push_back(std::move(*work));
        }
    }
    return queued;
}

// Turning the flag off makes the blocks translate again, which replaces what the variants
// had: the step writes the flags with the variants' translations it keeps, takes back the
// work the way there queued, and registers the way back with the translations as they are then.
// A step that turns the flag off queues what is left without a translation.
void registerTranslatingFlagStep(UndoCoordinator &coordinator, const QString &actionName, FlagValues apply,
    FlagValues inverse, TranslationEdits::Translations translations, QueuedWork queued)
{
    coordinator.registerStep(actionName,
        [actionName, apply = std::move(apply), inverse = std::move(inverse), translations = std::move(translations),
            queued = std::move(queued)](UndoCoordinator &c, VXCanvasViewModel &viewModel) {
            std::vector<TextBlockEdits::Target> targets;
            for (const auto &entry : apply)
                targets.push_back(entry.first);
            TranslationEdits edits(viewModel);
            // Captured before anything below changes, since these are the translations the
            // opposite step has to restore.
            auto now = edits.captureCopies(targets);
            if (const auto &queue = viewModel.translationQueue()) {
                // Withdrawn before the kept translations are restored, so that pending work does
                // not replace them afterwards.
                for (const auto &work : queued)
                    queue->withdraw(work);
            }
            writeDoNotTranslate(c, apply);
            edits.restore(translations);
            // Turned off again, the blocks translate what the way back left without a
            // translation; the way back after it takes that work back.
            QueuedWork requeued;
            // The first entry can speak for all: setDoNotTranslate collects only blocks whose flag
            // differs from the wanted value, so they share one old value and one new value.
            if (!apply.empty() && !apply.front().second)
                requeued = queueTranslations(viewModel, targets, true);
            // `inverse` and `apply` change places, so the next run goes the other way with the
            // translations captured above and the work queued just now.
            registerTranslatingFlagStep(c, actionName, inverse, apply, std::move(now), std::move(requeued));
        });
}

} // namespace

void TextBlockEdits::setDoNotTranslate(const std::vector<Target> &targets, bool value, const QString &actionName)
{
    const auto viewModel = m_coordinator.viewModel();
    if (!viewModel)
        return;
    FlagValues before;
    for (const Target &target : targets) {
        const auto artboard = m_coordinator.findArtboard(target.first);
        if (!artboard)
            continue;
        const auto &blocks = artboard->textBlocks();
        const auto it = std::ranges::find(blocks, target.second, &VXTextBlock::id);
        // Blocks that already have the wanted value are left out, so undo does not change them.
        // Switching on A (off) and B (on) records A alone, with false before and true after.
        if (it != blocks.end() && it->doNotTranslate != value)
            before.push_back({ target, it->doNotTranslate });
    }
    if (before.empty())
        return;
    FlagValues after = before;
    for (auto &entry : after)
        entry.second = value;
    std::vector<Target> changed;
    for (const auto &entry : before)
        changed.push_back(entry.first);
    // Taken before the flags change and before any work is queued, so the step holds the
    // translations the user had.
    auto translations = TranslationEdits(*viewModel).captureCopies(changed);
    writeDoNotTranslate(m_coordinator, after);
    // Turned on, nothing is queued; its undo turns the flag off and translates what lacks a
    // translation.
    auto queued = value ? QueuedWork {} : queueTranslations(*viewModel, changed);
    registerTranslatingFlagStep(
        m_coordinator, actionName, std::move(before), std::move(after), std::move(translations), std::move(queued));
}

void TextBlockEdits::applyOrder(const QUuid &artboardID, const QList<QUuid> &order)
{
    const auto artboard = m_coordinator.findArtboard(artboardID);
    if (!artboard)
        return;
    auto blocks = artboard->textBlocks();
    for (VXTextBlock &block : blocks) {
        // Blocks the list does not name keep their old index. With A, B, C at 0, 1, 2 and the
        // order C, A, B, C gets 0, A 1 and B 2; sorting and numbering then store them that way.
        if (const qsizetype at = order.indexOf(block.id); at >= 0)
            block.index = at;
    }
    storeNumbered(*artboard, blocksInIndexOrder(std::move(blocks)));
    m_coordinator.syncAndPublish(*artboard);
}

void TextBlockEdits::reorderTextBlocks(const QUuid &artboardID, const QList<QUuid> &current, const QList<QUuid> &wanted)
{
    if (!m_coordinator.viewModel() || !m_coordinator.findArtboard(artboardID))
        return;
    // Both lists must name the same blocks. Otherwise undo, which applies `current`, would not
    // cover the blocks that `wanted` moved.
    if (QSet<QUuid>(current.begin(), current.end()) != QSet<QUuid>(wanted.begin(), wanted.end()) || current == wanted)
        return;
    // Applied directly the first time; the swap step then calls the same method with one list or
    // the other.
    applyOrder(artboardID, wanted);
    m_coordinator.registerSwapStep<QList<QUuid>>(reorderBlocksName, current, wanted,
        [artboardID](UndoCoordinator &c, VXCanvasViewModel &, const QList<QUuid> &order) {
            TextBlockEdits(c).applyOrder(artboardID, order);
            return true;
        });
}
