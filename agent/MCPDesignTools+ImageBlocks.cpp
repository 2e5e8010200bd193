#include "agent/MCPAgentFiles.h"
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "agent/MCPDesignTools+ImageImport.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "model/core/VXArtboard.h"

#include <algorithm>
#include <functional>

namespace MCPDesignTools {

namespace {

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
        if (scalePct)
            block.scalePct = std::clamp(*scalePct, 0.1, 200.0);
        if (opacity)
            block.opacity = std::clamp(*opacity, 0.0, 100.0);
        if (rotationDeg)
            block.rotationDeg = std::clamp(*rotationDeg, 0.0, 360.0);
    }
};

std::optional<size_t> positionOf(const VXArtboard &artboard, const QUuid &id)
{
    const auto &blocks = artboard.imageBlocks();
    const auto found = std::ranges::find_if(blocks, [&](const VXImageBlock &b) { return b.id == id; });
    return found == blocks.end() ? std::nullopt : std::optional(size_t(found - blocks.begin()));
}

void replaceBlock(VXArtboard &artboard, size_t position, const VXImageBlock &block)
{
    auto blocks = artboard.imageBlocks();
    blocks[position] = block;
    artboard.setImageBlocks(std::move(blocks));
}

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

void moveImageBlock(VXArtboard &artboard, const QUuid &blockID, qint64 position)
{
    auto blocks = artboard.imageBlocks();
    sortByIndex(blocks);
    const auto found = std::ranges::find_if(blocks, [&](const VXImageBlock &b) { return b.id == blockID; });
    if (found == blocks.end())
        return;
    const VXImageBlock block = *found;
    blocks.erase(found);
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

    if (blockID && !positionOf(*artboard, *blockID))
        co_return notFound(*blockID);
    if (!blockID && !imagePath)
        co_return failure(QStringLiteral("Missing required parameter: imagePath"));

    VXImageBlock block;
    // The write, run as one step once the picture is in.
    std::function<void()> write;
    if (!imagePath) {
        const size_t position = *positionOf(*artboard, *blockID);
        block = artboard->imageBlocks()[position];
        values.applyTo(block);
        write = [&, position] { replaceBlock(*artboard, position, block); };
    } else {
        const auto resolved = MCPAgentFiles::resolveImagePath(*imagePath);
        if (resolved.failure)
            co_return failure(*resolved.failure);
        const auto imported = co_await importImage(document->viewModel(), resolved.path);
        if (const auto *error = std::get_if<ImageProcessingError>(&imported))
            co_return failure(QStringLiteral("Image import failed: ") + error->errorDescription());
        const ImageRef ref = ImageRef::fromUrl(std::get<QUrl>(imported));
        if (blockID) {
            // The user may have changed the blocks meanwhile: find it again, or stop.
            const auto position = positionOf(*artboard, *blockID);
            if (!position)
                co_return notFound(*blockID);
            block = artboard->imageBlocks()[*position];
            block.ref = ref;
            values.applyTo(block);
            write = [&, position = *position] { replaceBlock(*artboard, position, block); };
        } else {
            block.index = qint64(artboard->imageBlocks().size());
            block.ref = ref;
            block.role = artboard->nextImageBlockRole();
            values.applyTo(block);
            write = [&] { artboard->appendImageBlock(block); };
        }
    }
    editArtboardAsOneStep(
        *document, *artboard, blockID ? QStringLiteral("Edit Image") : QStringLiteral("Add Image"), [&] {
            write();
            if (index)
                moveImageBlock(*artboard, block.id, *index);
            publishArtboardEdit(*artboard, *document);
        });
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
    if (!positionOf(artboard, *blockID))
        return failure(QStringLiteral("Image block not found: ") + uuidText(*blockID));
    editArtboardAsOneStep(*target.document, artboard, QStringLiteral("Delete Image"), [&] {
        artboard.removeImageBlock(*blockID);
        publishArtboardEdit(artboard, *target.document);
    });
    return textResult(QStringLiteral("Image block removed."));
}

} // namespace MCPDesignTools
