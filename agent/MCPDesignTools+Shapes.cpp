#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+Shapes.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/UndoCoordinating.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ShapeBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace MCPDesignTools {

namespace {

const QString editShapeAction = QStringLiteral("Edit Shape");
const QString addShapeAction = QStringLiteral("Add Shape");
// Shape edits closer together than this are undone as one, as in the inspector.
constexpr qint64 coalescingMs = 1000;

double limited(double value, double low, double high)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

double limitedAspect(double aspect)
{
    return std::isfinite(aspect) ? std::clamp(aspect, 0.01, 100.0) : 1.0;
}

std::optional<size_t> positionOf(const VXArtboard &artboard, const QUuid &id)
{
    const auto &blocks = artboard.imageBlocks();
    const auto found = std::ranges::find(blocks, id, &VXImageBlock::id);
    return found == blocks.end() ? std::nullopt : std::optional(size_t(found - blocks.begin()));
}

// What a shape edit compares and writes: the rest of the block stays as stored.
void writeShapeState(VXImageBlock &stored, const VXImageBlock &edited)
{
    stored.ref = edited.ref;
    stored.scalePct = edited.scalePct;
    stored.shape = edited.shape;
    stored.xPct = edited.xPct;
    stored.yPct = edited.yPct;
}

bool sameShapeState(const VXImageBlock &a, const VXImageBlock &b)
{
    return a.ref == b.ref && a.scalePct == b.scalePct && a.shape == b.shape && a.xPct == b.xPct && a.yPct == b.yPct;
}

// The change without an undo step, for a live drag, a merged edit or a window without one.
void applyShapeBlockChange(
    VXArtboard &artboard, const QUuid &blockID, const std::function<void(VXImageBlock &)> &mutation)
{
    const auto position = positionOf(artboard, blockID);
    if (!position)
        return;
    auto blocks = artboard.imageBlocks();
    VXImageBlock copy = blocks[*position];
    mutation(copy);
    if (sameShapeState(copy, blocks[*position]))
        return;
    writeShapeState(blocks[*position], copy);
    artboard.setImageBlocks(std::move(blocks));
}

void editShape(VXCanvasViewModel &viewModel, VXArtboard &artboard, const QUuid &blockID,
    const std::function<void(VXImageBlock &)> &mutation)
{
    if (const auto &drag = viewModel.shapeInteractionStart(); drag && drag->block.id == blockID) {
        applyShapeBlockChange(artboard, blockID, mutation);
        return;
    }
    const QDateTime now = viewModel.services().scheduler->clock()->wallNow();
    const auto &last = viewModel.shapeEditCoalescing();
    const bool merges = last && last->blockID == blockID && last->actionName == editShapeAction
        && last->at.msecsTo(now) < coalescingMs;
    viewModel.setShapeEditCoalescing(VXCanvasViewModel::ShapeEditCoalescing { blockID, editShapeAction, now });
    if (!merges) {
        if (const auto coordinator = std::dynamic_pointer_cast<UndoCoordinator>(viewModel.undoCoordinator())) {
            ShapeBlockEdits(*coordinator).editShapeBlock(artboard.id(), blockID, editShapeAction, mutation);
            return;
        }
    }
    applyShapeBlockChange(artboard, blockID, mutation);
}

// Bakes the first picture off the main thread, then adds the block as the active one;
// none when the artboard went away or the bake failed.
QCoro::Task<std::optional<QUuid>> addShape(std::shared_ptr<VXCanvasViewModel> viewModel, VXShapeKind kind,
    QUuid artboardID, VXShapeRecipe recipe, double xPct, double yPct, double scalePct, double aspect)
{
    const auto artboard = viewModel->artboard(artboardID);
    const auto &bake = Services::shared().bakeShape;
    if (!artboard || !bake)
        co_return std::nullopt;
    recipe.kindRaw = toString(kind);
    recipe.aspect = limitedAspect(aspect);
    recipe.bakedAssetName.reset();
    recipe.bakedKey.reset();
    scalePct = limited(scalePct, 0.1, 200);
    auto future = QtConcurrent::run(
        [bake, recipe, width = widthPx(*artboard), scalePct] { return bake(recipe, width, scalePct); });
    const std::optional<BakedShape> baked = co_await future;
    if (!baked) {
        viewModel->presentImageProcessingError(
            ImageProcessingError::processingFailed(QStringLiteral("The shape could not be drawn.")));
        co_return std::nullopt;
    }
    const auto target = viewModel->artboard(artboardID);
    if (!target)
        co_return std::nullopt;

    VXImageBlock block;
    block.role = target->nextShapeRole(kind);
    block.index = qint64(target->imageBlocks().size());
    block.ref = ImageRef::fromUrl(QUrl::fromLocalFile(baked->path));
    block.xPct = limited(xPct, -100, 200);
    block.yPct = limited(yPct, -100, 200);
    block.scalePct = scalePct;
    block.opacity = 100;
    block.rotationDeg = 0;
    recipe.bakedAssetName = QFileInfo(baked->path).fileName();
    recipe.bakedKey = baked->key;
    block.shape = recipe;

    if (const auto undo = viewModel->undoCoordinator()) {
        undo->insertImageBlock(block, block.index, artboardID);
        const std::weak_ptr<UndoCoordinating> weak = undo;
        undo->registerUndoStep(addShapeAction, [weak, block, artboardID] {
            if (const auto coordinator = weak.lock())
                coordinator->undoImageBlockInsertion(block, block.index, artboardID, addShapeAction);
        });
    } else {
        target->appendImageBlock(block);
    }
    viewModel->setActiveTextBlockID(std::nullopt);
    viewModel->setActiveDeviceSelection(std::nullopt);
    viewModel->setActiveImageBlockID(block.id);
    co_return block.id;
}

} // namespace

