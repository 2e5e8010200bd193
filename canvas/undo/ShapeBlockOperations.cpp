/*
 * Creates shapes and edits them live. A new shape is baked on a worker thread, turned into a block
 * back in the coroutine and then inserted through the undo coordinator. Inspector edits take one
 * of three paths: without undo during a drag, without undo when they continue a recent edit, and
 * otherwise through the coordinator with a step. The drag's start block and the last edit's time
 * are kept in the view model, so they outlast this short-lived object. A drag must be opened with
 * beginShapeInteraction for endShapeInteraction to register its step.
 */
#include "canvas/undo/ShapeBlockOperations.h"

#include "canvas/CanvasServices.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/blocks/ImageBlockGeometry.h"
#include "canvas/blocks/ShapeBlockState.h"
#include "canvas/ports/ShapeBaking.h"
#include "canvas/undo/UndoCoordinator.h"
#include "canvas/undo/UndoViewModelBridge.h"
#include "model/catalogs/ImageProcessingError.h"
#include "model/core/VXArtboard.h"
#include "platform/Scheduler.h"
#include "render/engine/RenderEngineAPI.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

std::optional<VXImageBlock> findShapeBlockCopy(const VXArtboard &artboard, const QUuid &blockID)
{
    const auto &blocks = artboard.imageBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    return it == blocks.end() ? std::nullopt : std::optional<VXImageBlock>(*it);
}

int pixelWidth(const VXArtboard &artboard)
{
    // Artboard sizes are in units of 800 pixels: a width of 1.35 gives 1080.
    return int(std::lround(double(artboard.size().x) * 800.0));
}

int pixelHeight(const VXArtboard &artboard)
{
    return int(std::lround(double(artboard.size().y) * 800.0));
}

QDateTime nowOf(const VXCanvasViewModel &viewModel)
{
    // Time comes from the scheduler, so the merging of edits follows the same clock as the
    // scheduled work.
    const auto since = viewModel.services().scheduler->now().time_since_epoch();
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace

QCoro::Task<std::optional<VXImageBlock>> ShapeBlockOperations::bakeShape(VXShapeKind kind, QUuid artboardID,
    std::optional<VXShapeRecipe> recipe, double xPct, double yPct, double scalePct, double aspect)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    if (!artboard)
        co_return std::nullopt;
    const double shapeAspect = ImageBlockGeometry::clampAspect(aspect);
    if (recipe) {
        // The arguments win over what the recipe says about kind and aspect. The name and key of
        // an earlier bake are dropped because they belong to a picture of the old recipe.
        recipe->kindRaw = toString(kind);
        recipe->aspect = shapeAspect;
        recipe->bakedAssetName.reset();
        recipe->bakedKey.reset();
    }
    const int widthPx = pixelWidth(*artboard);
    const double bakeScale = ImageBlockGeometry::clampScale(scalePct);
    // The bake outlives nothing but this call; the view model may go meanwhile.
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    // The function is fetched here and the lambda captures values only, so the worker thread never
    // touches the view model or this object.
    auto bake = CanvasServices::current().bakeNewShape;
    auto future = QtConcurrent::run([bake, kind, recipe, shapeAspect, widthPx, bakeScale] {
        if (!bake)
            return std::variant<CanvasServices::NewShapeBake, QString>(QStringLiteral("Shapes cannot be drawn here."));
        return bake(kind, recipe, shapeAspect, widthPx, bakeScale);
    });
    const auto result = co_await future;
    // From here on m_viewModel may refer to a destroyed object; everything below goes through
    // `self`.
    const auto self = weak.lock();
    if (!self)
        co_return std::nullopt;
    if (const auto *error = std::get_if<QString>(&result)) {
        self->presentImageProcessingError(ImageProcessingError(ImageProcessingError::ProcessingFailed { *error }));
        co_return std::nullopt;
    }
    const auto &baked = std::get<CanvasServices::NewShapeBake>(result);
    // Looked up again, since the artboard found before the wait may have been deleted or replaced.
    const auto target = self->artboard(artboardID);
    if (!target)
        co_return std::nullopt; // deleted while baking; the file stays
    const QUrl url = QUrl::fromLocalFile(baked.path);
    VXImageBlock block;
    block.role = target->nextShapeRole(kind);
    // Places the block after the existing ones: with three image blocks the new index is 3.
    block.index = qint64(target->imageBlocks().size());
    block.ref = ImageRef::fromUrl(url);
    block.xPct = ImageBlockGeometry::clampPosition(xPct);
    block.yPct = ImageBlockGeometry::clampPosition(yPct);
    // The same clamped scale the picture was baked for, so block and picture agree.
    block.scalePct = bakeScale;
    block.opacity = 100;
    block.rotationDeg = 0;
    block.shape = baked.recipe;
    // The recipe names the file the block's reference points to, which ties it to this picture.
    block.shape->bakedAssetName = url.fileName();
    co_return block;
}

