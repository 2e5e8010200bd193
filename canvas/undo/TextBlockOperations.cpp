/*
 * Builds a text block's context menu and runs its entries as edits. Menu entries hold ids and a
 * weak view model, and look up the artboard and block again when they run, so a stale entry
 * usually ends in an early return. An operation first reads what it needs (source block, role,
 * position, translations) and then hands the undo coordinator one call, which makes the actual
 * change. The copy submenu is fed by two steps: textBlockCopyTargets picks and sorts the
 * artboards, and artboardRows groups them without disturbing that sort.
 */
#include "canvas/undo/TextBlockOperations.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/context/CanvasContextAction.h"
#include "canvas/reads/SelectionReads.h"
#include "canvas/reads/VariantReads.h"
#include "canvas/undo/TextBlockStyleSnapshot.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/catalogs/AssetPurpose.h"
#include "model/core/VXArtboard.h"
#include "render/engine/RenderEngineAPI.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace {

// The result points into the artboard's own list, so it holds only while the artboard is kept
// alive and its blocks are not changed. Null when no block has the id.
const VXTextBlock *findTextBlockOperand(const VXArtboard &artboard, const QUuid &blockID)
{
    const auto &blocks = artboard.textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    return it == blocks.end() ? nullptr : &*it;
}

// Works on its own copy, so the artboard's list keeps its order. Blocks that share an index stay
// in list order: indexes 2, 0, 2 become 0, then the two 2s as they stood.
std::vector<VXTextBlock> inIndexOrder(std::vector<VXTextBlock> blocks)
{
    std::ranges::stable_sort(blocks, {}, &VXTextBlock::index);
    return blocks;
}

// An artboard without a language code counts as the layer "base", so base artboards match one
// another and no language.
QString layerOf(const VXArtboard &artboard)
{
    return artboard.languageCode().value_or(QStringLiteral("base"));
}

} // namespace

std::vector<CanvasContextAction> TextBlockOperations::contextMenuActions(
    const QUuid &blockID, const QUuid &artboardID) const
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard || !findTextBlockOperand(*artboard, blockID))
        return {};
    // The entries may run long after this call, so they capture the ids by value and the view
    // model weakly; a strong pointer would keep it alive through the menu. They also build a fresh
    // TextBlockOperations, as this one may be gone by then.
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    // Each entry does its work on the view model only while it lives.
    const auto on = [weak](std::function<void(TextBlockOperations)> work) {
        return [weak, work = std::move(work)] {
            if (const auto self = weak.lock())
                work(TextBlockOperations(*self));
        };
    };
    std::vector<CanvasContextAction> actions;
    actions.push_back(CanvasContextAction::entry(CanvasActionType::duplicate, QStringLiteral("Duplicate"),
        QStringLiteral("doc.on.doc"),
        on([=](TextBlockOperations ops) { ops.duplicateTextBlock(blockID, artboardID); })));
    // copyTextStyle returns at once for a variant, so the submenu is offered on base artboards
    // alone.
    if (!artboard->variation()) {
        auto style = CanvasContextAction::entry(
            CanvasActionType::generic, QStringLiteral("Copy Style to"), QStringLiteral("paintbrush"), {});
        style.submenu = std::vector<CanvasContextAction> {
            CanvasContextAction::entry(CanvasActionType::generic, QStringLiteral("All text blocks with same name"),
                QStringLiteral("textformat"),
                on([=](TextBlockOperations ops) { ops.copyTextStyleToSameNamedBlocks(blockID, artboardID); })),
            CanvasContextAction::entry(CanvasActionType::generic, QStringLiteral("All text blocks"),
                QStringLiteral("textformat.size"),
                on([=](TextBlockOperations ops) { ops.copyTextStyleToAllBlocks(blockID, artboardID); })),
        };
        actions.push_back(std::move(style));
    }
    // With no other artboard in the layer there are no rows, and the copy entry is left out
    // instead of opening an empty submenu.
    const auto rows = artboardRows(textBlockCopyTargets(*artboard));
    if (!rows.empty()) {
        std::vector<CanvasContextAction> targets;
        for (const BlockCopyGroup &row : rows) {
            for (const auto &target : row.artboards) {
                // The group name is needed only to tell rows apart. An artboard titled "Home" in
                // the row "Custom" reads "Home" when that is the sole row and "Custom: Home"
                // otherwise.
                const QString title = rows.size() == 1
                    ? target->displayTitle()
                    : row.displayName + QStringLiteral(": ") + target->displayTitle();
                const QUuid targetID = target->id();
                targets.push_back(
                    CanvasContextAction::entry(CanvasActionType::generic, title, QStringLiteral("doc.on.doc"),
                        on([=](TextBlockOperations ops) { ops.copyTextBlock(blockID, artboardID, targetID); })));
            }
        }
        auto copy = CanvasContextAction::entry(CanvasActionType::generic, QStringLiteral("Copy Text Block to"),
            QStringLiteral("rectangle.on.rectangle"), {});
        copy.submenu = std::move(targets);
        actions.push_back(std::move(copy));
    }
    auto remove = CanvasContextAction::entry(CanvasActionType::deleteAction, QStringLiteral("Delete Text Block"),
        QStringLiteral("trash"), on([=](TextBlockOperations ops) { ops.deleteTextBlock(blockID, artboardID); }));
    remove.role = CanvasContextAction::Role::destructive;
    // The shortcut is shown only when this artboard is the whole selection and the block is the
    // active one, so that it is not advertised on a block outside the current selection.
    if (SelectionReads(m_viewModel).selectedArtboardIDs() == QList<QUuid> { artboardID }
        && m_viewModel.activeTextBlockID() == blockID)
        remove.shortcut = VXShortcutCatalog::deleteSelection;
    actions.push_back(std::move(remove));
    return actions;
}