std::optional<VXShapeColor> shapeColorFromHex(QStringView text)
{
    QStringView digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    QString expanded = digits.toString();
    if (digits.size() == 3) {
        expanded.clear();
        for (const QChar c : digits)
            expanded += QString(2, c);
    }
    if (expanded.size() != 6 && expanded.size() != 8)
        return std::nullopt;
    for (const QChar c : expanded) {
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return std::nullopt;
    }
    const auto component = [&](int at) { return double(expanded.mid(at, 2).toInt(nullptr, 16)) / 255.0; };
    return VXShapeColor { component(0), component(2), component(4), expanded.size() == 8 ? component(6) : 1.0 };
}

VXShapeRecipe defaultShapeRecipe(VXShapeKind kind, double aspect)
{
    VXShapeRecipe recipe;
    recipe.version = 1;
    recipe.kindRaw = toString(kind);
    recipe.aspect = limitedAspect(aspect);
    recipe.fill = VXShapeColor { 1.0, double(0xD1) / 255.0, double(0x49) / 255.0, 1.0 };
    recipe.strokeColor = VXShapeColor { 1, 1, 1, 1 };
    return recipe;
}

ShapeBox defaultShapeBox(VXShapeKind kind, qint64 artboardWidthPx, qint64 artboardHeightPx)
{
    const double aspect = kind == VXShapeKind::rectangle ? 0.6 : 1.0;
    const double w = double(std::max<qint64>(artboardWidthPx, 1));
    const double h = double(std::max<qint64>(artboardHeightPx, 1));
    const double width = std::min(0.4 * w, 0.4 * h / aspect);
    return { width, width * aspect };
}

void applyShapeEdits(VXImageBlock &block, const ShapeEdits &edits, qint64 artboardWidthPx)
{
    if (!block.shape)
        return;
    VXShapeRecipe recipe = *block.shape;
    if (edits.kind)
        recipe.kindRaw = toString(*edits.kind);
    if (edits.fill)
        recipe.fill = *edits.fill;
    if (edits.borderColor)
        recipe.strokeColor = *edits.borderColor;
    if (edits.borderWidthPx)
        recipe.strokeWidthPx = limited(*edits.borderWidthPx, 0, 400);
    if (edits.cornerRadiusPx)
        recipe.cornerRadiusPx = limited(*edits.cornerRadiusPx, 0, 4096);
    block.shape = recipe;
    const double artboardWidth = double(artboardWidthPx);
    if (edits.widthPx && artboardWidth > 0) {
        const double height = artboardWidth * block.scalePct / 100 * block.shape->aspect;
        block.scalePct = std::clamp(*edits.widthPx / artboardWidth * 100, 0.1, 200.0);
        const double width = std::max(artboardWidth * block.scalePct / 100, 0.0001);
        block.shape->aspect = limitedAspect(height / width);
    }
    if (edits.heightPx) {
        const double width = std::max(artboardWidth * block.scalePct / 100, 0.0001);
        block.shape->aspect = limitedAspect(*edits.heightPx / width);
    }
}