QCoro::Task<std::optional<QUuid>> ShapeBlockOperations::addShape(VXShapeKind kind, QUuid artboardID,
    std::optional<VXShapeRecipe> recipe, double xPct, double yPct, double scalePct, double aspect)
{
    const std::weak_ptr<VXCanvasViewModel> weak = m_viewModel.weak_from_this();
    // Named: GCC 12 destroys temporaries of a co_await expression twice.
    auto baking = bakeShape(kind, artboardID, std::move(recipe), xPct, yPct, scalePct, aspect);
    const auto baked = co_await baking;
    const auto self = weak.lock();
    if (!baked || !self)
        co_return std::nullopt;
    // A new object on the locked view model, because the one that started the coroutine may no
    // longer exist.
    ShapeBlockOperations(*self).insertShape(*baked, artboardID);
    co_return baked->id;
}

void ShapeBlockOperations::insertShape(const VXImageBlock &block, const QUuid &artboardID)
{
    // A caller that bakes and inserts separately can arrive here after the artboard was deleted;
    // nothing is added then.
    if (!m_viewModel.artboard(artboardID))
        return;
    m_viewModel.undoCoordinator()->addImageBlock(block, block.index, artboardID, QStringLiteral("Add Shape"));
    // Text block and device are deselected first, which leaves the new shape as the single active
    // item of the three.
    m_viewModel.setActiveTextBlockID(std::nullopt);
    m_viewModel.setActiveDeviceSelection(std::nullopt);
    m_viewModel.setActiveImageBlockID(block.id);
}

QCoro::Task<std::optional<QUuid>> ShapeBlockOperations::addShape(VXShapeKind kind, QUuid artboardID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    // This overload is no coroutine itself, so it needs a small one to return an empty result as a
    // task. The lambda captures nothing and may therefore vanish while its task lives on.
    if (!artboard)
        return []() -> QCoro::Task<std::optional<QUuid>> { co_return std::nullopt; }();
    const auto size = ImageBlockGeometry::defaultShapeScalePct(kind, pixelWidth(*artboard), pixelHeight(*artboard));
    return addShape(kind, artboardID, std::nullopt, 50, 50, size.scalePct, size.aspect);
}

void ShapeBlockOperations::setShapeProperty(
    const QUuid &artboardID, const QUuid &blockID, const QString &actionName, const Mutation &mutation)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findShapeBlockCopy(*artboard, blockID) : std::nullopt;
    if (!block || !block->isShape())
        return;
    // During a drag the block is written without a step; endShapeInteraction registers one for the
    // whole movement. An open drag of another block does not count.
    const auto &dragging = m_viewModel.shapeInteractionStart();
    if (dragging && dragging->block.id == blockID) {
        applyShapeBlockChange(*artboard, blockID, mutation);
        return;
    }
    const QDateTime now = nowOf(m_viewModel);
    const auto &open = m_viewModel.shapeEditCoalescing();
    // The gap is measured from the last edit, not the first: edits at 0, 600 and 1200 ms form one
    // step although they span more than a second. A gap of exactly 1000 ms starts a new step.
    const bool merges = open && open->blockID == blockID && open->actionName == actionName
        && open->at.msecsTo(now) < coalescingWindowMs;
    if (merges) {
        // Moves the window forward. No step is registered, because the first edit's step already
        // holds the state from before the series.
        m_viewModel.setShapeEditCoalescing(VXCanvasViewModel::ShapeEditCoalescing { blockID, actionName, now });
        applyShapeBlockChange(*artboard, blockID, mutation);
        return;
    }
    m_viewModel.undoCoordinator()->editShapeBlock(artboardID, blockID, actionName, mutation);
    // After the registration, which ends any earlier merge.
    m_viewModel.setShapeEditCoalescing(VXCanvasViewModel::ShapeEditCoalescing { blockID, actionName, now });
}

