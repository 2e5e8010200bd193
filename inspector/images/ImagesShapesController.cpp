#include "inspector/images/ImagesShapesController.h"

#include "canvas/ImageBlockGeometry.h"
#include "canvas/ShapeBlockOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ImageBlockEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/templates/IPhoneScreenshotResize.h"
#include "render/RenderEngineAPI.h"

#include <algorithm>
#include <cmath>

ImagesShapesController::ImagesShapesController(std::shared_ptr<VXCanvasViewModel> viewModel,
    std::shared_ptr<UndoCoordinator> undo, QUuid artboardID, bool showsShapes)
    : m_viewModel(std::move(viewModel))
    , m_undo(std::move(undo))
    , m_artboardID(artboardID)
    , m_showsShapes(showsShapes)
{
}

double ImagesShapesController::clampedTransform(Field field, double value)
{
    if (field == &VXImageBlock::scalePct)
        return std::clamp(value, 0.1, 200.0);
    if (field == &VXImageBlock::rotationDeg)
        return std::clamp(value, 0.0, 360.0);
    if (field == &VXImageBlock::opacity)
        return std::clamp(value, 0.0, 100.0);
    return std::clamp(value, -100.0, 200.0);
}

std::shared_ptr<VXArtboard> ImagesShapesController::artboard() const
{
    return m_viewModel->artboard(m_artboardID);
}

std::vector<VXImageBlock> ImagesShapesController::blocks() const
{
    const auto board = artboard();
    if (!board)
        return {};
    std::vector<VXImageBlock> list;
    for (const VXImageBlock &block : board->imageBlocks())
        if (block.isShape() == m_showsShapes)
            list.push_back(block);
    std::ranges::stable_sort(list, {}, &VXImageBlock::index);
    return list;
}

int ImagesShapesController::artboardWidthPx() const
{
    const auto board = artboard();
    return board ? int(IPhoneScreenshotResize::pixelSize(board->size()).first) : 0;
}

void ImagesShapesController::setTransform(const QUuid &blockID, Field field, double value, const QString &actionName)
{
    const auto board = artboard();
    if (!board || std::isnan(value))
        return;
    const double clamped = clampedTransform(field, value);
    if (!m_undo) {
        board->setImageBlockValue(clamped, field, blockID);
        if (const auto &engine = m_viewModel->engine())
            engine->syncBoard(*board);
        if (!board->variation())
            m_viewModel->artboardChangeSubject().send(board->id());
        return;
    }
    const auto &blocks = board->imageBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXImageBlock::id);
    if (it == blocks.end())
        return;
    const double before = (*it).*field;
    if (before == clamped)
        return;
    const QUuid artboardID = board->id();
    const QUuid id = blockID;
    ImageBlockEdits(*m_undo).setImageTransform(artboardID, id, field, clamped);
    m_undo->registerStep(actionName, [=](UndoCoordinator &coordinator, VXCanvasViewModel &) {
        ImageBlockEdits(coordinator).revertImageTransform(artboardID, id, field, actionName, before, clamped);
    });
}

void ImagesShapesController::resetImage(const QUuid &blockID)
{
    const auto board = artboard();
    if (!board)
        return;
    if (m_undo) {
        ImageBlockEdits(*m_undo).resetImage(board->id(), blockID);
        return;
    }
    for (const auto &[field, value] :
        { std::pair<Field, double> { &VXImageBlock::xPct, 50 }, { &VXImageBlock::yPct, 50 },
            { &VXImageBlock::scalePct, 30 }, { &VXImageBlock::opacity, 100 }, { &VXImageBlock::rotationDeg, 0 } })
        board->setImageBlockValue(value, field, blockID);
    if (const auto &engine = m_viewModel->engine())
        engine->syncBoard(*board);
    if (!board->variation())
        m_viewModel->artboardChangeSubject().send(board->id());
}

void ImagesShapesController::editShape(
    const QUuid &blockID, const QString &actionName, const std::function<void(VXImageBlock &)> &change)
{
    const auto board = artboard();
    if (!board)
        return;
    const auto guarded = [change](VXImageBlock &block) {
        if (block.shape)
            change(block);
    };
    ShapeBlockOperations operations(*m_viewModel);
    if (m_undo)
        operations.setShapeProperty(board->id(), blockID, actionName, guarded);
    else
        operations.applyShapeBlockChange(*board, blockID, guarded);
}

void ImagesShapesController::setFillEnabled(const QUuid &blockID, bool on)
{
    editShape(blockID, QStringLiteral("Change Fill"), [on](VXImageBlock &block) {
        if (!on)
            block.shape->fill.reset();
        else if (!block.shape->fill)
            block.shape->fill = defaultFill;
    });
}

void ImagesShapesController::setFillColor(const QUuid &blockID, const Color &color)
{
    editShape(blockID, QStringLiteral("Change Fill"), [color](VXImageBlock &block) {
        block.shape->fill = VXShapeColor { color.r, color.g, color.b, 1 };
    });
}

void ImagesShapesController::setBorderEnabled(const QUuid &blockID, bool on)
{
    editShape(blockID, QStringLiteral("Change Border"),
        [on](VXImageBlock &block) { block.shape->strokeWidthPx = on ? std::max(8.0, block.shape->strokeWidthPx) : 0; });
}

void ImagesShapesController::setBorderColor(const QUuid &blockID, const Color &color)
{
    editShape(blockID, QStringLiteral("Change Border"), [color](VXImageBlock &block) {
        block.shape->strokeColor = VXShapeColor { color.r, color.g, color.b, 1 };
    });
}

void ImagesShapesController::setBorderWidth(const QUuid &blockID, double width)
{
    editShape(blockID, QStringLiteral("Change Border"),
        [width](VXImageBlock &block) { block.shape->strokeWidthPx = std::max(1.0, std::round(width)); });
}

void ImagesShapesController::setCornerRadius(const QUuid &blockID, double radius)
{
    editShape(blockID, QStringLiteral("Change Corner Radius"),
        [radius](VXImageBlock &block) { block.shape->cornerRadiusPx = std::max(0.0, std::round(radius)); });
}

void ImagesShapesController::setShapeWidth(const QUuid &blockID, double widthPx)
{
    const int width = artboardWidthPx();
    editShape(blockID, QStringLiteral("Resize Shape"), [widthPx, width](VXImageBlock &block) {
        ImageBlockGeometry::setShapeWidth(block, std::max(1.0, widthPx), width);
    });
}

void ImagesShapesController::setShapeHeight(const QUuid &blockID, double heightPx)
{
    const int width = artboardWidthPx();
    editShape(blockID, QStringLiteral("Resize Shape"), [heightPx, width](VXImageBlock &block) {
        ImageBlockGeometry::setShapeHeight(block, std::max(1.0, heightPx), width);
    });
}