QCoro::Task<MCPToolResult> designUpsertShapeBlock(MCPToolCall call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        co_return *target.failure;
    const auto document = target.document;
    const auto artboard = target.artboard;
    const auto viewModel = document->viewModel();

    MCPToolArguments args(call.arguments);
    const auto blockID = args.uuid("shapeBlockId");
    const auto kindText = args.string("kind");
    const auto role = args.string("role");
    ShapeEdits edits;
    edits.widthPx = args.number("widthPx");
    edits.heightPx = args.number("heightPx");
    const auto xPct = args.number("xPct");
    const auto yPct = args.number("yPct");
    const auto fillText = args.string("fillColor");
    const auto borderText = args.string("borderColor");
    edits.borderWidthPx = args.number("borderWidthPx");
    edits.cornerRadiusPx = args.number("cornerRadiusPx");
    const auto opacity = args.number("opacity");
    const auto rotationDeg = args.number("rotationDeg");
    const auto index = args.wholeNumber("index");
    if (auto failed = args.failureResult())
        co_return *failed;

    if (kindText) {
        edits.kind = shapeKindFromString(kindText->toLower());
        if (!edits.kind)
            co_return failure(
                QStringLiteral("Unknown kind '") + *kindText + QStringLiteral("'. Use rectangle or ellipse."));
    }
    if (fillText) {
        if (fillText->compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            edits.fill = std::optional<VXShapeColor>();
        else if (const auto color = shapeColorFromHex(*fillText))
            edits.fill = color;
        else
            co_return failure(QStringLiteral("fillColor must be a hex color such as #FFD149 or #FFD14980, or none."));
    }
    if (borderText) {
        edits.borderColor = shapeColorFromHex(*borderText);
        if (!edits.borderColor)
            co_return failure(QStringLiteral("borderColor must be a hex color such as #2C2410 or #2C241080."));
    }
    if (edits.widthPx && *edits.widthPx <= 0)
        co_return failure(QStringLiteral("widthPx must be greater than 0."));
    if (edits.heightPx && *edits.heightPx <= 0)
        co_return failure(QStringLiteral("heightPx must be greater than 0."));

    const qint64 width = widthPx(*artboard);
    QUuid id;
    if (!blockID) {
        if (!edits.kind)
            co_return failure(
                QStringLiteral("Missing required parameter: kind (rectangle or ellipse) when creating a shape."));
        const ShapeBox box = defaultShapeBox(*edits.kind, width, heightPx(*artboard));
        const double boxWidth = edits.widthPx.value_or(box.widthPx);
        const double boxHeight = edits.heightPx.value_or(box.heightPx / box.widthPx * boxWidth);
        VXShapeRecipe recipe = defaultShapeRecipe(*edits.kind, 1);
        if (edits.fill)
            recipe.fill = *edits.fill;
        if (edits.borderColor)
            recipe.strokeColor = *edits.borderColor;
        if (edits.borderWidthPx)
            recipe.strokeWidthPx = limited(*edits.borderWidthPx, 0, 400);
        if (edits.cornerRadiusPx)
            recipe.cornerRadiusPx = limited(*edits.cornerRadiusPx, 0, 4096);
        auto adding = addShape(viewModel, *edits.kind, artboard->id(), recipe, xPct.value_or(50), yPct.value_or(50),
            boxWidth / double(std::max<qint64>(width, 1)) * 100, boxHeight / boxWidth);
        const auto added = co_await adding;
        if (!added)
            co_return failure(QStringLiteral("The shape could not be created."));
        id = *added;
    } else {
        id = *blockID;
        const auto position = positionOf(*artboard, id);
        if (!position)
            co_return failure(QStringLiteral("Shape block not found: ") + uuidText(id)
                + QStringLiteral(
                    ". Omit shapeBlockId to create a new shape, or use design_get_artboard to list shapes."));
        if (!artboard->imageBlocks()[*position].isShape())
            co_return failure(QStringLiteral("Block ") + uuidText(id)
                + QStringLiteral(" is an image, not a shape. Use design_upsert_image_block for images."));
        // The position belongs to the shape's undo state, so a move is undone with the rest.
        editShape(*viewModel, *artboard, id, [&](VXImageBlock &block) {
            applyShapeEdits(block, edits, width);
            if (xPct)
                block.xPct = std::clamp(*xPct, -100.0, 200.0);
            if (yPct)
                block.yPct = std::clamp(*yPct, -100.0, 200.0);
        });
    }

    const auto position = positionOf(*artboard, id);
    if (!position)
        co_return failure(QStringLiteral("The shape was removed while it was being edited."));
    auto blocks = artboard->imageBlocks();
    VXImageBlock &block = blocks[*position];
    if (role)
        block.role = *role;
    if (xPct)
        block.xPct = std::clamp(*xPct, -100.0, 200.0);
    if (yPct)
        block.yPct = std::clamp(*yPct, -100.0, 200.0);
    if (opacity)
        block.opacity = std::clamp(*opacity, 0.0, 100.0);
    if (rotationDeg)
        block.rotationDeg = std::clamp(*rotationDeg, 0.0, 360.0);
    if (blocks != artboard->imageBlocks())
        artboard->setImageBlocks(std::move(blocks));
    if (index)
        moveImageBlock(*artboard, id, *index);

    publishArtboardEdit(*artboard, *document);
    if (const auto &bakeStale = Services::shared().bakeStaleShapes) {
        auto baking = bakeStale(viewModel);
        co_await baking;
    }

    const QString message = (blockID ? QStringLiteral("Updated") : QStringLiteral("Created"))
        + QStringLiteral(" shape block ") + uuidText(id) + QLatin1Char('.');
    const auto final = positionOf(*artboard, id);
    co_return messageWithJSONResult(
        message, final ? imageBlockDescription(artboard->imageBlocks()[*final], width) : nlohmann::json::object());
}

} // namespace MCPDesignTools
