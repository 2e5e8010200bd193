/*
 * Adds, edits, reorders and removes the overlay images of one artboard. An upsert checks its
 * arguments and imports the picture first, and only then opens its undo step, so no await ever
 * lies inside a step. Within the step it either sends the given values through the inspectors'
 * edits or builds a new block and adds it. Blocks are followed by identifier, and their position
 * is looked up again whenever the list may have changed. After the step has ended, the edit is
 * published and the reply describes the block as the artboard now holds it.
 */
#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "agent/MCPDesignTools+ImageImport.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <functional>

namespace MCPDesignTools {

namespace {

// The values the agent gave for a block; an absent one leaves the block's own value alone. Numbers
// out of range are clamped, not refused: xPct 250 becomes 200 and opacity -5 becomes 0.
struct BlockValues {
    std::optional<QString> role;
    std::optional<double> xPct, yPct, scalePct, opacity, rotationDeg;

    void applyTo(VXImageBlock &block) const
    {
        if (role)
            block.role = *role;
        if (xPct)
            block.xPct = std::clamp(*xPct, -100.0, 200.0);
        if (yPct)
            block.yPct = std::clamp(*yPct, -100.0, 200.0);
        // The lower bound is above zero, so a scale of 0 becomes 0.1 and the image keeps a size.
        if (scalePct)
            block.scalePct = std::clamp(*scalePct, 0.1, 200.0);
        if (opacity)
            block.opacity = std::clamp(*opacity, 0.0, 100.0);
        // Clamped, not wrapped around: 370 becomes 360 and -90 becomes 0.
        if (rotationDeg)
            block.rotationDeg = std::clamp(*rotationDeg, 0.0, 360.0);
    }
};

// The place in the stored list, which need not be the stacking order. It holds only until the list
// next changes, so look it up again after an edit.
std::optional<size_t> positionOf(const VXArtboard &artboard, const QUuid &id)
{
    const auto &blocks = artboard.imageBlocks();
    const auto found = std::ranges::find_if(blocks, [&](const VXImageBlock &b) { return b.id == id; });
    return found == blocks.end() ? std::nullopt : std::optional(size_t(found - blocks.begin()));
}

// An existing block to the values, through the inspectors' own steps, each of which
// records only its own field.
void editImageBlock(VXCanvasViewModel &viewModel, const VXArtboard &artboard, const QUuid &blockID,
    const BlockValues &values, const std::optional<ImageRef> &ref, const std::optional<qint64> &index)
{
    // Opens no undo step of its own: the caller's SeparateStep must be alive, or the edits below
    // would not be gathered into one.
    UndoCoordinator &coordinator = *viewModel.undoCoordinator();
    ImageBlockEdits edits(coordinator);
    const QString action = QStringLiteral("Edit Image");
    if (ref)
        edits.replaceImage(artboard.id(), blockID, *ref, action);
    if (values.role)
        edits.renameImageBlock(artboard.id(), blockID, *values.role);
    // Looked up after the picture and the role were changed, so the copy taken next starts from
    // the block as those edits left it.
    const auto position = positionOf(artboard, blockID);
    if (!position)
        return;
    // A scratch copy that is never written back. It only serves to clamp the numbers: a given xPct
    // of 250 makes wanted.xPct 200, and 200 is what the edit below receives.
    VXImageBlock wanted = artboard.imageBlocks()[*position];
    values.applyTo(wanted);
    const std::pair<const std::optional<double> &, ImageBlockEdits::Field> transforms[] {
        { values.xPct, &VXImageBlock::xPct },
        { values.yPct, &VXImageBlock::yPct },
        { values.scalePct, &VXImageBlock::scalePct },
        { values.opacity, &VXImageBlock::opacity },
        { values.rotationDeg, &VXImageBlock::rotationDeg },
    };
    // The test is on what was given, not on what differs, so a field the agent left out gets no
    // edit.
    for (const auto &[given, field] : transforms) {
        if (given)
            edits.changeImageTransform(artboard.id(), blockID, field, wanted.*field, action);
    }
    // The reordering takes the complete new order, not a single move, so the order is worked out
    // from the artboard as it stands now.
    if (index)
        ImageBlockOperations(viewModel).reorderImageBlocks(
            artboard.id(), orderWithBlockMoved(artboard, blockID, *index));
}

// Looks the block up once more, because adding or reordering may have changed it since the caller
// took its copy. That copy is described only if the artboard no longer has the block.
MCPToolResult reply(const QString &word, const VXArtboard &artboard, const VXImageBlock &built)
{
    const auto position = positionOf(artboard, built.id);
    const VXImageBlock &block = position ? artboard.imageBlocks()[*position] : built;
    return messageWithJSONResult(word + QStringLiteral(" image block ") + uuidText(block.id) + QLatin1Char('.'),
        imageBlockDescription(block, std::nullopt));
}

MCPToolResult notFound(const QUuid &id)
{
    return failure(QStringLiteral("Image block not found: ") + uuidText(id)
        + QStringLiteral(". Omit imageBlockId to create a new image, or use design_get_artboard to list images."));
}

} // namespace

void sortByIndex(std::vector<VXImageBlock> &blocks)
{
    std::ranges::stable_sort(blocks, [](const VXImageBlock &a, const VXImageBlock &b) { return a.index < b.index; });
}

std::vector<VXImageBlock> renumbered(std::vector<VXImageBlock> blocks)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].index = qint64(i);
    return blocks;
}