void TextBlockOperations::duplicateTextBlock(const QUuid &blockID, const QUuid &artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const VXTextBlock *source = artboard ? findTextBlockOperand(*artboard, blockID) : nullptr;
    if (!source)
        return;
    // A full copy, so text and style come along; id, role and index are then replaced to keep the
    // two blocks distinct on the artboard.
    VXTextBlock copy = *source;
    copy.id = QUuid::createUuid();
    copy.role = artboard->uniqueTextBlockRole(source->role);
    copy.index = source->index + 1;
    const auto blocks = inIndexOrder(artboard->textBlocks());
    // The position is counted in index order, not list order. For the second of three blocks the
    // find gives 1 and the copy goes in at 2. The find cannot miss, as the block was found above.
    const auto at = std::ranges::find(blocks, blockID, &VXTextBlock::id) - blocks.begin() + 1;
    m_viewModel.undoCoordinator()->addTextBlock(artboardID, copy, at, false, {});
    m_viewModel.setActiveTextBlockID(copy.id);
}

void TextBlockOperations::copyTextStyleToSameNamedBlocks(const QUuid &blockID, const QUuid &artboardID)
{
    copyTextStyle(blockID, artboardID, true);
}

void TextBlockOperations::copyTextStyleToAllBlocks(const QUuid &blockID, const QUuid &artboardID)
{
    copyTextStyle(blockID, artboardID, false);
}

// Collects the targets from all base artboards, the source's own included, and leaves out the
// source block itself. Variants are skipped both as source and as target.
void TextBlockOperations::copyTextStyle(const QUuid &blockID, const QUuid &artboardID, bool sameNameOnly)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard || artboard->variation())
        return;
    const VXTextBlock *source = findTextBlockOperand(*artboard, blockID);
    if (!source)
        return;
    const TextBlockStyleSnapshot style = TextBlockStyleSnapshot::of(*source);
    const QString role = source->role;
    StyleTargets targets;
    for (const auto &candidate : m_viewModel.artboards()) {
        if (candidate->variation())
            continue;
        for (const VXTextBlock &block : candidate->textBlocks()) {
            // The role comparison is case-sensitive: a source "Title" does not reach a block named
            // "title".
            if (block.id != blockID && (!sameNameOnly || block.role == role))
                targets.emplace_back(candidate->id(), block.id);
        }
    }
    applyTextStyle(
        style, *artboard, targets, sameNameOnly ? QStringLiteral("Copy Style") : QStringLiteral("Copy Style (All)"));
}

void TextBlockOperations::applyTextStyle(const TextBlockStyleSnapshot &style, const VXArtboard &source,
    const StyleTargets &targets, const QString &actionName)
{
    // Without targets the coordinator is not called, so nothing is registered for an empty copy.
    if (targets.empty())
        return;
    m_viewModel.undoCoordinator()->applyCopiedTextStyle(actionName, targets, style, source);
}

void TextBlockOperations::copyTextBlock(
    const QUuid &blockID, const QUuid &sourceArtboardID, const QUuid &targetArtboardID)
{
    const auto source = m_viewModel.artboard(sourceArtboardID);
    const VXTextBlock *block = source ? findTextBlockOperand(*source, blockID) : nullptr;
    const auto target = m_viewModel.artboard(targetArtboardID);
    if (!block || !target)
        return;
    VXTextBlock copy = *block;
    // Here names clash regardless of case: "Title" counts as taken when the target has "title",
    // and gets a unique role. A free role is kept as it is.
    const bool taken = std::ranges::any_of(
        target->textBlocks(), [&](const VXTextBlock &b) { return b.role.toLower() == block->role.toLower(); });
    if (taken)
        copy.role = target->uniqueTextBlockRole(block->role);
    copy.id = QUuid::createUuid();
    // The count is taken before the add, so with three blocks on the target both the index and the
    // insert position are 3, the end of the list.
    copy.index = qint64(target->textBlocks().size());
    // Translations are carried over only from base to base, since it is the variants of the two
    // base artboards that are matched up.
    const Translations translations = !source->variation() && !target->variation()
        ? variantTranslations(blockID, *source, *target)
        : Translations {};
    m_viewModel.undoCoordinator()->addTextBlock(
        targetArtboardID, copy, qsizetype(target->textBlocks().size()), false, translations);
}

