/*
 * Creates and edits shape blocks for the agent tools. The handler reads and checks its arguments
 * before it changes anything, then takes one of two paths: a new shape is baked first and inserted
 * as a finished block, while an existing one is changed in place through several operations joined
 * in one undo step. Both paths then publish the edit, wait for stale shapes to be baked and
 * describe the block. The handler is a coroutine that can suspend while baking, so the block is
 * looked up again after each wait.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+ImageBlocks.h"
#include "agent/MCPDesignTools+Services.h"
#include "agent/MCPDesignTools+Shapes.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/ImageBlockGeometry.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/ImageBlockOperations.h"
#include "canvas/undo/ShapeBlockOperations.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <QCoro/QCoroFuture>
#include <algorithm>
#include <cmath>

namespace MCPDesignTools {

namespace {

const QString editShapeAction = QStringLiteral("Edit Shape");

double limited(double value, double low, double high)
{
    // The finite test comes first because std::clamp lets NaN through. Infinity also gives the low
    // bound, not the high one.
    return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

std::optional<size_t> shapePositionOf(const VXArtboard &artboard, const QUuid &id)
{
    // The search covers plain images as well as shapes, so a caller that needs a shape must test
    // isShape itself. The position is good only until the block list changes.
    const auto &blocks = artboard.imageBlocks();
    const auto found = std::ranges::find(blocks, id, &VXImageBlock::id);
    return found == blocks.end() ? std::nullopt : std::optional(size_t(found - blocks.begin()));
}

} // namespace

std::optional<VXShapeColor> shapeColorFromHex(QStringView text)
{
    QStringView digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    QString expanded = digits.toString();
    // The short form doubles each digit: #FD4 becomes FFDD44. Four digits are not expanded and
    // fail the length test below.
    if (digits.size() == 3) {
        expanded.clear();
        for (const QChar c : digits)
            expanded += QString(2, c);
    }
    if (expanded.size() != 6 && expanded.size() != 8)
        return std::nullopt;
    for (const QChar c : expanded) {
        // Characters beyond ASCII are turned into 0, which is no hex digit, because std::isxdigit
        // is undefined for values outside the unsigned char range. Checking every character also
        // lets toInt below go without an error flag.
        if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            return std::nullopt;
    }
    const auto component = [&](int at) { return double(expanded.mid(at, 2).toInt(nullptr, 16)) / 255.0; };
    // Each pair is divided by 255, so #FFD14980 gives red 1.0, green 209/255 or about 0.82, blue
    // 73/255 or about 0.29 and alpha 128/255 or about 0.50. Six digits mean full opacity.
    return VXShapeColor { component(0), component(2), component(4), expanded.size() == 8 ? component(6) : 1.0 };
}

VXShapeRecipe defaultShapeRecipe(VXShapeKind kind, double aspect)
{
    VXShapeRecipe recipe;
    recipe.version = 1;
    recipe.kindRaw = toString(kind);
    recipe.aspect = ImageBlockGeometry::clampAspect(aspect);
    // This is #FFD149, opaque. Border width and corner radius are not set here and keep the recipe
    // type's own defaults.
    recipe.fill = VXShapeColor { 1.0, double(0xD1) / 255.0, double(0x49) / 255.0, 1.0 };
    recipe.strokeColor = VXShapeColor { 1, 1, 1, 1 };
    return recipe;
}

// Fill, border and corner edits, limited as the tool's description says.
void applyStyleEdits(VXShapeRecipe &recipe, const ShapeEdits &edits)
{
    // The color inside may itself be empty, which means no fill; an unset edit keeps the present
    // fill.
    if (edits.fill)
        recipe.fill = *edits.fill;
    if (edits.borderColor)
        recipe.strokeColor = *edits.borderColor;
    if (edits.borderWidthPx)
        recipe.strokeWidthPx = limited(*edits.borderWidthPx, 0, 400);
    if (edits.cornerRadiusPx)
        recipe.cornerRadiusPx = limited(*edits.cornerRadiusPx, 0, 4096);
}

void applyShapeEdits(VXImageBlock &block, const ShapeEdits &edits, qint64 artboardWidthPx)
{
    if (!block.shape)
        return;
    VXShapeRecipe recipe = *block.shape;
    if (edits.kind)
        recipe.kindRaw = toString(*edits.kind);
    applyStyleEdits(recipe, edits);
    // The changed copy is stored before the size calls, which work on the whole block. Storing it
    // after them would overwrite whatever they change in the shape.
    block.shape = recipe;
    if (edits.widthPx)
        ImageBlockGeometry::setShapeWidth(block, *edits.widthPx, int(artboardWidthPx));
    if (edits.heightPx)
        ImageBlockGeometry::setShapeHeight(block, *edits.heightPx, int(artboardWidthPx));
}

// The call is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle once the coroutine suspends.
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
    // Arguments of the wrong type end the call here, before the document is touched.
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
    // Zero is refused as well as negative sizes, since the creation path divides the height by the
    // width.
    if (edits.widthPx && *edits.widthPx <= 0)
        co_return failure(QStringLiteral("widthPx must be greater than 0."));
    if (edits.heightPx && *edits.heightPx <= 0)
        co_return failure(QStringLiteral("heightPx must be greater than 0."));

    const qint64 width = widthPx(*artboard);
    QUuid id;
    UndoCoordinator &coordinator = *viewModel->undoCoordinator();
    if (!blockID) {
        if (!edits.kind)
            co_return failure(
                QStringLiteral("Missing required parameter: kind (rectangle or ellipse) when creating a shape."));
        const auto box = ImageBlockGeometry::defaultShapeScalePct(*edits.kind, int(width), int(heightPx(*artboard)));
        // The default box holds a width in percent of the artboard and a height-to-width ratio. On
        // a 1000 px artboard, a box of 40 percent and ratio 0.5 gives 400 by 200 px. If widthPx is
        // 600 the height follows as 300, and bakeShape below receives 60 percent and ratio 0.5.
        const double boxWidth = edits.widthPx.value_or(box.scalePct * double(width) / 100);
        const double boxHeight = edits.heightPx.value_or(box.aspect * boxWidth);
        // The aspect of 1 is only a placeholder, as the real ratio is handed to bakeShape
        // separately.
        VXShapeRecipe recipe = defaultShapeRecipe(*edits.kind, 1);
        applyStyleEdits(recipe, edits);
        auto baking = ShapeBlockOperations(*viewModel)
                          .bakeShape(*edits.kind, artboard->id(), recipe, xPct.value_or(50), yPct.value_or(50),
                              boxWidth / double(std::max<qint64>(width, 1)) * 100, boxHeight / boxWidth);
        // Other events can run during this wait. The new block is not inserted until afterwards,
        // so a failed bake returns without adding one.
        auto baked = co_await baking;
        if (!baked)
            co_return failure(QStringLiteral("The shape could not be created."));
        // The whole new block is the one step.
        if (role)
            baked->role = *role;
        if (opacity)
            baked->opacity = std::clamp(*opacity, 0.0, 100.0);
        // Angles are clamped, not wrapped: 370 becomes 360 and -90 becomes 0.
        if (rotationDeg)
            baked->rotationDeg = std::clamp(*rotationDeg, 0.0, 360.0);
        if (index)
            baked->index = std::max<qint64>(*index, 0);
        id = baked->id;
        // Opened only after the wait, so edits made while the shape was baking do not fall into
        // this step.
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Add Shape"));
        ShapeBlockOperations(*viewModel).insertShape(*baked, artboard->id());
    } else {
        id = *blockID;
        const auto position = shapePositionOf(*artboard, id);
        if (!position)
            co_return failure(QStringLiteral("Shape block not found: ") + uuidText(id)
                + QStringLiteral(
                    ". Omit shapeBlockId to create a new shape, or use design_get_artboard to list shapes."));
        if (!artboard->imageBlocks()[*position].isShape())
            co_return failure(QStringLiteral("Block ") + uuidText(id)
                + QStringLiteral(" is an image, not a shape. Use design_upsert_image_block for images."));
        // This step closes at the end of the branch, before the wait for stale shapes further
        // down. The calls inside share its action name where they take one.
        const UndoCoordinator::SeparateStep step(coordinator, editShapeAction);
        // The position belongs to the shape's own step, so a move is undone with the rest.
        ShapeBlockOperations(*viewModel)
            .setShapeProperty(artboard->id(), id, editShapeAction, [&](VXImageBlock &block) {
                applyShapeEdits(block, edits, width);
                if (xPct)
                    block.xPct = ImageBlockGeometry::clampPosition(*xPct);
                if (yPct)
                    block.yPct = ImageBlockGeometry::clampPosition(*yPct);
            });
        // Opacity, rotation, role and order lie outside the shape's state: the inspectors'
        // own steps, in the same step.
        ImageBlockEdits images(coordinator);
        if (role)
            images.renameImageBlock(artboard->id(), id, *role);
        if (opacity)
            images.changeImageTransform(
                artboard->id(), id, &VXImageBlock::opacity, std::clamp(*opacity, 0.0, 100.0), editShapeAction);
        if (rotationDeg)
            images.changeImageTransform(
                artboard->id(), id, &VXImageBlock::rotationDeg, std::clamp(*rotationDeg, 0.0, 360.0), editShapeAction);
        if (index)
            ImageBlockOperations(*viewModel)
                .reorderImageBlocks(artboard->id(), orderWithBlockMoved(*artboard, id, *index));
    }
    // On the creation path the wait gave the user time to change the document, so the block's
    // presence is confirmed before the edit is published.
    if (!shapePositionOf(*artboard, id))
        co_return failure(QStringLiteral("The shape was removed while it was being edited."));
    publishArtboardEdit(*artboard, *document);
    // The hook may be unset, in which case the shapes are not rebaked here and the answer is still
    // given.
    if (const auto &bakeStale = Services::shared().bakeStaleShapes) {
        auto baking = bakeStale(viewModel);
        co_await baking;
    }

    const QString message = (blockID ? QStringLiteral("Updated") : QStringLiteral("Created"))
        + QStringLiteral(" shape block ") + uuidText(id) + QLatin1Char('.');
    // The earlier position may be stale after the second wait. If the block has gone by now, the
    // message comes with an empty object.
    const auto final = shapePositionOf(*artboard, id);
    co_return messageWithJSONResult(
        message, final ? imageBlockDescription(artboard->imageBlocks()[*final], width) : nlohmann::json::object());
}

} // namespace MCPDesignTools