void ShapeBlockOperations::setShapeNumber(const QUuid &artboardID, const QUuid &blockID, const QString &actionName,
    const std::function<void(VXImageBlock &, double)> &mutation, double value)
{
    // The mutation is captured by reference, which is valid only because the wrapper is run before
    // this call returns.
    setShapeProperty(
        artboardID, blockID, actionName, [&mutation, value](VXImageBlock &block) { mutation(block, value); });
}

void ShapeBlockOperations::applyShapeBlockChange(VXArtboard &artboard, const QUuid &blockID, const Mutation &mutation)
{
    // A copy of the list is changed and handed back whole. The mutation gets a further copy, so
    // just the part covered by ShapeBlockState comes across.
    auto blocks = artboard.imageBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    if (it == blocks.end())
        return;
    VXImageBlock copy = *it;
    mutation(copy);
    const ShapeBlockState after = ShapeBlockState::of(copy);
    // Without a visible change nothing is written or announced.
    if (after.matches(ShapeBlockState::of(*it)))
        return;
    after.applyTo(*it);
    artboard.setImageBlocks(std::move(blocks));
    UndoViewModelBridge(m_viewModel).syncAndAnnounce(artboard);
}

void ShapeBlockOperations::beginShapeInteraction(const QUuid &artboardID, const QUuid &blockID)
{
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findShapeBlockCopy(*artboard, blockID) : std::nullopt;
    if (!block || !block->isShape())
        return;
    // Stores the whole block as it is now; endShapeInteraction takes the state for undo from it.
    m_viewModel.setShapeInteractionStart(VXCanvasViewModel::ShapeInteractionStart { artboardID, *block });
    if (const auto baker = m_viewModel.shapeBaker())
        baker->setInteractiveBlockID(blockID);
}

void ShapeBlockOperations::endShapeInteraction(const QUuid &artboardID, const QUuid &blockID, const QString &actionName)
{
    // A copy, because the stored start is cleared below while its block is still needed. An end
    // call for a block other than the dragged one is ignored and leaves the drag open.
    const auto start = m_viewModel.shapeInteractionStart();
    if (!start || start->block.id != blockID)
        return;
    m_viewModel.setShapeInteractionStart(std::nullopt);
    const auto artboard = m_viewModel.artboard(artboardID);
    const auto block = artboard ? findShapeBlockCopy(*artboard, blockID) : std::nullopt;
    const auto coordinator = m_viewModel.undoCoordinator();
    if (block) {
        const ShapeBlockState before = ShapeBlockState::of(start->block);
        // Clicking a slider without moving it leaves the state equal, so no step appears in the
        // history.
        if (!ShapeBlockState::of(*block).matches(before)) {
            // Held weakly, so a step kept in the undo history does not keep the coordinator alive.
            const std::weak_ptr<UndoCoordinator> undo = coordinator;
            coordinator->registerUndoStep(actionName, [undo, artboardID, blockID, before, actionName] {
                if (const auto c = undo.lock())
                    c->restoreShapeBlockState(artboardID, blockID, before, actionName);
            });
        }
    }
    // Runs also when nothing changed or the block has gone, so the baker does not go on treating
    // it as being dragged.
    if (const auto baker = m_viewModel.shapeBaker())
        baker->endInteraction(artboardID, blockID);
}