// Matches variants of the two artboards by equal variation and collects the text to carry over. If
// the source has variants A and B and the target B and C, only B can get an entry.
TextBlockOperations::Translations TextBlockOperations::variantTranslations(
    const QUuid &blockID, const VXArtboard &source, const VXArtboard &target) const
{
    const VariantReads variants(m_viewModel);
    const auto sourceVariants = variants.variants(source.id());
    Translations translations;
    for (const auto &variant : variants.variants(target.id())) {
        // Two empty variations could compare equal, so artboards without one are skipped before
        // the match.
        if (!variant->variation())
            continue;
        const auto match = std::ranges::find_if(
            sourceVariants, [&](const auto &s) { return s->variation() == variant->variation(); });
        if (match == sourceVariants.end())
            continue;
        // A variant's copy of a block has the same id as the base block, so the source's id finds
        // it here. A missing copy or translation adds no entry, which keeps "none" distinct from
        // an empty text.
        const VXTextBlock *translated = findTextBlockOperand(**match, blockID);
        if (translated && translated->translatedString)
            translations.insert(variant->id(), *translated->translatedString);
    }
    return translations;
}

void TextBlockOperations::deleteTextBlock(QUuid blockID, const QUuid &artboardID)
{
    m_viewModel.undoCoordinator()->deleteTextBlock(artboardID, blockID);
    // Clears the active block only if it is the deleted one; another active block stays active.
    if (m_viewModel.activeTextBlockID() == blockID)
        m_viewModel.setActiveTextBlockID(std::nullopt);
}

std::vector<std::shared_ptr<VXArtboard>> TextBlockOperations::textBlockCopyTargets(const VXArtboard &artboard) const
{
    const QString layer = layerOf(artboard);
    std::vector<std::shared_ptr<VXArtboard>> targets;
    for (const auto &candidate : m_viewModel.artboards()) {
        if (layerOf(*candidate) == layer && candidate->id() != artboard.id())
            targets.push_back(candidate);
    }
    // Artboards without a sequence index get the largest value and so sort last. Names break ties
    // regardless of case, and full ties keep the view model's order.
    std::ranges::stable_sort(targets, [](const auto &a, const auto &b) {
        const auto key = [](const VXArtboard &x) {
            return std::make_pair(
                x.sequenceIndex().value_or(std::numeric_limits<qint64>::max()), x.displayName().toLower());
        };
        return key(*a) < key(*b);
    });
    return targets;
}

std::vector<BlockCopyGroup> TextBlockOperations::artboardRows(const std::vector<std::shared_ptr<VXArtboard>> &artboards)
{
    QHash<QString, std::vector<std::shared_ptr<VXArtboard>>> groups;
    // Members are appended in the order given, so a sorted input stays sorted within its row.
    for (const auto &artboard : artboards)
        groups[SelectionReads::groupKey(*artboard)].push_back(artboard);
    QSet<QString> paired;
    for (const auto &[id, members] : AssetPurpose::pairedGroupMembers())
        paired.insert(id);
    std::vector<BlockCopyGroup> rows;
    QSet<QString> presetIDs;
    // The rows follow the catalog because a QHash has no dependable order. All preset ids are
    // noted, even those without artboards, so the last step can tell which keys remain.
    for (const ArtboardSizePreset &preset : ArtboardSizePreset::all()) {
        presetIDs.insert(preset.id);
        if (const auto it = groups.constFind(preset.id); it != groups.cend() && !it->empty())
            rows.push_back({ preset.id,
                paired.contains(preset.id) ? AssetPurpose::pairedGroupTitle(preset.id) : preset.label, *it });
    }
    const QString custom = QStringLiteral("custom");
    if (const auto it = groups.constFind(custom); it != groups.cend() && !it->empty())
        rows.push_back({ custom, QStringLiteral("Custom"), *it });
    QStringList others;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (!presetIDs.contains(it.key()) && it.key() != custom && !it->empty())
            others << it.key();
    }
    // These keys come out of the hash in arbitrary order, so sorting keeps the menu the same from
    // one opening to the next. Leftover groups "zeta" and "alpha" follow "Custom" as "alpha",
    // "zeta", with the key as the title.
    others.sort();
    for (const QString &key : std::as_const(others))
        rows.push_back({ key, key, groups.value(key) });
    return rows;
}