// The position counts among the other blocks, with the moved one taken out. From A, B, C, moving A
// to 1 gives B, A, C, and moving it to 5 gives B, C, A. The identifier is inserted without a check
// that the artboard has it, so the caller must have made sure of that.
QList<QUuid> orderWithBlockMoved(const VXArtboard &artboard, const QUuid &blockID, qint64 position)
{
    auto blocks = artboard.imageBlocks();
    sortByIndex(blocks);
    QList<QUuid> order;
    for (const VXImageBlock &block : blocks) {
        if (block.id != blockID)
            order << block.id;
    }
    order.insert(std::clamp<qint64>(position, 0, order.size()), blockID);
    return order;
}

// Writes the new list straight to the artboard without going through the undo coordinator, unlike
// the reordering in editImageBlock.
void moveImageBlock(VXArtboard &artboard, const QUuid &blockID, qint64 position)
{
    auto blocks = artboard.imageBlocks();
    sortByIndex(blocks);
    const auto found = std::ranges::find_if(blocks, [&](const VXImageBlock &b) { return b.id == blockID; });
    if (found == blocks.end())
        return;
    // Copied before the erase, which invalidates the iterator it is read from.
    const VXImageBlock block = *found;
    blocks.erase(found);
    // Measured after the erase, so with three blocks the highest position is 2, which puts the
    // block back at the end.
    const auto at = std::clamp<qint64>(position, 0, qint64(blocks.size()));
    blocks.insert(blocks.begin() + at, block);
    artboard.setImageBlocks(renumbered(std::move(blocks)));
}

QCoro::Task<MCPToolResult> designUpsertImageBlock(MCPToolCall call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        co_return *target.failure;
    const auto document = target.document;
    const auto artboard = target.artboard;

    MCPToolArguments args(call.arguments);
    const auto blockID = args.uuid("imageBlockId");
    const auto imagePath = args.string("imagePath");
    BlockValues values;
    values.role = args.string("role");
    values.xPct = args.number("xPct");
    values.yPct = args.number("yPct");
    values.scalePct = args.number("scalePct");
    values.opacity = args.number("opacity");
    values.rotationDeg = args.number("rotationDeg");
    const auto index = args.wholeNumber("index");
    if (auto failed = args.failureResult())
        co_return *failed;

    // Refused before the import, so an unknown identifier doesn't cost a copied and processed
    // picture.
    if (blockID && !positionOf(*artboard, *blockID))
        co_return notFound(*blockID);
    // Only a new block needs a picture; an edit without imagePath keeps the one it has.
    if (!blockID && !imagePath)
        co_return failure(QStringLiteral("Missing required parameter: imagePath"));

    std::optional<ImageRef> ref;
    if (imagePath) {
        const auto resolved = MCPAgentFiles::resolveImagePath(*imagePath);
        if (resolved.failure)
            co_return failure(*resolved.failure);
        const auto imported = co_await importImage(document->viewModel(), resolved.path);
        if (const auto *error = std::get_if<ImageProcessingError>(&imported))
            co_return failure(QStringLiteral("Image import failed: ") + error->errorDescription());
        // An error has already ended the call, so the result holds the URL here.
        ref = ImageRef::fromUrl(std::get<QUrl>(imported));
        // The user may have changed the blocks meanwhile: find it again, or stop.
        if (blockID && !positionOf(*artboard, *blockID))
            co_return notFound(*blockID);
    }
    VXCanvasViewModel &viewModel = *document->viewModel();
    // Declared outside the scope below because the reply needs it after the undo step has ended.
    VXImageBlock block;
    {
        const UndoCoordinator::SeparateStep step(
            *viewModel.undoCoordinator(), blockID ? QStringLiteral("Edit Image") : QStringLiteral("Add Image"));
        if (blockID) {
            editImageBlock(viewModel, *artboard, *blockID, values, ref, index);
            // Read back after the edits, so it holds the stored values and not the ones the agent
            // sent.
            block = artboard->imageBlocks()[*positionOf(*artboard, *blockID)];
        } else {
            // One past the last when the blocks are numbered from 0: with three blocks the new one
            // gets 3, unless the agent gave an index.
            block.index = qint64(artboard->imageBlocks().size());
            // Always set on this path: without an imageBlockId the call must have had an
            // imagePath, and its import succeeded.
            block.ref = *ref;
            // Only a default, which a role from the agent replaces in applyTo. The order of these
            // lines matters: the role is made free last, so that an agent's own role goes through
            // that too.
            block.role = artboard->nextImageBlockRole();
            values.applyTo(block);
            block.role = artboard->freeImageBlockRole(block.role);
            viewModel.undoCoordinator()->addImageBlock(
                block, index.value_or(block.index), artboard->id(), QStringLiteral("Add Image"));
        }
    }
    publishArtboardEdit(*artboard, *document);
    const QString word = blockID ? QStringLiteral("Updated") : QStringLiteral("Created");
    co_return reply(word, *artboard, block);
}

MCPToolResult designRemoveImageBlock(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    const auto blockID = rawUuid(call.arguments, "imageBlockId");
    if (!blockID)
        return failure(QStringLiteral("Missing or invalid imageBlockId"));
    VXArtboard &artboard = *target.artboard;
    // Tested before the step is opened, so an unknown identifier leaves nothing on the undo stack.
    if (!positionOf(artboard, *blockID))
        return failure(QStringLiteral("Image block not found: ") + uuidText(*blockID));
    UndoCoordinator &coordinator = *target.document->viewModel()->undoCoordinator();
    {
        // The braces end the step before the edit is published.
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Delete Image"));
        coordinator.deleteImageBlock(*blockID, artboard.id(), QStringLiteral("Delete Image"));
    }
    publishArtboardEdit(artboard, *target.document);
    return textResult(QStringLiteral("Image block removed."));
}

} // namespace MCPDesignTools
